// The command line that every tool around the judges reads the same way
// (tripcheck, tripsolve, tripgen, tripexplain, tripstress, tripjudgeall and
// judgebridge): every refusal is a message naming the word at fault, the
// usage on standard error and status 64; --help (or -h) on standard output
// and --version, both with status 0; "--opt value" and "--opt=value" alike;
// --text takes utf8 and cp866, and the usage names the tool's default.

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

struct Tool {
	const char *name;
	std::string path;
	const char *textDefault;	// as the usage names it; nullptr: no --text
};

const Tool Tools[] = {
	{ "tripcheck", TRIPCHECK_PATH, "cp866" },
	{ "tripsolve", TRIPSOLVE_PATH, "cp866" },
	{ "tripgen", TRIPGEN_PATH, "cp866" },
	{ "tripexplain", TRIPEXPLAIN_PATH, "cp866" },
	{ "tripstress", TRIPSTRESS_PATH, "utf8" },
	// It runs the package's own programs on the package's own files, and
	// reads no text of its own.
	{ "tripjudgeall", TRIPJUDGEALL_PATH, nullptr },
	{ "judgebridge", JUDGEBRIDGE_PATH, "cp866" },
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
	const Case cases[] = {
		{ { "--fast" }, "unknown option --fast" },
		{ { "--fast", "1" }, "unknown option --fast" },
		{ { "--fast=1" }, "unknown option --fast" },
		{ { "--hel" }, "unknown option --hel" },
		{ { "--tex", "utf8" }, "unknown option --tex" },
		{ { "-x" }, "unknown option -x" },
		{ { "-hx" }, "unknown option -hx" },
		{ { "--help=1" }, "--help takes no value" },
		{ { "--version=1" }, "--version takes no value" },
		{ { "--text" }, "--text needs a value" },
		{ { "--text", "latin1" }, "bad value for --text: latin1" },
		{ { "--text=latin1" }, "bad value for --text: latin1" },
		{ { "--text=" }, "bad value for --text: " },
		{ { "--text", "UTF8" }, "bad value for --text: UTF8" },
		{ { "--text", "cp1251" }, "bad value for --text: cp1251" },
	};
	for (const Tool &tool : Tools)
		for (const Case &c : cases) {
			// A tool without --text refuses it as any unknown option.
			std::string message = c.message;
			if (tool.textDefault == nullptr && c.args[0].rfind("--text", 0) == 0)
				message = "unknown option --text";
			RunResult r = run(tool, c.args);
			std::string what = std::string(tool.name) + " " + testing::PrintToString(c.args);
			EXPECT_EQ(r.exitStatus, 64) << what;
			EXPECT_EQ(r.out, "") << what;
			EXPECT_EQ(r.err.rfind(std::string(tool.name) + ": " + message + "\nUsage: " + tool.name + " ", 0), 0u)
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
		RunResult h = run(tool, { "-h" });
		EXPECT_EQ(h.exitStatus, 0) << tool.name;
		EXPECT_EQ(h.out, help.out) << tool.name;
		EXPECT_EQ(h.err, "") << tool.name;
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

// --text takes utf8 and cp866 in every tool that reads text, and the usage
// line names the tool's default.
TEST(CommandLine, TextTakesBothFormsAndTheUsageNamesTheDefault)
{
	for (const Tool &tool : Tools) {
		if (tool.textDefault == nullptr)
			continue;
		RunResult refused = run(tool, { "--text", "latin1" });
		std::string usage = refused.err.substr(refused.err.find("Usage: "));
		EXPECT_NE(usage.find(std::string("(default ") + tool.textDefault + ")"), std::string::npos) << tool.name << "\n" << usage;
		RunResult help = run(tool, { "--help" });
		EXPECT_EQ(help.out.rfind(usage, 0), 0u) << tool.name << ": the help opens with the usage";
		for (const char *form : { "utf8", "cp866" }) {
			// Followed by a word that is refused, so that no tool runs:
			// the form itself was taken.
			RunResult r = run(tool, { "--text", form, "--no-such-option" });
			EXPECT_EQ(r.exitStatus, 64) << tool.name << " " << form;
			EXPECT_EQ(r.err.rfind(std::string(tool.name) + ": unknown option --no-such-option\n", 0), 0u)
			    << tool.name << " " << form << "\n" << r.err;
			RunResult joined = run(tool, { std::string("--text=") + form, "--no-such-option" });
			EXPECT_EQ(joined.err, r.err) << tool.name << " " << form;
		}
	}
}

// The two forms of a value of the runners' own options are read alike, and
// so are their refusals.
TEST(CommandLine, RunnersReadBothFormsAlike)
{
	struct Case {
		const Tool &tool;
		std::vector<std::string> spaced, joined;
		const char *message;	// after "TOOL: "
	};
	const Case cases[] = {
		{ Tools[4], { "--seed", "x", "--", "true" }, { "--seed=x", "--", "true" }, "bad value for --seed: x" },
		{ Tools[4], { "--count", "0", "--", "true" }, { "--count=0", "--", "true" }, "bad value for --count: 0" },
		{ Tools[4], { "--time-limit", "-1", "--", "true" }, { "--time-limit=-1", "--", "true" }, "bad value for --time-limit: -1" },
		{ Tools[4], { "--seed", "1" }, { "--seed=1" }, "no candidate command (it follows --)" },
		{ Tools[4], { "--see", "1", "--", "true" }, { "--see=1", "--", "true" }, "unknown option --see" },
		{ Tools[5], { "--time-limit", "0", "p" }, { "--time-limit=0", "p" }, "bad value for --time-limit: 0" },
		{ Tools[5], { "--time-limit", "1" }, { "--time-limit=1" }, "no package" },
		{ Tools[5], { "--time", "1", "p" }, { "--time=1", "p" }, "unknown option --time" },
		{ Tools[6], { "--text", "cp866", "cms" }, { "--text=cp866", "cms" }, "too few arguments for protocol cms" },
		{ Tools[6], { "--team-message", "kattis", "x" }, { "--team-message", "kattis", "x" }, "unknown protocol \"kattis\"" },
	};
	for (const Case &c : cases) {
		RunResult a = run(c.tool, c.spaced), b = run(c.tool, c.joined);
		std::string what = std::string(c.tool.name) + " " + testing::PrintToString(c.spaced);
		EXPECT_EQ(a.exitStatus, 64) << what;
		EXPECT_EQ(a.out, "") << what;
		EXPECT_EQ(a.err.rfind(std::string(c.tool.name) + ": " + c.message + "\nUsage: " + c.tool.name + " ", 0), 0u)
		    << what << "\n" << a.err;
		EXPECT_EQ(b.exitStatus, a.exitStatus) << what;
		EXPECT_EQ(b.err, a.err) << what;
	}
}

// What follows the first operand is never the runner's: tripstress hands
// the candidate its own options, the bridge a protocol its own words.
TEST(CommandLine, TheFirstOperandEndsTheOptionsOfTheRunners)
{
	// --help after the candidate's name is the candidate's: tripstress
	// goes on to find its tools, which stand beside it.
	RunResult stress = run(Tools[4], { "--count", "1", "--cities", "1", "sh", "-c", "true", "--help" });
	EXPECT_NE(stress.exitStatus, 0) << "the candidate prints nothing, which fails";
	EXPECT_EQ(stress.out.find("Usage:"), std::string::npos) << stress.out;
	EXPECT_NE(stress.exitStatus, 64) << stress.err;
	RunResult bridge = run(Tools[6], { "cms", "tripjudge", "a", "b", "--help" });
	EXPECT_NE(bridge.exitStatus, 0);
	EXPECT_NE(bridge.exitStatus, 64) << bridge.err;
	EXPECT_EQ(bridge.out.find("Usage:"), std::string::npos) << bridge.out;
}

} // namespace
