// The command-line convention that tripcheck, tripsolve, tripgen and
// tripexplain share: every refusal is a message naming the word at fault,
// the usage on standard error and status 64; --help on standard output and
// --version, both with status 0; "--opt value" and "--opt=value" alike.

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

// The name is the word a tool must print before its messages and in its usage; the path is what
// gets started, so the two may differ.
struct Tool {
	const char *name;
	std::string path;
};

// The order matters: ValueFormsAndTheEndOfOptions picks its tools by index, 0 for tripcheck up to
// 3 for tripexplain.
const Tool Tools[] = {
	{ "tripcheck", TRIPCHECK_PATH },
	{ "tripsolve", TRIPSOLVE_PATH },
	{ "tripgen", TRIPGEN_PATH },
	{ "tripexplain", TRIPEXPLAIN_PATH },
};

RunResult
run(const Tool &tool, const std::vector<std::string> &args, const RunOptions &o = {})
{
	std::vector<std::string> argv = { tool.path };
	argv.insert(argv.end(), args.begin(), args.end());
	return runProgram(argv, o);
}

TEST(CommandLine, RefusalsNameTheWordAndEndWith64)
{
	struct Case {
		std::vector<std::string> args;
		const char *message;	// after "TOOL: "
	};
	// A shortened name such as --tex is unknown, not taken for --text. "--text=" does carry a
	// value, the empty one, so its message is about a bad value and ends in a space, while a bare
	// "--text" lacks one.
	const Case cases[] = {
		{ { "--fast" }, "unknown option --fast" },
		{ { "--fast", "1" }, "unknown option --fast" },
		{ { "--fast=1" }, "unknown option --fast" },
		{ { "--hel" }, "unknown option --hel" },
		{ { "--tex", "utf8" }, "unknown option --tex" },
		{ { "-x" }, "unknown option -x" },
		{ { "--text" }, "--text needs a value" },
		{ { "--text", "latin1" }, "bad value for --text: latin1" },
		{ { "--text=latin1" }, "bad value for --text: latin1" },
		{ { "--text=" }, "bad value for --text: " },
		{ { "--help=1" }, "--help takes no value" },
		{ { "--version=1" }, "--version takes no value" },
	};
	for (const Tool &tool : Tools)
		for (const Case &c : cases) {
			RunResult r = run(tool, c.args);
			std::string what = std::string(tool.name) + " " + testing::PrintToString(c.args);
			EXPECT_EQ(r.exitStatus, 64) << what;
			EXPECT_EQ(r.out, "") << what;
			// rfind from position 0 can match only at the start, so this is a prefix test that
			// leaves the rest of the usage free. For tripgen and -x, standard error must begin
			// "tripgen: unknown option -x", then "Usage: tripgen " on the next line.
			EXPECT_EQ(r.err.rfind(std::string(tool.name) + ": " + c.message + "\nUsage: " + tool.name + " ", 0), 0u)
			    << what << "\n" << r.err;
		}
}

TEST(CommandLine, HelpAndVersionOnStandardOutput)
{
	for (const Tool &tool : Tools) {
		RunResult help = run(tool, { "--help" });
		EXPECT_EQ(help.exitStatus, 0) << tool.name;
		EXPECT_EQ(help.out.rfind(std::string("Usage: ") + tool.name + " ", 0), 0u) << help.out;
		EXPECT_NE(help.out.find("64"), std::string::npos) << tool.name << ": the help names the usage status";
		EXPECT_EQ(help.err, "") << tool.name;
		RunResult version = run(tool, { "--version" });
		EXPECT_EQ(version.exitStatus, 0) << tool.name;
		EXPECT_EQ(version.out, std::string(tool.name) + " " + JUDGES_VERSION + "\n");
		EXPECT_EQ(version.err, "") << tool.name;
	}
}

// Each of the two forms of a value, and "--" before an operand that looks
// like an option, give the same run.
TEST(CommandLine, ValueFormsAndTheEndOfOptions)
{
	TempDir dir;
	// Both files hold the same bytes, so the spaced run on "t" and the joined run on "-t" can be
	// compared.
	dir.write("-t", "1\nA 1 0\n0 1 1\n1 0 1\n");
	dir.write("t", "1\nA 1 0\n0 1 1\n1 0 1\n");
	RunOptions o;
	// Running inside the directory lets the operand be the bare "-t"; with a directory before it,
	// it would no longer look like an option.
	o.cwd = dir.path();
	struct Case {
		const Tool &tool;
		std::vector<std::string> spaced, joined;
	};
	const Case cases[] = {
		{ Tools[0], { "--text", "utf8", "t" }, { "--text=utf8", "--", "-t" } },
		{ Tools[1], { "--itinerary", "--text", "utf8", "t" }, { "--text=utf8", "--itinerary", "--", "-t" } },
		{ Tools[1], { "t", "--text", "utf8" }, { "--text=utf8", "t" } },
		{ Tools[2], { "--seed", "7", "--cities", "3", "--names", "latin", "--text", "utf8" },
			{ "--seed=7", "--cities=3", "--names=latin", "--text=utf8" } },
	};
	for (const Case &c : cases) {
		RunResult a = run(c.tool, c.spaced, o), b = run(c.tool, c.joined, o);
		EXPECT_EQ(a.exitStatus, 0) << c.tool.name << "\n" << a.err;
		EXPECT_EQ(b.exitStatus, a.exitStatus) << c.tool.name << "\n" << b.err;
		// Two empty outputs would compare equal below and prove nothing.
		EXPECT_NE(a.out, "") << c.tool.name;
		// tripcheck names the file it read.
		std::string shownA = a.out, shownB = b.out;
		// This cuts the two bytes of "-t" at the start of the output down to "t", so only the file
		// name's difference is removed.
		if (std::string(c.tool.name) == "tripcheck")
			shownB.replace(0, 2, "t");
		EXPECT_EQ(shownA, shownB) << c.tool.name;
	}
	// One problem file stands in for all three operands, so the status is only required not to be
	// 64; the SVG file shows that the joined value was used.
	RunResult explain = run(Tools[3], { "--text=utf8", "--svg=trip.svg", "t", "t", "t" }, o);
	EXPECT_NE(explain.exitStatus, 64) << explain.err;
	EXPECT_TRUE(fileExists(dir.file("trip.svg")));
}

} // namespace
