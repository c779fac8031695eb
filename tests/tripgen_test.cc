// tripgen end to end: the same bytes for the same seed, here and on every
// machine (a fixture written once), and a well-formed test for every seed
// and knob, as tripcheck sees it.

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

// Runs the built generator as a separate program and judges it by its exit status, standard output
// and standard error. Most tests go through generate, which puts the program's path before the
// arguments; the terminal test calls runProgram itself because it has run options to pass. The
// sweep over seeds also hands each generated test to the checker through a temporary directory.
// The tests share no changing state, so they can run in any order.
const std::string Generator = TRIPGEN_PATH;
const std::string Checker = TRIPCHECK_PATH;

// Takes the list by value, so putting the path in front leaves the caller's list as it was for
// failure messages.
RunResult
generate(std::vector<std::string> args)
{
	args.insert(args.begin(), Generator);
	return runProgram(args);
}

TEST(TripGen, SameSeedSameBytes)
{
	RunResult a = generate({ "--seed", "12345", "--cities", "10" });
	RunResult b = generate({ "--seed", "12345", "--cities", "10" });
	// A neighbouring seed must change the output, which shows that the seed is really used.
	RunResult c = generate({ "--seed", "12346", "--cities", "10" });
	EXPECT_EQ(a.exitStatus, 0);
	EXPECT_EQ(a.out, b.out);
	EXPECT_NE(a.out, c.out);
}

// The bytes of one seed, kept from an earlier run: a generator that drew
// from the library's distributions, or in another order, would differ here.
TEST(TripGen, SeedSevenAsEverywhere)
{
	// The fixture belongs to exactly these arguments, and a changed default of an option not given
	// here can alter the bytes too.
	RunResult r = generate({ "--seed", "7", "--cities", "3", "--text", "utf8" });
	EXPECT_EQ(r.out, readFile(FIXTURES_DIR "/tripgen-seed-7.txt"));
}

TEST(TripGen, JudgeTextIsTheUtf8TestConverted)
{
	RunResult utf8 = generate({ "--seed", "3", "--names", "cyrillic", "--text", "utf8" });
	RunResult judge = generate({ "--seed", "3", "--names", "cyrillic" });
	EXPECT_EQ(utf8.out.find('\r'), std::string::npos);
	// Every LF becomes CR LF, every Cyrillic letter one byte.
	size_t lines = 0;
	for (char ch : utf8.out)
		lines += ch == '\n';
	EXPECT_NE(judge.out.find("\r\n"), std::string::npos);
	size_t crlf = 0;
	// Written as i + 1 < size so that empty output gives no rounds, where size - 1 would wrap
	// round.
	for (size_t i = 0; i + 1 < judge.out.size(); i++)
		crlf += judge.out[i] == '\r' && judge.out[i + 1] == '\n';
	EXPECT_EQ(crlf, lines);
	// Each line gains a CR but each Cyrillic letter shrinks from two bytes to one, so this holds
	// only while such letters outnumber the lines.
	EXPECT_LT(judge.out.size(), utf8.out.size());
}

TEST(TripGen, EveryTestIsWellFormed)
{
	TempDir dir;
	const char *scripts[] = { "latin", "cyrillic", "mixed" };
	// The knobs repeat together every 60 rounds, so 120 rounds meet each combination twice, with
	// different seeds. Round 37, for example, passes seed 293003, 8 cities, density 50, few-days
	// 50 and Cyrillic names, in the default text.
	for (int seed = 0; seed < 120; seed++) {
		bool utf8 = seed % 2 == 0;
		std::vector<std::string> args = { "--seed", std::to_string(seed * 7919), "--cities", std::to_string(seed % 10 + 1),
			"--density", std::to_string(seed % 5 * 25), "--few-days", std::to_string(seed % 3 * 50),
			"--price", seed % 4 == 0 ? "0-32767" : "0-10", "--day-cost", seed % 5 == 0 ? "32767-32767" : "0-50",
			"--work-days", seed % 6 == 0 ? "177-177" : "0-7", "--names", scripts[seed % 3] };
		if (utf8) {
			args.push_back("--text");
			args.push_back("utf8");
		}
		RunResult test = generate(args);
		ASSERT_EQ(test.exitStatus, 0) << test.err;
		std::string p = dir.write("problem", test.out);
		std::vector<std::string> check = { Checker, p };
		// The option goes between the checker's path and the file, and must match the text the
		// test was generated in.
		if (utf8)
			check.insert(check.begin() + 1, { "--text", "utf8" });
		RunResult r = runProgram(check);
		// The number printed is the round; multiply it by 7919 to get the seed to rerun.
		EXPECT_EQ(r.exitStatus, 0) << "seed " << seed << "\n" << r.out;
	}
}

TEST(TripGen, BadArguments)
{
	// Several values lie one step outside a range: 0 and 11 cities, density 101, price 32768, work
	// day 178.
	const std::vector<std::vector<std::string>> cases = {
		{},
		{ "--cities", "3" },
		{ "--seed", "x" },
		{ "--seed", "-1" },
		{ "--seed", "1", "--cities", "0" },
		{ "--seed", "1", "--cities", "11" },
		{ "--seed", "1", "--density", "101" },
		{ "--seed", "1", "--price", "5-4" },
		{ "--seed", "1", "--price", "0-32768" },
		{ "--seed", "1", "--work-days", "0-178" },
		{ "--seed", "1", "--names", "greek" },
		{ "--seed", "1", "--text", "latin1" },
		{ "--seed", "1", "--fast", "1" },
		{ "--seed" },
	};
	for (const auto &args : cases) {
		RunResult r = generate(args);
		EXPECT_EQ(r.exitStatus, 64) << testing::PrintToString(args);
		EXPECT_EQ(r.out, "");
		EXPECT_NE(r.err.find("Usage: tripgen"), std::string::npos);
	}
	// What each refusal says.
	struct Said {
		std::vector<std::string> args;
		const char *err;
	};
	const Said said[] = {
		{ {}, "tripgen: --seed is required\n" },
		{ { "--seed" }, "tripgen: --seed needs a value\n" },
		{ { "--seed", "1", "--fast" }, "tripgen: unknown option --fast\n" },
		{ { "--fast", "--seed", "1" }, "tripgen: unknown option --fast\n" },
		{ { "--seed", "x" }, "tripgen: bad value for --seed: x\n" },
		{ { "--seed=1", "--cities=11" }, "tripgen: bad value for --cities: 11\n" },
		{ { "--seed", "1", "7" }, "tripgen: no operand is taken: 7\n" },
	};
	for (const Said &c : said) {
		RunResult r = generate(c.args);
		EXPECT_EQ(r.exitStatus, 64) << testing::PrintToString(c.args);
		// Searching back from position 0 can match only at the start, so this is a prefix test and
		// the usage text may follow.
		EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
	}
}

// On a terminal the test stays in code page 866, with a one-line hint on
// standard error naming --text utf8 when a name would show garbled.
TEST(TripGen, HintOnATerminal)
{
	RunOptions terminal;
	terminal.stdoutTerminal = true;
	RunResult onTerminal = runProgram({ Generator, "--seed", "3", "--names", "cyrillic" }, terminal);
	RunResult inFile = generate({ "--seed", "3", "--names", "cyrillic" });
	EXPECT_EQ(onTerminal.exitStatus, 0);
	EXPECT_EQ(onTerminal.out, inFile.out);
	EXPECT_EQ(inFile.err, "");
	EXPECT_EQ(onTerminal.err.rfind("tripgen: hint: ", 0), 0u) << onTerminal.err;
	EXPECT_NE(onTerminal.err.find("--text utf8"), std::string::npos) << onTerminal.err;
	// The first newline must be the last byte. Empty text would pass too, as both sides become
	// npos, but the prefix check above rules it out.
	EXPECT_EQ(onTerminal.err.find('\n'), onTerminal.err.size() - 1) << "one line";
	// No hint is due when the names are Latin or UTF-8 was already asked for.
	for (const std::vector<std::string> &args : { std::vector<std::string>{ Generator, "--seed", "3", "--names", "latin" },
		     std::vector<std::string>{ Generator, "--seed", "3", "--names", "cyrillic", "--text", "utf8" } }) {
		RunResult r = runProgram(args, terminal);
		EXPECT_EQ(r.exitStatus, 0);
		EXPECT_EQ(r.err, "") << testing::PrintToString(args);
	}
}

TEST(TripGen, HelpAndVersion)
{
	EXPECT_EQ(generate({ "--help" }).out.rfind("Usage: tripgen --seed S", 0), 0u);
	EXPECT_EQ(generate({ "--version" }).out, std::string("tripgen ") + JUDGES_VERSION + "\n");
}

} // namespace
