// tripstress end to end, with the tools built beside it: a correct
// candidate passes every test; a wrong, a crashing, a hanging and a silent
// one are stopped at their first failure with the seed, the reason and a
// shrunk test that still fails that way; a missing or failing tool is no
// verdict on the candidate; the command line's faults are usage errors.

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "support/boxcheck.h"
#include "support/harness.h"
#include "support/onterminal.h"

namespace {

const std::string Stress = TRIPSTRESS_PATH;
const std::string Solver = TRIPSOLVE_PATH;
const std::string Generator = TRIPGEN_PATH;
const std::string Bridge = JUDGEBRIDGE_PATH;

RunResult
stress(std::vector<std::string> args)
{
	args.insert(args.begin(), Stress);
	RunOptions o;
	o.hangGuardSeconds = 120;
	return runProgram(args, o);
}

// The line of the report that starts with prefix, without it.
std::string
lineAfter(const std::string &report, const std::string &prefix)
{
	size_t at = report.find(prefix);
	if (at == std::string::npos)
		return std::string();
	at += prefix.size();
	return report.substr(at, report.find('\n', at) - at);
}

// Splits "tripgen --seed 1 --cities 2 ..." into its words.
std::vector<std::string>
wordsOf(const std::string &line)
{
	std::vector<std::string> words;
	size_t from = 0;
	while ((from = line.find_first_not_of(' ', from)) != std::string::npos) {
		size_t end = line.find_first_of(" ,", from);
		words.push_back(line.substr(from, end - from));
		if (end == std::string::npos || line[end] == ',')
			break;
		from = end;
	}
	return words;
}

// Whether the judge, through judgebridge, rejects the output for the test
// and answer (in UTF-8 unless cp866).
int
judged(const std::string &in, const std::string &ans, const std::string &out, bool cp866 = false)
{
	TempDir fb;
	RunOptions o;
	o.stdinFile = out;
	std::vector<std::string> argv = { Bridge };
	if (!cp866)
		argv.insert(argv.end(), { "--text", "utf8" });
	argv.insert(argv.end(), { "package", "tripjudge", in, ans, fb.path() });
	return runProgram(argv, o).exitStatus;
}

TEST(TripStress, CorrectCandidatePassesEveryTest)
{
	struct {
		std::vector<std::string> Args;
		const char *Said;
	} cases[] = {
		{ { "--count", "30", "--", Solver, "--itinerary", "--text", "utf8", "-" }, "tripstress: 30 tests passed (seeds 1 to 30)\n" },
		{ { "--seed=1000", "--count=12", "--text=cp866", "--", Solver, "--itinerary", "-" },
		    "tripstress: 12 tests passed (seeds 1000 to 1011)\n" },
		{ { "--count", "5", "--cities", "10", "--density", "90", "--", Solver, "--itinerary", "--text", "utf8", "-" },
		    "tripstress: 5 tests passed (seeds 1 to 5)\n" },
	};
	for (const auto &c : cases) {
		RunResult r = stress(c.Args);
		EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
		EXPECT_EQ(r.out, c.Said);
		// Not a terminal: no counter on standard error.
		EXPECT_EQ(r.err, "");
	}
}

// A candidate named by a path relative to where tripstress starts (as
// "./greedy" after compiling it there) is found from there, though it runs
// in an empty directory of its own; a bare name is looked up along PATH.
TEST(TripStress, CandidateByRelativePath)
{
	TempDir t;
	t.script("solve", "exec '" + Solver + "' --itinerary --text utf8 -\n");
	mkdir(t.file("below").c_str(), 0755);
	struct {
		const char *From;
		const char *Candidate;
	} cases[] = { { "", "./solve" }, { "", "below/../solve" }, { "below", "../solve" } };
	for (const auto &c : cases) {
		RunOptions o;
		o.hangGuardSeconds = 120;
		o.cwd = t.file(c.From);
		RunResult r = runProgram({ Stress, "--count", "3", "--", c.Candidate }, o);
		EXPECT_EQ(r.exitStatus, 0) << c.Candidate << "\n" << r.out << r.err;
		EXPECT_EQ(r.out, "tripstress: 3 tests passed (seeds 1 to 3)\n") << c.Candidate;
	}
}

// A candidate whose cost is one too high, in the judge's own text so that
// tripexplain gives its reason: stopped at the first seed, the test made by
// the tripgen command it names, and shrunk to the smallest test.
TEST(TripStress, WrongCandidateStopsWithSeedReasonAndShrunkTest)
{
	TempDir t;
	std::string plusOne = t.script("plus-one", "'" + Solver + "' --itinerary - | awk 'NR == 1 { printf \"%d\\r\\n\", $1 + 1; next } { print }' ORS='\\n'\n");
	std::string keep = t.file("kept");
	RunResult r = stress({ "--text", "cp866", "--seed", "7", "--count", "20", "--keep", keep, "--", plusOne });
	ASSERT_EQ(r.exitStatus, 1) << r.out << r.err;
	EXPECT_EQ(r.out.find("tripstress: test 1 of 20, seed 7: rejected: Wrong answer\n"), 0u) << r.out;
	EXPECT_NE(r.out.find("\nWhy: the claimed cost "), std::string::npos) << r.out;
	// The kept test is tripgen's for the command the report names.
	std::vector<std::string> made = wordsOf(lineAfter(r.out, "Made by: "));
	ASSERT_GE(made.size(), 3u);
	made[0] = Generator;
	EXPECT_EQ(runProgram(made).out, readFile(keep + "/test.in"));
	// One city is the smallest test, and the shrunk one still fails.
	std::string shrunk = readFile(keep + "/shrunk.in");
	EXPECT_EQ(shrunk.substr(0, 3), "1\r\n") << shown(shrunk);
	EXPECT_NE(lineAfter(r.out, "Shrunk to "), "");
	EXPECT_EQ(judged(keep + "/shrunk.in", keep + "/shrunk.ans", keep + "/shrunk.out", true), 43);
	EXPECT_EQ(judged(keep + "/test.in", keep + "/test.ans", keep + "/test.out", true), 43);
}

// --keep into a folder where a link stands under a kept file's name (a
// shared folder, another user's link): the link's file is never written;
// no files is no kept test, said so (status 2).
TEST(TripStress, KeepNeverFollowsAPlantedLink)
{
	TempDir t;
	std::string plusOne = t.script("plus-one", "'" + Solver + "' --itinerary - | awk 'NR == 1 { printf \"%d\\r\\n\", $1 + 1; next } { print }' ORS='\\n'\n");
	std::string keep = t.file("kept");
	mkdir(keep.c_str(), 0755);
	std::string victim = t.write("victim", "the jury's own file\n");
	for (const char *name : { "test.in", "test.ans", "test.out", "shrunk.in" }) {
		unlink((keep + "/" + name).c_str());
		ASSERT_EQ(symlink(victim.c_str(), (keep + "/" + name).c_str()), 0);
		RunResult r = stress({ "--text", "cp866", "--seed", "7", "--count", "2", "--keep", keep, "--", plusOne });
		EXPECT_EQ(r.exitStatus, 2) << name << r.out << r.err;
		EXPECT_NE(r.err.find("tripstress: cannot write the files into " + keep), std::string::npos) << r.err;
		EXPECT_EQ(readFile(victim), "the jury's own file\n") << name;
		unlink((keep + "/" + name).c_str());
	}
}

// A claim above the jury's cost is shown with tripsolve's itinerary beside
// the candidate's, for the test and for the shrunk one; a rejection of
// another kind is not.
TEST(TripStress, ClaimAboveTheJurysShowsTheJurysItinerary)
{
	TempDir t;
	struct {
		const char *Name;
		int Change;
		bool Shown;
	} cases[] = {
		{ "plus-one", 1, true },
		{ "minus-one", -1, false },
	};
	const std::string title = "The jury's itinerary (tripsolve --itinerary):\n";
	for (const auto &c : cases) {
		std::string candidate = t.script(c.Name, "'" + Solver + "' --itinerary --text utf8 - | awk 'NR == 1 { print $1 + (" +
		    std::to_string(c.Change) + "); next } { print }'\n");
		std::string keep = t.file(std::string("kept-") + c.Name);
		RunResult r = stress({ "--seed", "3", "--count", "1", "--keep", keep, "--", candidate });
		ASSERT_EQ(r.exitStatus, 1) << c.Name << ": " << r.out << r.err;
		size_t first = r.out.find(title), shrunk = r.out.find("\nShrunk to ");
		if (!c.Shown) {
			EXPECT_EQ(first, std::string::npos) << c.Name << ": " << r.out;
			continue;
		}
		// After the candidate's output, before the verdict: tripsolve's
		// own bytes for the kept test, whose cost is one less.
		ASSERT_NE(first, std::string::npos) << r.out;
		ASSERT_NE(shrunk, std::string::npos) << r.out;
		EXPECT_LT(r.out.find("The candidate's output:\n"), first);
		EXPECT_LT(first, shrunk);
		for (const char *stem : { "test", "shrunk" }) {
			size_t at = r.out.find(title, std::string(stem) == "test" ? 0 : shrunk);
			ASSERT_NE(at, std::string::npos) << stem << ": " << r.out;
			RunResult jury = runProgram({ Solver, "--itinerary", "--text", "utf8", keep + "/" + stem + ".in" });
			ASSERT_EQ(jury.exitStatus, 0) << jury.err;
			EXPECT_EQ(r.out.substr(at + title.size(), jury.out.size()), jury.out) << stem;
			EXPECT_EQ(r.out.compare(at + title.size() + jury.out.size(), 9, "Verdict: "), 0) << stem << ": " << r.out;
			std::string candidateOut = readFile(keep + "/" + stem + ".out");
			EXPECT_EQ(std::stol(candidateOut), std::stol(jury.out) + 1) << stem;
			EXPECT_EQ(candidateOut.substr(candidateOut.find('\n')), jury.out.substr(jury.out.find('\n'))) << stem;
		}
	}
}

// One of the package's wrong answers, built here: the shrunk test fails,
// and no flight line of it can be dropped with the candidate still failing
// while an itinerary remains.
TEST(TripStress, PackageWrongAnswerShrunkToAMinimalFailingTest)
{
	TempDir t;
	std::string greedy = t.file("greedy");
	RunResult built = runProgram({ "/bin/sh", "-c", "exec g++ \"$@\"", "sh", "-O2", "-o", greedy, SOURCE_DIR "/trippackage/wrong_answer/greedy.cc" });
	ASSERT_EQ(built.exitStatus, 0) << built.err;
	std::string keep = t.file("kept");
	RunResult r = stress({ "--count", "50", "--keep", keep, "--", greedy });
	ASSERT_EQ(r.exitStatus, 1) << r.out << r.err;
	EXPECT_NE(r.out.find(": rejected: "), std::string::npos) << r.out;
	// tripexplain's reason, from the UTF-8 files, for the test and for
	// the shrunk one.
	size_t why = r.out.find("\nWhy: ");
	ASSERT_NE(why, std::string::npos) << r.out;
	EXPECT_NE(r.out.find("\nWhy: ", r.out.find("\nShrunk to ")), std::string::npos) << r.out;
	std::string shrunk = keep + "/shrunk.in";
	ASSERT_TRUE(fileExists(shrunk)) << r.out;
	EXPECT_EQ(judged(shrunk, keep + "/shrunk.ans", keep + "/shrunk.out"), 43);
	RunOptions o;
	o.stdinFile = shrunk;
	EXPECT_EQ(runProgram({ greedy }, o).out, readFile(keep + "/shrunk.out"));

	std::string test = readFile(shrunk);
	std::vector<std::string> lines;
	for (size_t from = 0; from < test.size();) {
		size_t end = test.find('\n', from) + 1;
		lines.push_back(test.substr(from, end - from));
		from = end;
	}
	size_t firstFlight = 1 + (size_t)std::stoi(lines[0]);
	for (size_t i = firstFlight; i < lines.size(); i++) {
		std::string fewer;
		for (size_t j = 0; j < lines.size(); j++)
			if (j != i)
				fewer += lines[j];
		std::string in = t.write("fewer.in", fewer);
		RunResult answer = runProgram({ Solver, "--text", "utf8", in });
		if (answer.exitStatus == 1)
			continue;
		ASSERT_EQ(answer.exitStatus, 0) << answer.err;
		std::string ans = t.write("fewer.ans", answer.out);
		RunOptions g;
		g.stdinFile = in;
		std::string out = t.write("fewer.out", runProgram({ greedy }, g).out);
		EXPECT_EQ(judged(in, ans, out), 42) << "line " << i << " could still be dropped:\n" << fewer;
	}
}

// Each way a candidate fails without a wrong answer, and that a hanging
// one is ended with what it started.
TEST(TripStress, CrashingHangingAndSilentCandidates)
{
	TempDir t;
	// The hanging one sleeps under a name of this test's own.
	std::string sleeper = t.file("sleep-hang");
	writeFile(sleeper, readFile("/bin/sleep"));
	chmod(sleeper.c_str(), 0755);
	struct {
		const char *Name, *Body;
		const char *Said;
	} cases[] = {
		{ "crash", "kill -SEGV $$\n", "crashed: signal 11 (Segmentation fault)" },
		{ "status", "cat >/dev/null; echo 1; echo oops >&2; exit 3\n", "crashed: exit status 3; its standard error: oops" },
		{ "hang", "'PIDFILE' 60\n", "timed out: no end within 0.3 s" },
		{ "silent", "cat >/dev/null\n", "no output: it wrote nothing" },
		// An output without end stops at a size far beyond any answer.
		{ "flood", "exec yes\n", "crashed: signal 25 (File size limit exceeded)" },
		// One that ignores the signal and ends well is never judged on
		// its cut output.
		{ "flood-ignoring", "cat >/dev/null; trap '' XFSZ; yes 2>/dev/null; exit 0\n", "crashed: output over the limit of 16 MiB" },
	};
	for (const auto &c : cases) {
		std::string body = c.Body;
		size_t at = body.find("PIDFILE");
		if (at != std::string::npos)
			body.replace(at, 7, sleeper);
		std::string candidate = t.script(c.Name, body);
		RunResult r = stress({ "--time-limit", "0.3", "--cities", "2", "--count", "3", "--", candidate });
		EXPECT_EQ(r.exitStatus, 1) << c.Name << ": " << r.out << r.err;
		EXPECT_EQ(lineAfter(r.out, "tripstress: test 1 of 3, seed 1: "), c.Said) << r.out;
		EXPECT_EQ(lineAfter(r.out, "Verdict: "), c.Said) << r.out;
		EXPECT_NE(r.out.find("\nShrunk to 1 city and "), std::string::npos) << r.out;
	}
	EXPECT_EQ(processesRunning({ sleeper, "60" }), 0) << "the hanging candidate still runs";
}

// A candidate's bytes in the report act on no terminal: escape sequences,
// a lone CR, a bell, a byte that is not UTF-8 and a character that
// reorders the text around it are shown by their codes, in its output and
// in its standard error as the reason quotes it; UTF-8 text stays.
TEST(TripStress, CandidateBytesShownByTheirCodes)
{
	TempDir t;
	std::string candidate = t.script("term", "cat >/dev/null\n"
						 "printf '\\033[2J\\033]0;t\\007\\r42 \\342\\200\\256x \\377 \\320\\235\\n'\n"
						 "printf '\\033[1A\\rok' >&2; exit 3\n");
	RunResult r = stress({ "--time-limit", "2", "--cities", "2", "--count", "1", "--", candidate });
	EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;
	EXPECT_EQ(lineAfter(r.out, "Verdict: "), "crashed: exit status 3; its standard error: \\x1B[1A\\x0Dok") << r.out;
	EXPECT_NE(r.out.find("\\x1B[2J\\x1B]0;t\\x07\\x0D42 \\u202Ex \\xFF \xd0\x9d\n"), std::string::npos) << r.out;
	for (unsigned char c : r.out)
		EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << "byte " << (int)c << " in " << r.out;
	EXPECT_EQ(r.out.find("\xe2\x80\xae"), std::string::npos) << r.out;
}

// The pieces a progress line on the terminal was rewritten with, split at
// "\r"; the erase at a line's end stays on it.
std::vector<std::string>
progressLines(const std::string &terminal)
{
	std::vector<std::string> lines;
	for (size_t from = 0; from < terminal.size();) {
		size_t end = terminal.find('\r', from + 1);
		end = end == std::string::npos ? terminal.size() : end;
		lines.push_back(terminal.substr(from, end - from));
		from = end;
	}
	return lines;
}

// On a terminal, standard error has the progress line: the tests passed of
// all, the time so far and the seed, rewritten in place and erased at the
// end (also before a failure's report and after its shrinking); standard
// output is the same as elsewhere. Standard error as a file or a pipe has
// none of it.
TEST(TripStress, ProgressOnATerminalOnly)
{
	std::vector<std::string> passing = { Stress, "--count", "5", "--", Solver, "--itinerary", "--text", "utf8", "-" };
	TerminalRun r = runWithStderrOnTerminal(passing);
	EXPECT_EQ(r.exitStatus, 0) << r.out;
	EXPECT_EQ(r.out, "tripstress: 5 tests passed (seeds 1 to 5)\n");
	std::vector<std::string> lines = progressLines(r.terminal);
	ASSERT_EQ(lines.size(), 6u) << shown(r.terminal);
	const std::regex line("\rtripstress: ([0-9]+) of 5 passed, [0-9]+:[0-5][0-9]: seed ([0-9]+)\x1b\\[K");
	for (size_t i = 0; i < 5; i++) {
		std::smatch m;
		ASSERT_TRUE(std::regex_match(lines[i], m, line)) << shown(lines[i]);
		EXPECT_EQ(m[1].str(), std::to_string(i));
		EXPECT_EQ(m[2].str(), std::to_string(i + 1));
	}
	EXPECT_EQ(lines[5], "\r\x1b[K");

	// A failure: the line goes before the report, shows the shrinking,
	// and goes again.
	TempDir t;
	std::string plusOne = t.script("plus-one", "'" + Solver + "' --itinerary --text utf8 - | awk 'NR == 1 { print $1 + 1; next } { print }'\n");
	TerminalRun failed = runWithStderrOnTerminal({ Stress, "--seed", "7", "--count", "3", "--", plusOne });
	EXPECT_EQ(failed.exitStatus, 1) << failed.out;
	EXPECT_EQ(failed.out.find("tripstress: test 1 of 3, seed 7: rejected: "), 0u) << failed.out;
	lines = progressLines(failed.terminal);
	ASSERT_EQ(lines.size(), 4u) << shown(failed.terminal);
	EXPECT_TRUE(std::regex_match(lines[0], std::regex("\rtripstress: 0 of 3 passed, [0-9]+:[0-5][0-9]: seed 7\x1b\\[K")))
	    << shown(lines[0]);
	EXPECT_EQ(lines[1], "\r\x1b[K");
	EXPECT_TRUE(std::regex_match(lines[2], std::regex("\rtripstress: 0 of 3 passed, [0-9]+:[0-5][0-9]: shrinking the test of seed 7\x1b\\[K")))
	    << shown(lines[2]);
	EXPECT_EQ(lines[3], "\r\x1b[K");

	// Standard error a file (the harness's) or a pipe: nothing but the
	// report, the same bytes.
	RunResult file = runProgram(passing);
	EXPECT_EQ(file.err, "");
	EXPECT_EQ(file.out, r.out);
	std::vector<std::string> piped = { "/bin/sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null | cat" };
	piped.insert(piped.end(), passing.begin(), passing.end());
	RunResult pipe = runProgram(piped);
	EXPECT_EQ(pipe.exitStatus, 0);
	EXPECT_EQ(pipe.out, "");
	EXPECT_EQ(pipe.err, "");
}

// The tools found beside tripstress: one missing, or tripsolve failing,
// stops the check with status 2, whatever the candidate does.
TEST(TripStress, MissingOrFailingToolCannotRun)
{
	const std::string bin = Solver.substr(0, Solver.rfind('/'));
	TempDir t;
	std::string alone = t.file("tripstress");
	writeFile(alone, readFile(Stress));
	chmod(alone.c_str(), 0755);
	RunOptions empty;
	empty.env = { { "PATH", t.path() } };
	RunResult missing = runProgram({ alone, "--", "/bin/true" }, empty);
	EXPECT_EQ(missing.exitStatus, 2);
	EXPECT_EQ(missing.err, "tripstress: no tripgen beside tripstress or along PATH\n");

	for (const char *tool : { "tripgen", "judgebridge", "tripjudge", "tripexplain" })
		ASSERT_EQ(symlink((bin + "/" + tool).c_str(), t.file(tool).c_str()), 0) << tool;
	t.script("tripsolve", "echo 'tripsolve: cannot read the test' >&2; exit 2\n");
	RunResult failing = runProgram({ alone, "--count", "2", "--", Solver, "--itinerary", "--text", "utf8", "-" }, empty);
	EXPECT_EQ(failing.exitStatus, 2);
	EXPECT_EQ(failing.err, "tripstress: seed 1: tripsolve failed on the test: tripsolve: cannot read the test\n");
	EXPECT_EQ(failing.out, "");

	RunResult unstartable = stress({ "--count", "2", "--", t.file("no-such-candidate") });
	EXPECT_EQ(unstartable.exitStatus, 2);
	EXPECT_NE(unstartable.err.find("cannot run the candidate: "), std::string::npos) << unstartable.err;
}

TEST(TripStress, CommandLine)
{
	struct {
		std::vector<std::string> Args;
		const char *Message;	// the first line on standard error
	} faults[] = {
		{ {}, "tripstress: no candidate command (it follows --)" },
		{ { "--", }, "tripstress: no candidate command (it follows --)" },
		{ { "--x", "--", "true" }, "tripstress: unknown option --x" },
		{ { "--x=1", "--", "true" }, "tripstress: unknown option --x" },
		{ { "-q", "--", "true" }, "tripstress: unknown option -q" },
		{ { "--seed" }, "tripstress: --seed needs a value" },
		{ { "--count", "--", "true" }, "tripstress: bad value for --count: --" },
		{ { "--seed", "x", "--", "true" }, "tripstress: bad value for --seed: x" },
		{ { "--seed=-1", "--", "true" }, "tripstress: bad value for --seed: -1" },
		{ { "--count=0", "--", "true" }, "tripstress: bad value for --count: 0" },
		{ { "--text", "latin1", "--", "true" }, "tripstress: bad value for --text: latin1" },
		{ { "--time-limit", "0", "--", "true" }, "tripstress: bad value for --time-limit: 0" },
		{ { "--time-limit=1s", "--", "true" }, "tripstress: bad value for --time-limit: 1s" },
		{ { "--keep" }, "tripstress: --keep needs a value" },
		{ { "--cities", "11", "--", "true" }, "tripstress: tripgen --seed 1 --cities 11 --text utf8: tripgen: bad value for --cities: 11" },
	};
	for (const auto &f : faults) {
		RunResult r = stress(f.Args);
		EXPECT_EQ(r.exitStatus, 64) << f.Message;
		EXPECT_EQ(r.err.substr(0, r.err.find('\n')), f.Message);
		EXPECT_NE(r.err.find("Usage: tripstress "), std::string::npos) << f.Message << ": " << r.err;
		EXPECT_EQ(r.out, "");
	}
	RunResult help = stress({ "--help" });
	EXPECT_EQ(help.exitStatus, 0);
	EXPECT_EQ(help.out.find("Usage: tripstress "), 0u);
	EXPECT_EQ(help.err, "");
	RunResult version = stress({ "--version" });
	EXPECT_EQ(version.exitStatus, 0);
	EXPECT_EQ(version.out, std::string("tripstress ") + JUDGES_VERSION + "\n");
}

} // namespace

namespace {

// Hostile candidates, each run as a contest system would keep it: the
// tests and answers out of its reach, everything it starts ended with its
// run, nothing left in TMPDIR, in bubblewrap's box and in the plain one.
// Each does its harm and then answers correctly (or stops itself), so a
// box that holds makes tripstress's result the honest solver's.
TEST(TripStress, HostileCandidatesAreBoxed)
{
	const std::string solve = "exec '" + Solver + "' --itinerary --text utf8 -\n";
	const std::string where = "d=$(dirname \"$(readlink /proc/self/fd/0)\")\n";
	struct {
		const char *Name;
		std::string Body;
		int Status;
		const char *Said;	// the start of standard output
		std::vector<std::string> Sleeper;	// a process it leaves, if any
	} cases[] = {
		// With the answer beside its input it would print the cost alone.
		{ "reads-answer", where + "cat \"$d/test.ans\" 2>/dev/null && exit 0\n" + solve, 0, "tripstress: 3 tests passed", {} },
		// With the answer made 0 every honest output would be rejected;
		// its input, rewritten through its descriptor, is its own copy
		// (it answers from what it read first), never the judged test.
		{ "writes-answer",
		    where + "cat > mine\n(echo 0 > \"$d/test.ans\") 2>/dev/null\n(echo 0 > /proc/self/fd/0) 2>/dev/null\nexec < mine\n" + solve, 0,
		    "tripstress: 3 tests passed", {} },
		{ "fork-bomb", "i=0\nwhile [ $i -lt 300 ]; do sleep 4244 & i=$((i+1)); done 2>/dev/null\n" + solve, -1, "",
		    { "sleep", "4244" } },
		{ "new-session", "setsid sleep 4245 >/dev/null 2>&1 &\n" + solve, 0, "tripstress: 3 tests passed", { "sleep", "4245" } },
		{ "deleter", where + "rm -f ./* ../* ../../* \"$d\"/* 2>/dev/null\nrmdir ../* ../../* 2>/dev/null\n" + solve, 0,
		    "tripstress: 3 tests passed", {} },
		// Shuts what it made and the files its descriptors name: the
		// next run and the end of tripstress still remove them.
		{ "shuts-its-files",
		    "mkdir -p locked/in && : > locked/in/f && chmod 0 locked/in locked\nchmod 0 /proc/self/fd/0 /proc/self/fd/1 2>/dev/null\n" +
			solve,
		    0, "tripstress: 3 tests passed", {} },
		{ "stops-itself", "kill -STOP $$\n" + solve, 1, "tripstress: test 1 of 3, seed 1: timed out: no end within 0.5 s\n", {} },
	};
	for (const char *kind : { "", "namespaces", "none" }) {
		// The plain box of an unprivileged user hides nothing.
		if (std::string(kind) == "none" && geteuid() != 0)
			continue;
		for (const auto &c : cases) {
			TempDir t;
			std::string tmp = t.file("tmp");
			mkdir(tmp.c_str(), 0755);
			std::string sentinel = t.write("tmp/sentinel", "kept\n");
			std::string candidate = t.script(c.Name, c.Body);
			// The tool works three folders down in the test's own, so
			// that ., .. and ../.. are the test's even where no box
			// holds the deleter.
			std::string here = t.file("a/b/c");
			mkdir(t.file("a").c_str(), 0755);
			mkdir(t.file("a/b").c_str(), 0755);
			mkdir(here.c_str(), 0755);
			RunOptions o;
			o.cwd = here;
			o.hangGuardSeconds = 120;
			o.env = { { "TMPDIR", tmp } };
			if (*kind != '\0')
				o.env["JURY_SANDBOX"] = std::string(kind);
			RunResult r = runProgram({ Stress, "--count", "3", "--cities", "3", "--time-limit", "0.5", "--", candidate }, o);
			std::string what = std::string(c.Name) + (*kind ? std::string(" (") + kind + ")" : "");
			if (c.Status >= 0)
				EXPECT_EQ(r.exitStatus, c.Status) << what << ": " << r.out << r.err;
			else
				EXPECT_NE(r.exitStatus, 2) << what << ": " << r.out << r.err;
			EXPECT_EQ(r.out.substr(0, strlen(c.Said)), c.Said) << what << ": " << r.out << r.err;
			if (*kind == '\0')
				EXPECT_TRUE(r.err.empty() || r.err.find("tripstress: no bubblewrap box (") == 0) << what << r.err;
			else
				EXPECT_EQ(r.err.find("tripstress: no bubblewrap box (JURY_SANDBOX=" + std::string(kind) + ")"), 0u) << r.err;
			EXPECT_EQ(namesIn(tmp), std::vector<std::string>{ "sentinel" }) << what << ": scratch left";
			EXPECT_EQ(readFile(sentinel), "kept\n") << what;
			if (!c.Sleeper.empty()) {
				EXPECT_EQ(processesRunning(c.Sleeper), 0) << what << ": left running";
			}
		}
	}
}

// Faults that a run's bounds and shrinking used to let through.
TEST(TripStress, BoundsAndShrinking)
{
	// The last seed there is.
	RunResult last = stress({ "--seed", "18446744073709551615", "--count", "1", "--", Solver, "--itinerary", "--text", "utf8", "-" });
	EXPECT_EQ(last.exitStatus, 0) << last.out << last.err;
	EXPECT_EQ(last.out, "tripstress: 1 tests passed (seeds 18446744073709551615 to 18446744073709551615)\n");

	TempDir t;
	// Fails on every test: shrunk to one city and no flight line at all.
	std::string crash = t.script("crash", "cat >/dev/null; exit 3\n");
	std::string keep = t.file("kept");
	RunResult always = stress({ "--count", "2", "--keep", keep, "--", crash });
	EXPECT_EQ(always.exitStatus, 1) << always.out << always.err;
	EXPECT_NE(always.out.find("\nShrunk to 1 city and 0 flight lines: "), std::string::npos) << always.out;

	// A one-city test that no smaller one reproduces (a lower density
	// makes the same test): no shrunk test is claimed or kept.
	std::string plusOne = t.script("plus-one", "'" + Solver + "' --itinerary --text utf8 - | awk 'NR == 1 { print $1 + 1; next } { print }'\n");
	std::string keep1 = t.file("kept1");
	RunResult smallest = stress({ "--cities", "1", "--count", "1", "--keep", keep1, "--", plusOne });
	EXPECT_EQ(smallest.exitStatus, 1) << smallest.out << smallest.err;
	EXPECT_NE(smallest.out.find("\nNo smaller test fails so.\n"), std::string::npos) << smallest.out;
	EXPECT_FALSE(fileExists(keep1 + "/shrunk.in"));

	// A hanging candidate is shrunk by tripgen's size options alone: no
	// line-by-line trial, each of which would cost the whole time limit.
	std::string hang = t.script("hang", "cat >/dev/null; sleep 30\n");
	RunResult hung = stress({ "--cities", "4", "--density", "100", "--count", "1", "--time-limit", "0.2", "--", hang });
	EXPECT_EQ(hung.exitStatus, 1) << hung.out << hung.err;
	EXPECT_NE(hung.out.find("\nShrunk to 1 city and "), std::string::npos) << hung.out;
	EXPECT_EQ(hung.out.find(" dropped"), std::string::npos) << hung.out;
}

} // namespace
