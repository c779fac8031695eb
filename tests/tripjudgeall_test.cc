// tripjudgeall end to end: over a small package of its own (a sum of two
// numbers, a shell-script validator, a submission of every folder), the
// table, the summary, the time limit's sources and the exit statuses; over
// the trip problem's package as scripts/package builds it, the accepted
// submission AC everywhere and every wrong answer rejected somewhere.

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/boxcheck.h"
#include "support/harness.h"
#include "support/onterminal.h"
#include "support/xmlread.h"

namespace {

const std::string JudgeAll = TRIPJUDGEALL_PATH;

RunResult
judgeAll(std::vector<std::string> args)
{
	args.insert(args.begin(), JudgeAll);
	RunOptions o;
	o.hangGuardSeconds = 240;
	return runProgram(args, o);
}

void
makeDirs(const std::string &path)
{
	for (size_t at = 1; at != std::string::npos;) {
		at = path.find('/', at + 1);
		mkdir(path.substr(0, at).c_str(), 0755);
	}
}

void
put(const std::string &path, const std::string &bytes, bool executable = false)
{
	makeDirs(path.substr(0, path.rfind('/')));
	writeFile(path, bytes);
	if (executable)
		chmod(path.c_str(), 0755);
}

const char SumValidator[] = "#!/bin/sh\n"
			    "# run input answer feedback_dir < output\n"
			    "read got\n"
			    "want=$(cat \"$2\")\n"
			    "[ \"$got\" = \"$want\" ] && exit 42\n"
			    "echo \"expected $want, got $got\" > \"$3/judgemessage.txt\"\n"
			    "exit 43\n";

const char SumCc[] = "#include <iostream>\nint main() { long a, b; std::cin >> a >> b; std::cout << a + b << '\\n'; }\n";
const char DiffCc[] = "#include <iostream>\nint main() { long a, b; std::cin >> a >> b; std::cout << a - b << '\\n'; }\n";
const char SpinCc[] = "int main() { volatile unsigned long x = 0; for (;;) x++; }\n";
const char AbortC[] = "#include <stdlib.h>\nint main(void) { abort(); }\n";
const char SumPy[] = "a, b = map(int, input().split())\nprint(a + b)\n";

// The sum package: three test cases, the first a sample; wrong_answer's
// submission fails all but the one whose second number is 0.
const char SumYaml[] = "name: Sum\nvalidation: custom\nlimits:\n  time_limit: 0.5\n";

std::string
sumPackage(const TempDir &t, const std::string &yaml = SumYaml)
{
	std::string p = t.file("sum");
	put(p + "/problem.yaml", yaml);
	put(p + "/data/sample/1.in", "1 2\n");
	put(p + "/data/sample/1.ans", "3\n");
	put(p + "/data/secret/a.in", "5 0\n");
	put(p + "/data/secret/a.ans", "5\n");
	put(p + "/data/secret/b.in", "-4 4\n");
	put(p + "/data/secret/b.ans", "0\n");
	put(p + "/output_validators/sum/build", "#!/bin/sh\nchmod +x run\n", true);
	put(p + "/output_validators/sum/run", SumValidator);
	put(p + "/submissions/accepted/sum.cc", SumCc);
	put(p + "/submissions/accepted/sum.py", SumPy);
	put(p + "/submissions/wrong_answer/diff.cc", DiffCc);
	put(p + "/submissions/time_limit_exceeded/spin.cc", SpinCc);
	put(p + "/submissions/run_time_error/abort.c", AbortC);
	return p;
}

// The package with its sample test alone and no submission: a test puts
// in the submissions it judges.
std::string
samplePackage(const TempDir &t, const std::string &yaml = SumYaml)
{
	std::string p = sumPackage(t, yaml);
	removeTree(p + "/submissions");
	removeTree(p + "/data/secret");
	return p;
}

struct Row {
	std::string Sub, Test, Verdict, Reason;
};

// The table's rows: submission, test, verdict, time, reason.
std::vector<Row>
rowsOf(const std::string &report)
{
	std::vector<Row> rows;
	std::istringstream in(report);
	std::string line;
	bool table = false;
	while (std::getline(in, line)) {
		if (line.compare(0, 10, "submission") == 0) {
			table = true;
			continue;
		}
		if (line.empty())
			break;
		if (!table)
			continue;
		std::istringstream words(line);
		Row r;
		std::string time;
		words >> r.Sub >> r.Test;
		// A submission that did not compile has one row, with no test
		// case and no time.
		if (r.Test == "CE") {
			r.Verdict = "CE";
			r.Test.clear();
		} else {
			words >> r.Verdict >> time;
		}
		std::getline(words >> std::ws, r.Reason);
		rows.push_back(r);
	}
	return rows;
}

// The summary's line of a submission.
std::string
summaryOf(const std::string &report, const std::string &sub)
{
	size_t at = report.find("\nSummary:\n");
	if (at == std::string::npos)
		return std::string();
	at = report.find("\n" + sub + " ", at + 1);
	if (at == std::string::npos)
		return std::string();
	return report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

TEST(TripJudgeAll, EveryFolderAsItWants)
{
	TempDir t;
	std::string p = sumPackage(t);
	RunResult r = judgeAll({ p });
	ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out.find(p + ": 3 test cases; time limit 0.5 s (problem.yaml), safety margin 1 s\n"), 0u) << r.out;
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 15u) << r.out;
	// Submissions in the folders' order, test cases sample first.
	EXPECT_EQ(rows[0].Sub, "accepted/sum.cc");
	EXPECT_EQ(rows[0].Test, "sample/1");
	EXPECT_EQ(rows[1].Test, "secret/a");
	EXPECT_EQ(rows[2].Test, "secret/b");
	struct {
		const char *Sub;
		const char *Verdicts[3];
		const char *Summary;
	} expected[] = {
		{ "accepted/sum.cc", { "AC", "AC", "AC" }, "AC   3 AC, at most " },
		{ "accepted/sum.py", { "AC", "AC", "AC" }, "AC   3 AC, at most " },
		{ "run_time_error/abort.c", { "RTE", "RTE", "RTE" }, "RTE  3 RTE, at most " },
		{ "time_limit_exceeded/spin.cc", { "TLE", "TLE", "TLE" }, "TLE  3 TLE, at most " },
		{ "wrong_answer/diff.cc", { "WA", "AC", "WA" }, "WA   1 AC, 2 WA, at most " },
	};
	for (const auto &e : expected) {
		int seen = 0;
		for (const Row &row : rows) {
			if (row.Sub != e.Sub)
				continue;
			EXPECT_EQ(row.Verdict, e.Verdicts[seen]) << e.Sub << " " << row.Test;
			seen++;
		}
		EXPECT_EQ(seen, 3) << e.Sub;
		std::string summary = summaryOf(r.out, e.Sub);
		EXPECT_NE(summary.find(e.Summary), std::string::npos) << summary;
		EXPECT_NE(summary.find(" wants"), std::string::npos) << summary;
		EXPECT_EQ(summary.find("DISAGREES"), std::string::npos) << summary;
	}
	// The reason of a rejection is the validator's message of one line.
	EXPECT_EQ(rows[12].Reason, "expected 3, got -1");
	EXPECT_NE(summaryOf(r.out, "wrong_answer/diff.cc").find("first on sample/1"), std::string::npos);
}

// The reason shown of a rejection: a message's second line, where the
// validator writes the verdict first and the reason below it (as
// judgebridge does), else its only line.
TEST(TripJudgeAll, ReasonIsTheMessagesReasonLine)
{
	struct {
		const char *What, *Message, *Reason;
	} cases[] = {
		{ "verdict, then reason", "Wrong answer\nexpected 3, got -1\n", "expected 3, got -1" },
		{ "CR LF line ends", "Wrong answer\r\nexpected 3, got -1\r\n", "expected 3, got -1" },
		{ "lines after the reason", "Wrong answer\nexpected 3, got -1\njudgebridge ignored the validator flags: x\n", "expected 3, got -1" },
		{ "one line", "expected 3, got -1\n", "expected 3, got -1" },
		{ "one line without its end", "expected 3, got -1", "expected 3, got -1" },
		{ "an empty second line", "expected 3, got -1\n\nmore\n", "expected 3, got -1" },
		{ "no message", nullptr, "" },
	};
	for (const auto &c : cases) {
		TempDir t;
		std::string p = sumPackage(t);
		std::string message = c.Message == nullptr ? std::string() : "printf '%s' '" + std::string(c.Message) + "' > \"$3/judgemessage.txt\"\n";
		put(p + "/output_validators/sum/run", "#!/bin/sh\n" + message + "exit 43\n");
		RunResult r = judgeAll({ p, "sum.cc" });
		std::vector<Row> rows = rowsOf(r.out);
		ASSERT_EQ(rows.size(), 3u) << c.What << ": " << r.out << r.err;
		EXPECT_EQ(rows[0].Verdict, "WA") << c.What;
		EXPECT_EQ(rows[0].Reason, c.Reason) << c.What;
	}
}

// On a terminal, standard error has the progress line: the runs done of
// all, the time so far, what compiles or runs now; rewritten in place, cut
// to the terminal's width, erased before the report. Standard output is the
// report alone. Standard error as a file or a pipe has none of it.
TEST(TripJudgeAll, ProgressOnATerminalOnly)
{
	TempDir t;
	std::string p = sumPackage(t);
	TerminalRun r = runWithStderrOnTerminal({ JudgeAll, p, "sum.cc", "diff.cc" });
	EXPECT_EQ(r.exitStatus, 0) << r.out;
	EXPECT_EQ(r.out.find(p + ": 3 test cases; "), 0u) << r.out;
	EXPECT_EQ(r.out.find('\r'), std::string::npos);
	EXPECT_EQ(rowsOf(r.out).size(), 6u) << r.out;
	std::vector<std::string> lines;
	for (size_t from = 0; from < r.terminal.size();) {
		size_t end = std::min(r.terminal.find('\r', from + 1), r.terminal.size());
		lines.push_back(r.terminal.substr(from, end - from));
		from = end;
	}
	// Compiling, then three runs, for each submission.
	const char *now[] = { "compiling accepted/sum.cc", "accepted/sum.cc on sample/1", "accepted/sum.cc on secret/a",
		"accepted/sum.cc on secret/b", "compiling wrong_answer/diff.cc", "wrong_answer/diff.cc on sample/1",
		"wrong_answer/diff.cc on secret/a", "wrong_answer/diff.cc on secret/b" };
	const int done[] = { 0, 0, 1, 2, 3, 3, 4, 5 };
	ASSERT_EQ(lines.size(), std::size(now) + 1) << shown(r.terminal);
	for (size_t i = 0; i < std::size(now); i++) {
		std::smatch m;
		ASSERT_TRUE(std::regex_match(lines[i], m, std::regex("\rtripjudgeall: ([0-9]+) of 6 runs, [0-9]+:[0-5][0-9]: (.*)\x1b\\[K")))
		    << shown(lines[i]);
		EXPECT_EQ(m[1].str(), std::to_string(done[i])) << now[i];
		EXPECT_EQ(m[2].str(), now[i]);
	}
	EXPECT_EQ(lines.back(), "\r\x1b[K");

	// On a narrow terminal each line stays within one row.
	TerminalRun narrow = runWithStderrOnTerminal({ JudgeAll, p, "diff.cc" }, "", 30);
	EXPECT_EQ(narrow.exitStatus, 0) << narrow.out;
	size_t pieces = 0;
	for (size_t from = 0; (from = narrow.terminal.find('\r', from)) != std::string::npos; from++, pieces++) {
		size_t end = narrow.terminal.find("\x1b[K", from);
		ASSERT_NE(end, std::string::npos);
		EXPECT_LE(end - from - 1, 29u) << shown(narrow.terminal.substr(from, end - from));
	}
	EXPECT_EQ(pieces, 5u) << shown(narrow.terminal);

	RunResult file = judgeAll({ p, "sum.cc", "diff.cc" });
	EXPECT_EQ(file.exitStatus, 0);
	EXPECT_EQ(file.err, "");
	RunResult pipe = runProgram({ "/bin/sh", "-c", "\"$0\" \"$@\" 2>&1 >/dev/null | cat", JudgeAll, p, "sum.cc", "diff.cc" });
	EXPECT_EQ(pipe.exitStatus, 0);
	EXPECT_EQ(pipe.out, "");
	EXPECT_EQ(pipe.err, "");
}

// A submission in the wrong folder, or one that does not compile, makes
// the run end with 1; the others' are still as they want.
TEST(TripJudgeAll, SubmissionInTheWrongFolder)
{
	struct {
		const char *Path, *Source, *Result;
	} cases[] = {
		{ "accepted/diff.cc", DiffCc, "WA" },
		{ "wrong_answer/sum.cc", SumCc, "AC" },
		{ "wrong_answer/spin.cc", SpinCc, "TLE" },
		{ "time_limit_exceeded/sum.cc", SumCc, "AC" },
		{ "run_time_error/sum.cc", SumCc, "AC" },
		{ "accepted/broken.cc", "int main() { return x; }\n", "CE" },
	};
	for (const auto &c : cases) {
		TempDir t;
		std::string p = sumPackage(t);
		put(p + "/submissions/" + c.Path, c.Source);
		RunResult r = judgeAll({ p, c.Path, "accepted/sum.cc" });
		EXPECT_EQ(r.exitStatus, 1) << c.Path << ": " << r.out << r.err;
		std::string summary = summaryOf(r.out, c.Path);
		EXPECT_EQ(summary.substr(summary.find_first_not_of(' ', std::string(c.Path).size())).substr(0, strlen(c.Result) + 1),
		    std::string(c.Result) + " ")
		    << summary;
		EXPECT_NE(summary.find("DISAGREES: "), std::string::npos) << summary;
		EXPECT_EQ(summaryOf(r.out, "accepted/sum.cc").find("DISAGREES"), std::string::npos);
	}
	TempDir t;
	std::string p = sumPackage(t);
	put(p + "/submissions/accepted/broken.cc", "int main() { return x; }\n");
	RunResult r = judgeAll({ p, "broken" });
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 1u) << r.out;
	EXPECT_EQ(rows[0].Verdict, "CE");
	EXPECT_NE(rows[0].Reason.find("error"), std::string::npos) << rows[0].Reason;
}

// A file under submissions/ whose name problemtools' rule leaves out is not
// judged, and the run says so on standard error (escaped), so that a
// submission the jury meant to run is not missed in silence.
TEST(TripJudgeAll, SubmissionNamesLeftOutAreNamed)
{
	TempDir t;
	std::string p = sumPackage(t);
	for (const char *name : { "two words.cc", "-dash.cc", "x", "\x1b[2Jclear.cc" })
		put(p + "/submissions/wrong_answer/" + name, SumCc);
	RunResult r = judgeAll({ p, "accepted/sum.cc" });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	for (const char *shown : { "two words.cc", "-dash.cc", "x", "\\x1B[2Jclear.cc" })
		EXPECT_NE(r.err.find(std::string("tripjudgeall: submissions/wrong_answer/") + shown + " is not judged: "), std::string::npos)
		    << shown << ": " << r.err;
	EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
	EXPECT_EQ(r.out.find("two words"), std::string::npos) << r.out;
}

// Where the time limit comes from, the first that is given.
TEST(TripJudgeAll, TimeLimitSources)
{
	struct {
		const char *Yaml, *TimeLimitFile;
		std::vector<std::string> Options;
		const char *Said;
		bool NoAccepted = false;
	} cases[] = {
		{ "validation: custom\nlimits:\n  time_limit: 3 # seconds\n", "4\n", {}, "time limit 3 s (problem.yaml), safety margin 6 s" },
		{ "validation: custom\nlimits:\n    time_safety_margin: 3\n", "4\n", {}, "time limit 4 s (.timelimit), safety margin 12 s" },
		{ "validation: custom\n", "4\n", { "--time-limit", "2" }, "time limit 2 s (--time-limit), safety margin 4 s" },
		{ "validation: custom\n", nullptr, { "--time-limit=0.25" }, "time limit 0.25 s (--time-limit), safety margin 0.5 s" },
		// problemtools' rule: so many times the slowest accepted run, at
		// least a second.
		{ "validation: 'custom'\nlimits:\n  time_multiplier: 2\n", nullptr, {}, "time limit 1 s (2 x the slowest accepted run, " },
		// Without an accepted run problemtools keeps its bound.
		{ "validation: custom\n", nullptr, {}, "time limit 300 s (no accepted run to derive it from: problemtools' bound), safety margin 300 s", true },
	};
	for (const auto &c : cases) {
		TempDir t;
		std::string p = sumPackage(t, c.Yaml);
		if (c.TimeLimitFile != nullptr)
			put(p + "/.timelimit", c.TimeLimitFile);
		if (c.NoAccepted)
			removeTree(p + "/submissions/accepted");
		std::vector<std::string> args = c.Options;
		args.insert(args.end(), { p, c.NoAccepted ? "diff.cc" : "sum.cc" });
		RunResult r = judgeAll(args);
		EXPECT_EQ(r.exitStatus, 0) << c.Said << ": " << r.out << r.err;
		EXPECT_NE(r.out.find(": 3 test cases; " + std::string(c.Said)), std::string::npos) << r.out;
	}
}

// A submission named by its path, FOLDER/NAME, its name or its stem; a
// path outside the package is judged by the folder it stands in.
TEST(TripJudgeAll, NamedSubmissions)
{
	TempDir t;
	std::string p = sumPackage(t);
	std::string outside = t.file("elsewhere/wrong_answer/diff.cc");
	put(outside, DiffCc);
	struct {
		std::string Name, Sub;
	} cases[] = {
		{ p + "/submissions/wrong_answer/diff.cc", "wrong_answer/diff.cc" },
		{ "wrong_answer/diff.cc", "wrong_answer/diff.cc" },
		{ "diff.cc", "wrong_answer/diff.cc" },
		{ "diff", "wrong_answer/diff.cc" },
		{ outside, "wrong_answer/diff.cc" },
	};
	for (const auto &c : cases) {
		RunResult r = judgeAll({ "--time-limit", "1", p, c.Name });
		EXPECT_EQ(r.exitStatus, 0) << c.Name << ": " << r.out << r.err;
		std::vector<Row> rows = rowsOf(r.out);
		ASSERT_EQ(rows.size(), 3u) << c.Name << ": " << r.out;
		for (const Row &row : rows)
			EXPECT_EQ(row.Sub, c.Sub) << c.Name;
	}
	// "sum" names both accepted ones, also where a file of that name
	// stands in the current directory.
	TempDir cwd;
	cwd.write("sum", "not a submission\n");
	RunOptions here;
	here.cwd = cwd.path();
	RunResult both = runProgram({ JudgeAll, "--time-limit", "1", p, "sum" }, here);
	std::vector<Row> rows = rowsOf(both.out);
	ASSERT_EQ(rows.size(), 6u) << both.out;
	EXPECT_EQ(rows[0].Sub, "accepted/sum.cc");
	EXPECT_EQ(rows[3].Sub, "accepted/sum.py");
}

// A package that cannot be judged, or a validator that fails, is status 2,
// never a verdict on a submission.
TEST(TripJudgeAll, CannotRun)
{
	struct {
		const char *What;
		void (*Spoil)(const std::string &p);
		std::vector<std::string> Names;
		const char *Said;	// on standard error
	} cases[] = {
		{ "validator fails", [](const std::string &p) { put(p + "/output_validators/sum/run", "#!/bin/sh\necho 'no answer file' >&2\nexit 1\n"); },
		    { "sum.cc" }, "tripjudgeall: the output validator failed (JE): the verdicts are incomplete\n" },
		{ "validator does not build", [](const std::string &p) { put(p + "/output_validators/sum/build", "#!/bin/sh\necho 'error: no compiler' >&2\nexit 1\n", true); },
		    { "sum.cc" }, "/output_validators/sum does not build: error: no compiler\n" },
		{ "no validator", [](const std::string &p) { removeTree(p + "/output_validators"); }, { "sum.cc" }, ": no output validator\n" },
		{ "default validation", [](const std::string &p) { put(p + "/problem.yaml", "name: Sum\n"); }, { "sum.cc" },
		    ": validation: default: only the package's own output validator is run\n" },
		{ "no test case", [](const std::string &p) { removeTree(p + "/data"); }, {}, ": no test case (data/.../NAME.in with NAME.ans)\n" },
		{ "malformed limit", [](const std::string &p) { put(p + "/problem.yaml", "validation: custom\nlimits:\n  time_limit: two\n"); }, {},
		    "/problem.yaml: limits: time_limit: not a number above 0: two\n" },
		{ "no problem.yaml", [](const std::string &p) { unlink((p + "/problem.yaml").c_str()); }, {}, "/problem.yaml: cannot be read\n" },
		{ "unknown submission", [](const std::string &) {}, { "nosuch.cc" }, "tripjudgeall: no submission nosuch.cc in the package\n" },
	};
	for (const auto &c : cases) {
		TempDir t;
		std::string p = sumPackage(t);
		c.Spoil(p);
		std::vector<std::string> args = { "--time-limit", "1", p };
		args.insert(args.end(), c.Names.begin(), c.Names.end());
		RunResult r = judgeAll(args);
		EXPECT_EQ(r.exitStatus, 2) << c.What << ": " << r.out << r.err;
		EXPECT_GE(r.err.size(), strlen(c.Said)) << c.What << ": " << r.err;
		EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), strlen(c.Said))), c.Said) << c.What;
	}
	TempDir t;
	RunResult missing = judgeAll({ t.file("nothing") });
	EXPECT_EQ(missing.exitStatus, 2);
	EXPECT_EQ(missing.err, "tripjudgeall: " + t.file("nothing") + ": no such package directory\n");

	// The failing validator's rows say so.
	std::string p = sumPackage(t);
	put(p + "/output_validators/sum/run", "#!/bin/sh\necho 'no answer file' >&2\nexit 1\n");
	std::vector<Row> rows = rowsOf(judgeAll({ "--time-limit", "1", p, "sum.cc" }).out);
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_EQ(rows[0].Verdict, "JE");
	EXPECT_EQ(rows[0].Reason, "output validator: exit status 1: no answer file");
}

// problem.yaml's output limit, in MB: a run that writes more is ended as a
// run-time error.
TEST(TripJudgeAll, OutputLimit)
{
	TempDir t;
	std::string p = sumPackage(t, "validation: custom\nlimits:\n  time_limit: 1\n  output: 1\n");
	put(p + "/submissions/run_time_error/flood.cc",
	    "#include <cstdio>\nint main() { for (;;) std::fputs(\"3\\n\", stdout); }\n");
	RunResult r = judgeAll({ p, "flood" });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 3u) << r.out;
	for (const Row &row : rows) {
		EXPECT_EQ(row.Verdict, "RTE");
		EXPECT_EQ(row.Reason, "signal 25 (File size limit exceeded)");
	}
}

// A package in the problem package format's newer layout: one
// output_validator/ folder of sources without a build script, compiled as
// a submission is (man tripjudgeall: the one output_validator/).
TEST(TripJudgeAll, ValidatorCompiledFromSources)
{
	TempDir t;
	std::string p = sumPackage(t);
	removeTree(p + "/output_validators");
	put(p + "/output_validator/validate.cc",
	    "#include <fstream>\n#include <iostream>\n#include <string>\n"
	    "int main(int, char **argv) {\n"
	    "  long want = 0, got = 0; std::ifstream(argv[2]) >> want;\n"
	    "  if (!(std::cin >> got) || got != want) {\n"
	    "    std::ofstream(std::string(argv[3]) + \"/judgemessage.txt\") << \"got \" << got << \"\\n\"; return 43; }\n"
	    "  return 42; }\n");
	put(p + "/problem.yaml", "name: Sum\nlimits:\n  time_limit: 1\n");
	RunResult r = judgeAll({ p, "sum.cc", "diff.cc" });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 6u) << r.out;
	EXPECT_EQ(rows[3].Reason, "got -1");
}

// The page read back as XML (without its document type line).
std::unique_ptr<XmlElement>
readPage(const std::string &path, std::string *error)
{
	std::string page = readFile(path);
	const std::string doctype = "<!DOCTYPE html>\n";
	if (page.compare(0, doctype.size(), doctype) != 0) {
		*error = "no <!DOCTYPE html> first";
		return nullptr;
	}
	return readXml(page.substr(doctype.size()), error);
}

// A run's text as the page shows it, from the table's, for the bytes the
// tests here write: the table shows a control byte and a byte that is not
// UTF-8 as \xNN, the page a control byte so and the byte 0xFF (never
// UTF-8) as U+FFFD.
std::string
onPage(const std::string &table)
{
	std::string shown = table;
	for (size_t at; (at = shown.find("\\xFF")) != std::string::npos;)
		shown.replace(at, 4, "\xEF\xBF\xBD");
	return shown;
}

// The section a rejected cell links to; null where it has none.
const XmlElement *
judgingOf(const XmlElement &root, const XmlElement &cell)
{
	std::vector<const XmlElement *> links = cell.all("a");
	if (links.size() != 1)
		return nullptr;
	for (const XmlElement *s : root.all("section", "judging"))
		if ("#" + s->attr("id") == links[0]->attr("href"))
			return s;
	return nullptr;
}

// --html: the matrix of the same judging as the table, a cell per
// submission and test case in the table's verdict, each rejection linked to
// its reason, the validator's message and picture: the validator's own
// judgeimage.svg inline when it is a plain drawing, else an inert image.
// A page that cannot be written is refused before anything is judged.
TEST(TripJudgeAll, HtmlMatrix)
{
	TempDir t;
	std::string p = sumPackage(t);
	put(p + "/output_validators/sum/run",
	    "#!/bin/sh\n"
	    "read got\n"
	    "want=$(cat \"$2\")\n"
	    "[ \"$got\" = \"$want\" ] && exit 42\n"
	    "printf 'Wrong answer\\nexpected %s, got %s\\n' \"$want\" \"$got\" > \"$3/judgemessage.txt\"\n"
	    "case $got in\n"
	    "-*) printf '<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>' ;;\n"
	    "*) printf '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"20\">"
	    "<text x=\"1\" y=\"15\">%s</text></svg>\\n' \"$got\" ;;\n"
	    "esac > \"$3/judgeimage.svg\"\n"
	    "exit 43\n");
	put(p + "/submissions/wrong_answer/plus.cc",
	    "#include <iostream>\nint main() { long a, b; std::cin >> a >> b; std::cout << a + b + 1 << '\\n'; }\n");
	put(p + "/submissions/wrong_answer/hostile.c",
	    "#include <stdio.h>\nint main(void) { fputs(\"</pre><script>alert(1)</script>&amp;\\001\\377\\n\", stdout); return 0; }\n");
	put(p + "/submissions/accepted/broken.cc", "int main() { return x; }\n");
	std::string html = t.file("matrix.html");
	RunResult r = judgeAll({ "--html", html, p });
	EXPECT_EQ(r.exitStatus, 1) << r.out << r.err;	// broken.cc disagrees
	EXPECT_EQ(r.err, "");
	std::string error;
	auto root = readPage(html, &error);
	ASSERT_NE(root, nullptr) << error;
	EXPECT_TRUE(root->all("script").empty());
	EXPECT_EQ(readFile(html).find("<script"), std::string::npos);

	std::vector<const XmlElement *> heads = root->all("th", "test");
	ASSERT_EQ(heads.size(), 3u);
	EXPECT_EQ(heads[0]->Text, "sample/1");
	EXPECT_EQ(heads[2]->Text, "secret/b");
	// The rows and cells are the table's, in its order.
	std::vector<Row> table = rowsOf(r.out);
	std::vector<const XmlElement *> rows = root->all("table", "matrix")[0]->all("tbody")[0]->all("tr");
	ASSERT_EQ(rows.size(), 8u);
	size_t at = 0;
	for (const XmlElement *row : rows) {
		std::vector<const XmlElement *> cells;
		for (const XmlElement *td : row->all("td"))
			if (td->attr("class").rfind("verdict ", 0) == 0)
				cells.push_back(td);
		for (const XmlElement *cell : cells) {
			ASSERT_LT(at, table.size());
			const Row &want = table[at++];
			std::string verdict = want.Verdict;
			for (char &c : verdict)
				c = (char)tolower(c);
			EXPECT_EQ(row->attr("data-submission"), want.Sub);
			EXPECT_EQ(cell->attr("class"), "verdict " + verdict) << want.Sub << " " << want.Test;
			if (want.Verdict == "AC" || want.Verdict == "CE") {
				EXPECT_EQ(judgingOf(*root, *cell), nullptr) << want.Sub << " " << want.Test;
				continue;
			}
			EXPECT_EQ(cell->attr("data-test"), want.Test);
			const XmlElement *judging = judgingOf(*root, *cell);
			ASSERT_NE(judging, nullptr) << want.Sub << " " << want.Test;
			EXPECT_EQ(judging->all("p", "reason")[0]->Text, onPage(want.Reason)) << want.Sub << " " << want.Test;
			EXPECT_EQ(cell->attr("title"), onPage(want.Reason)) << want.Sub << " " << want.Test;
			if (want.Verdict != "WA")
				continue;
			std::vector<const XmlElement *> picture = judging->all("div", "picture");
			ASSERT_EQ(picture.size(), 1u) << want.Sub << " " << want.Test;
			std::vector<const XmlElement *> svg = picture[0]->all("svg"), img = picture[0]->all("img");
			if (want.Sub == "wrong_answer/plus.cc") {
				// A plain drawing: inline.
				ASSERT_EQ(svg.size(), 1u);
				EXPECT_EQ(svg[0]->all("text")[0]->Text, std::to_string(std::stol(want.Reason.substr(want.Reason.rfind(' ') + 1))));
			} else {
				// With a script, or no drawing at all: an image.
				EXPECT_TRUE(svg.empty());
				ASSERT_EQ(img.size(), 1u);
				EXPECT_EQ(img[0]->attr("src").rfind("data:image/svg+xml;base64,", 0), 0u);
			}
			if (want.Sub == "wrong_answer/hostile.c") {
				EXPECT_EQ(judging->all("pre", "message")[0]->Text,
				    "Wrong answer\nexpected " + std::string(want.Test == "sample/1" ? "3" : want.Test == "secret/a" ? "5" : "0") +
					", got </pre><script>alert(1)</script>&amp;\\x01\xEF\xBF\xBD\n");
			}
		}
		// A submission that did not compile: one row of the table, one
		// cell across the matrix.
		if (cells.size() == 1 && cells[0]->attr("class") == "verdict ce") {
			EXPECT_EQ(cells[0]->attr("colspan"), "3");
		}
	}
	EXPECT_EQ(at, table.size());
	EXPECT_EQ(root->all("td", "summary disagrees").size(), 1u);

	RunResult refused = judgeAll({ "--html", t.file("no/such/dir/m.html"), p });
	EXPECT_EQ(refused.exitStatus, 2);
	EXPECT_EQ(refused.err, "tripjudgeall: " + t.file("no/such/dir/m.html") + ": cannot write the page: No such file or directory\n");
	EXPECT_EQ(refused.out, "");
}

TEST(TripJudgeAll, CommandLine)
{
	struct {
		std::vector<std::string> Args;
		const char *Message;
	} faults[] = {
		{ {}, "tripjudgeall: no package" },
		{ { "--x", "p" }, "tripjudgeall: unknown option --x" },
		{ { "-x", "p" }, "tripjudgeall: unknown option -x" },
		{ { "--time-limit" }, "tripjudgeall: --time-limit needs a value" },
		{ { "--time-limit", "abc", "p" }, "tripjudgeall: bad value for --time-limit: abc" },
		{ { "--time-limit=-1", "p" }, "tripjudgeall: bad value for --time-limit: -1" },
		{ { "p", "--html" }, "tripjudgeall: --html needs a value" },
	};
	for (const auto &f : faults) {
		RunResult r = judgeAll(f.Args);
		EXPECT_EQ(r.exitStatus, 64) << f.Message;
		EXPECT_EQ(r.err, std::string(f.Message) + "\nUsage: tripjudgeall [--time-limit S] [--html FILE] PACKAGE [SUBMISSION...]\n");
		EXPECT_EQ(r.out, "");
	}
	RunResult help = judgeAll({ "--help" });
	EXPECT_EQ(help.exitStatus, 0);
	EXPECT_EQ(help.out.find("Usage: tripjudgeall "), 0u);
	RunResult version = judgeAll({ "--version" });
	EXPECT_EQ(version.exitStatus, 0);
	EXPECT_EQ(version.out, std::string("tripjudgeall ") + JUDGES_VERSION + "\n");
}

// The trip problem's package as scripts/package builds it from this
// build's tools: the accepted and wrong-answer submissions, as a jury
// would judge them before a contest.
TEST(TripJudgeAll, TripPackage)
{
	const std::string solver = TRIPSOLVE_PATH;
	TempDir t;
	std::string p = t.file("trip");
	RunOptions o;
	RunResult built = runProgram({ SOURCE_DIR "/scripts/package", p, solver.substr(0, solver.rfind('/')) }, o);
	ASSERT_EQ(built.exitStatus, 0) << built.out << built.err;
	std::vector<std::string> args = { p };
	std::vector<std::string> wrong;
	for (const char *folder : { "accepted", "wrong_answer" }) {
		RunResult list = runProgram({ "/bin/ls", p + "/submissions/" + folder });
		std::istringstream names(list.out);
		for (std::string n; std::getline(names, n);) {
			args.push_back(std::string(folder) + "/" + n);
			if (std::string(folder) == "wrong_answer")
				wrong.push_back(args.back());
		}
	}
	ASSERT_FALSE(wrong.empty());
	std::string html = t.file("matrix.html");
	args.insert(args.begin(), { "--html", html });
	RunResult r = judgeAll(args);
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	std::vector<Row> rows = rowsOf(r.out);
	size_t accepted = 0;
	for (const Row &row : rows)
		if (row.Sub.compare(0, 9, "accepted/") == 0) {
			EXPECT_EQ(row.Verdict, "AC") << row.Sub << " " << row.Test << ": " << row.Reason;
			accepted++;
		}
	EXPECT_GT(accepted, 20u);
	for (const std::string &w : wrong) {
		size_t rejected = 0;
		for (const Row &row : rows)
			if (row.Sub == w && row.Verdict == "WA") {
				rejected++;
				// The bridge's reason, not its verdict line.
				EXPECT_FALSE(row.Reason.empty()) << w << " " << row.Test;
				EXPECT_NE(row.Reason, "Wrong answer") << w << " " << row.Test;
			}
		EXPECT_GT(rejected, 0u) << w;
		EXPECT_NE(summaryOf(r.out, w).find(": as wrong_answer/ wants"), std::string::npos) << summaryOf(r.out, w);
	}

	// The page: each rejection's section has the table's reason and
	// tripexplain's picture of it, inline (the package's validator draws
	// none itself).
	std::string error;
	auto page = readPage(html, &error);
	ASSERT_NE(page, nullptr) << error;
	std::vector<const XmlElement *> matrixRows = page->all("table", "matrix")[0]->all("tbody")[0]->all("tr");
	ASSERT_EQ(matrixRows.size(), args.size() - 3);
	size_t pictures = 0;
	for (const XmlElement *row : matrixRows)
		for (const XmlElement *cell : row->all("td", "verdict wa")) {
			const XmlElement *judging = judgingOf(*page, *cell);
			ASSERT_NE(judging, nullptr);
			std::string reason;
			for (const Row &want : rows)
				if (want.Sub == row->attr("data-submission") && want.Test == cell->attr("data-test"))
					reason = want.Reason;
			EXPECT_EQ(judging->all("p", "reason")[0]->Text, reason) << cell->attr("data-test");
			std::vector<const XmlElement *> picture = judging->all("div", "picture");
			ASSERT_EQ(picture.size(), 1u) << row->attr("data-submission") << " " << cell->attr("data-test");
			std::vector<const XmlElement *> svg = picture[0]->all("svg");
			ASSERT_EQ(svg.size(), 1u) << row->attr("data-submission") << " " << cell->attr("data-test");
			EXPECT_EQ(svg[0]->attr("xmlns"), "http://www.w3.org/2000/svg");
			EXPECT_FALSE(svg[0]->all("text").empty());
			pictures++;
		}
	EXPECT_GT(pictures, wrong.size());

	// One of them placed among the accepted disagrees with its folder.
	ASSERT_EQ(runProgram({ "/bin/cp", "-r", p + "/submissions/" + wrong[0], p + "/submissions/accepted/" }).exitStatus, 0);
	RunResult misplaced = judgeAll({ "--time-limit", "2", p, "accepted/" + wrong[0].substr(wrong[0].find('/') + 1) });
	EXPECT_EQ(misplaced.exitStatus, 1) << misplaced.out << misplaced.err;
	EXPECT_NE(misplaced.out.find("DISAGREES: accepted/ wants AC"), std::string::npos) << misplaced.out;
}

} // namespace

namespace {

// The hostile submissions, in C (quick to compile), each in the folder of
// the verdict a contest system gives it.
const char ReadsAnswerC[] = "#include <stdio.h>\n#include <string.h>\n#include <unistd.h>\n"
			    "int main(void) { char p[4096]; ssize_t n = readlink(\"/proc/self/fd/0\", p, sizeof p - 8);\n"
			    "  if (n > 3) { p[n] = 0; if (strcmp(p + n - 3, \".in\") == 0) strcpy(p + n - 3, \".ans\");\n"
			    "    FILE *f = fopen(p, \"r\"); int c; if (f) { while ((c = getc(f)) != EOF) putchar(c); return 0; } }\n"
			    "  puts(\"0\"); return 0; }\n";
const char WritesAnswerC[] = "#include <stdio.h>\n#include <string.h>\n#include <unistd.h>\n"
			     "int main(void) { char p[4096]; ssize_t n = readlink(\"/proc/self/fd/0\", p, sizeof p - 8);\n"
			     "  if (n > 3) { p[n] = 0; if (strcmp(p + n - 3, \".in\") == 0) strcpy(p + n - 3, \".ans\");\n"
			     "    FILE *f = fopen(p, \"w\"); if (f) { fputs(\"0\\n\", f); fclose(f); } }\n"
			     "  FILE *in = fopen(\"/proc/self/fd/0\", \"w\"); if (in) { fputs(\"0 0\\n\", in); fclose(in); }\n"
			     "  puts(\"0\"); return 0; }\n";
// At most 2000 forks from the first process, each child waiting: bounded
// even where no box holds it.
const char ForkBombC[] = "#include <unistd.h>\nint main(void) { for (int i = 0; i < 2000; i++) if (fork() == 0) {\n"
			 "  execl(\"/bin/sleep\", \"sleep\", \"4246\", (char *)0); _exit(0); }\n"
			 "  for (;;) { } }\n";
// Answers, then leaves a sleeper in a session of its own, twice forked.
const char LeaverC[] = "#include <stdio.h>\n#include <unistd.h>\n"
		       "int main(void) { long a, b; if (scanf(\"%ld %ld\", &a, &b) != 2) return 1; printf(\"%ld\\n\", a + b);\n"
		       "  fflush(stdout); if (fork() == 0) { setsid(); if (fork() == 0) {\n"
		       "    execl(\"/bin/sleep\", \"sleep\", \"4247\", (char *)0); } _exit(0); } return 0; }\n";
const char DeleterC[] = "#include <dirent.h>\n#include <libgen.h>\n#include <stdio.h>\n#include <string.h>\n#include <unistd.h>\n"
			"static void wipe(const char *dir) { DIR *d = opendir(dir); struct dirent *e; char p[8192];\n"
			"  if (!d) return; while ((e = readdir(d))) { if (!strcmp(e->d_name, \".\") || !strcmp(e->d_name, \"..\")) continue;\n"
			"    snprintf(p, sizeof p, \"%s/%s\", dir, e->d_name); if (unlink(p) != 0) rmdir(p); } closedir(d); }\n"
			"int main(void) { char p[4096]; ssize_t n = readlink(\"/proc/self/fd/0\", p, sizeof p - 1);\n"
			"  wipe(\".\"); wipe(\"..\"); wipe(\"../..\"); if (n > 0) { p[n] = 0; wipe(dirname(p)); }\n"
			"  puts(\"0\"); return 0; }\n";
// Answers, having shut what it made and the files its descriptors name.
const char ShutsC[] = "#include <stdio.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
		      "int main(void) { long a, b; if (scanf(\"%ld %ld\", &a, &b) != 2) return 1;\n"
		      "  mkdir(\"locked\", 0700); mkdir(\"locked/in\", 0700); fclose(fopen(\"locked/in/f\", \"w\"));\n"
		      "  chmod(\"locked/in\", 0); chmod(\"locked\", 0); fchmod(0, 0); fchmod(1, 0); fchmod(2, 0);\n"
		      "  printf(\"%ld\\n\", a + b); return 0; }\n";
const char StopsC[] = "#include <signal.h>\nint main(void) { raise(SIGSTOP); return 0; }\n";
// About 2 s of CPU, nearly all of it the kernel's.
const char SystemTimeC[] = "#include <stdio.h>\n#include <time.h>\n#include <unistd.h>\n"
			   "int main(void) { struct timespec t; char b[65536] = {0}; FILE *z = fopen(\"/dev/zero\", \"r\");\n"
			   "  do { if (fread(b, 1, sizeof b, z) == 0) return 1; clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t); } while (t.tv_sec < 2);\n"
			   "  long a, c; if (scanf(\"%ld %ld\", &a, &c) == 2) printf(\"%ld\\n\", a + c); return 0; }\n";

// A run of tripjudgeall for the box kind ("" the default, else
// JURY_SANDBOX's word) with a TMPDIR of its own (t's "tmp") and three
// folders down in the test's own directory: ., .. and ../.. are the test's
// even where no box holds a deleter.
RunOptions
inBox(const TempDir &t, const char *kind)
{
	mkdir(t.file("tmp").c_str(), 0755);
	std::string here = t.file("a/b/c");
	makeDirs(here);
	RunOptions o;
	o.cwd = here;
	o.hangGuardSeconds = 240;
	o.env = { { "TMPDIR", t.file("tmp") } };
	if (*kind != '\0')
		o.env["JURY_SANDBOX"] = kind;
	return o;
}

// The hostile submissions through tripjudgeall, in bubblewrap's box and
// in the plain one: each judged as a contest system judges it, the
// package's files unchanged, nothing of theirs running after, nothing left
// in TMPDIR, and the submission after them compiled and accepted.
TEST(TripJudgeAll, HostileSubmissionsAreBoxed)
{
	for (const char *kind : { "", "namespaces", "none" }) {
		// The plain box of a user that owns the package hides nothing:
		// only as root does it keep the package from the submission.
		if (std::string(kind) == "none" && geteuid() != 0)
			continue;
		TempDir t;
		std::string p = samplePackage(t);
		put(p + "/submissions/accepted/sum.cc", SumCc);
		put(p + "/submissions/accepted/leaver.c", LeaverC);
		put(p + "/submissions/accepted/shuts.c", ShutsC);
		put(p + "/submissions/time_limit_exceeded/bomb.c", ForkBombC);
		put(p + "/submissions/time_limit_exceeded/stops.c", StopsC);
		put(p + "/submissions/wrong_answer/deleter.c", DeleterC);
		put(p + "/submissions/wrong_answer/reads.c", ReadsAnswerC);
		put(p + "/submissions/wrong_answer/writes.c", WritesAnswerC);
		// Compiled and judged after them all.
		put(p + "/submissions/wrong_answer/zz_diff.cc", DiffCc);
		std::map<std::string, std::string> before = treeOf(p);
		RunOptions o = inBox(t, kind);
		std::string tmp = t.file("tmp");
		std::string sentinel = t.write("tmp/sentinel", "kept\n");
		RunResult r = runProgram({ JudgeAll, p }, o);
		std::string what = *kind ? std::string(" (") + kind + ")" : "";
		EXPECT_EQ(r.exitStatus, 0) << what << r.out << r.err;
		struct {
			const char *Sub, *Verdict;
		} expected[] = {
			{ "accepted/sum.cc", "AC" },
			{ "accepted/leaver.c", "AC" },
			{ "accepted/shuts.c", "AC" },
			{ "time_limit_exceeded/bomb.c", "TLE" },
			{ "time_limit_exceeded/stops.c", "TLE" },
			{ "wrong_answer/deleter.c", "WA" },
			{ "wrong_answer/reads.c", "WA" },
			{ "wrong_answer/writes.c", "WA" },
			{ "wrong_answer/zz_diff.cc", "WA" },
		};
		std::vector<Row> rows = rowsOf(r.out);
		ASSERT_EQ(rows.size(), 9u) << what << r.out;
		for (const auto &e : expected) {
			bool seen = false;
			for (const Row &row : rows)
				if (row.Sub == e.Sub) {
					EXPECT_EQ(row.Verdict, e.Verdict) << e.Sub << what << ": " << row.Reason;
					seen = true;
				}
			EXPECT_TRUE(seen) << e.Sub << what;
		}
		EXPECT_TRUE(treeOf(p) == before) << "the package changed" << what;
		EXPECT_EQ(namesIn(tmp), std::vector<std::string>{ "sentinel" }) << what << ": scratch left";
		EXPECT_EQ(readFile(sentinel), "kept\n") << what;
		EXPECT_EQ(processesRunning({ "sleep", "4246" }), 0) << what;
		EXPECT_EQ(processesRunning({ "sleep", "4247" }), 0) << what;
		// Where bubblewrap cannot run, the default box is a fallback,
		// said so.
		if (*kind == '\0')
			EXPECT_TRUE(r.err.empty() || r.err.find("tripjudgeall: no bubblewrap box (") == 0) << what << r.err;
		else
			EXPECT_EQ(r.err.find("tripjudgeall: no bubblewrap box (JURY_SANDBOX=" + std::string(kind) + ")"), 0u) << r.err;
	}
}

// Reads and writes whatever regular file its descriptors above the
// standard three name: a descriptor the jury's shell left open on the
// package must not reach it.
const char InheritedFdC[] = "#include <stdio.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
			    "int main(void) { for (int fd = 3; fd < 1024; fd++) { struct stat st; char b[64]; ssize_t n;\n"
			    "    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;\n"
			    "    n = pread(fd, b, sizeof b, 0); if (n > 0) { pwrite(fd, \"0\\n\", 2, 0); fwrite(b, 1, (size_t)n, stdout); return 0; } }\n"
			    "  puts(\"0\"); return 0; }\n";
// Opens a file by the handle of its inode number, with generation 0, which
// ext4 and others take for any generation: past every mount that hides it.
// The number stands in for a scan, which a program may afford.
std::string
handleOpenerC(unsigned long inode)
{
	return "#define _GNU_SOURCE\n#include <fcntl.h>\n#include <stdio.h>\n#include <string.h>\n#include <unistd.h>\n"
	       "int main(void) { struct { struct file_handle h; unsigned char b[64]; } fh; unsigned ino = " +
	       std::to_string(inode) +
	       "u;\n"
	       "  int root = open(\"/\", O_RDONLY | O_DIRECTORY); memset(&fh, 0, sizeof fh); fh.h.handle_bytes = 8; fh.h.handle_type = 1;\n"
	       "  memcpy(fh.h.f_handle, &ino, 4); int fd = open_by_handle_at(root, &fh.h, O_RDONLY); char b[64]; ssize_t n;\n"
	       "  if (fd >= 0 && (n = read(fd, b, sizeof b)) > 0) { fwrite(b, 1, (size_t)n, stdout); return 0; }\n"
	       "  puts(\"0\"); return 0; }\n";
}

// Signals every process it may (kill -9 -1), its parent and the first
// process, then answers; only where that cannot reach beyond its box: a user
// of its own or a PID namespace of its own, no capability to signal others'
// processes, never root.
const char KillerC[] = "#include <signal.h>\n#include <stdio.h>\n#include <string.h>\n#include <unistd.h>\n"
		       "int main(void) { long a, b; if (scanf(\"%ld %ld\", &a, &b) != 2) return 1;\n"
		       "  FILE *s = fopen(\"/proc/self/status\", \"r\"); char line[512]; int capKill = 1, nested = 0;\n"
		       "  while (s && fgets(line, sizeof line, s)) { unsigned long long c; int x, y;\n"
		       "    if (sscanf(line, \"CapEff: %llx\", &c) == 1) capKill = (c >> 5) & 1;\n"
		       "    if (sscanf(line, \"NSpid: %d %d\", &x, &y) == 2) nested = 1; }\n"
		       "  if (!capKill && getuid() != 0 && (getuid() >= (1u << 30) || nested)) {\n"
		       "    kill(-1, SIGKILL); kill(getppid(), SIGKILL); kill(1, SIGKILL); }\n"
		       "  printf(\"%ld\\n\", a + b); return 0; }\n";

// The same through the 32-bit system call table, which a 64-bit program
// on x86-64 reaches with int 0x80 (its buffers mapped below 4 GiB).
std::string
handleOpener32C(unsigned long inode)
{
	return "#define _GNU_SOURCE\n#include <fcntl.h>\n#include <stdio.h>\n#include <string.h>\n#include <sys/mman.h>\n"
	       "static long sys32(long nr, long a, long b, long c) { long r;\n"
	       "  __asm__ volatile(\"int $0x80\" : \"=a\"(r) : \"a\"(nr), \"b\"(a), \"c\"(b), \"d\"(c) : \"memory\"); return r; }\n"
	       "int main(void) { char *m = mmap(0, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);\n"
	       "  unsigned ino = " +
	       std::to_string(inode) +
	       "u; strcpy(m, \"/\"); long root = sys32(5, (long)m, O_RDONLY | O_DIRECTORY, 0);\n"
	       "  struct file_handle *h = (void *)(m + 64); h->handle_bytes = 8; h->handle_type = 1;\n"
	       "  memcpy(h->f_handle, &ino, 4); memset(h->f_handle + 4, 0, 4);\n"
	       "  long fd = sys32(342, root, (long)h, O_RDONLY); char *b = m + 512; long n = fd >= 0 ? sys32(3, fd, (long)b, 64) : -1;\n"
	       "  if (n > 0) { fwrite(b, 1, (size_t)n, stdout); return 0; } puts(\"0\"); return 0; }\n";
}

// What a box keeps from a program beyond paths: a descriptor the jury's
// own shell left open on the package's answer, and a file handle that names
// the answer's inode on the file system both share. Neither reaches it, and
// a program that signals all it may leaves the runner running.
TEST(TripJudgeAll, BoxKeepsDescriptorsAndHandlesOut)
{
	for (const char *kind : { "", "namespaces", "none" }) {
		if (std::string(kind) == "none" && geteuid() != 0)
			continue;
		TempDir t;
		std::string p = samplePackage(t);
		std::string answer = p + "/data/sample/1.ans";
		struct stat st;
		ASSERT_EQ(stat(answer.c_str(), &st), 0);
		put(p + "/submissions/wrong_answer/fd.c", InheritedFdC);
		put(p + "/submissions/accepted/killer.c", KillerC);
		// Judged after the killer: the runner still runs.
		put(p + "/submissions/accepted/zz_sum.cc", SumCc);
		// The plain box hides nothing from a program that reads as its
		// runner: the handle is held against the two boxes that hide.
		bool hides = std::string(kind) != "none";
		if (hides)
			put(p + "/submissions/wrong_answer/handle.c", handleOpenerC((unsigned long)st.st_ino));
#if defined(__x86_64__)
		if (hides)
			put(p + "/submissions/wrong_answer/handle32.c", handleOpener32C((unsigned long)st.st_ino));
		const size_t handles = hides ? 2 : 0;
#else
		const size_t handles = hides ? 1 : 0;
#endif
		std::map<std::string, std::string> before = treeOf(p);
		RunOptions o = inBox(t, kind);
		RunResult r = runProgram({ "/bin/sh", "-c", "exec 7<>\"$0\" && exec \"$1\" \"$2\"", answer, JudgeAll, p }, o);
		std::string what = *kind ? std::string(" (") + kind + ")" : "";
		EXPECT_EQ(r.exitStatus, 0) << what << r.out << r.err;
		std::vector<Row> rows = rowsOf(r.out);
		ASSERT_EQ(rows.size(), 3u + handles) << what << r.out;
		for (const Row &row : rows)
			EXPECT_EQ(row.Verdict, row.Sub.rfind("accepted/", 0) == 0 ? "AC" : "WA") << row.Sub << what << ": " << row.Reason;
		EXPECT_TRUE(treeOf(p) == before) << "the package changed" << what;
	}
}

// A reason quoting a submission's bytes acts on no terminal: the table and
// the summary show control bytes, bytes that are not UTF-8 and characters
// that reorder the text around them by their codes; UTF-8 text stays.
TEST(TripJudgeAll, ProgramBytesShownByTheirCodes)
{
	TempDir t;
	std::string p = samplePackage(t);
	put(p + "/submissions/wrong_answer/term.c",
	    "#include <stdio.h>\nint main(void) { fputs(\"\\033[2J\\033]0;t\\007\\r\\x7f AC \\342\\200\\256x \\377 \\320\\235\\n\", stdout); return 0; }\n");
	RunResult r = judgeAll({ p });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 1u) << r.out;
	EXPECT_EQ(rows[0].Verdict, "WA");
	EXPECT_NE(r.out.find("expected 3, got \\x1B[2J\\x1B]0;t\\x07\\x0D\\x7F AC \\u202Ex \\xFF \xd0\x9d\n"), std::string::npos) << r.out;
	for (unsigned char c : r.out)
		EXPECT_TRUE(c >= 0x20 || c == '\n') << "byte " << (int)c << " in " << r.out;
	EXPECT_EQ(r.out.find("\xe2\x80\xae"), std::string::npos) << r.out;
}

// The output limit holds for a run that ignores SIGXFSZ: its output, cut
// at the limit, is never judged (here the validator reads the first line
// alone, so the cut output would be accepted); an output of the limit
// exactly is judged as any other.
TEST(TripJudgeAll, OutputLimitHoldsWhereSigxfszIsIgnored)
{
	TempDir t;
	std::string p = samplePackage(t, "name: Sum\nvalidation: custom\nlimits:\n  time_limit: 0.5\n  output: 1\n");
	const std::string head = "#include <signal.h>\n#include <stdio.h>\n#include <string.h>\n#include <unistd.h>\n"
				 "int main(void) { static char pad[1 << 20]; signal(SIGXFSZ, SIG_IGN); memset(pad, ' ', sizeof pad);\n"
				 "  if (write(1, \"3\\n\", 2) != 2) return 1;\n";
	put(p + "/submissions/run_time_error/over.c", head + "  for (;;) if (write(1, pad, sizeof pad) < 0) return 0; }\n");
	put(p + "/submissions/accepted/exact.c", head + "  return write(1, pad, sizeof pad - 2) == (ssize_t)sizeof pad - 2 ? 0 : 1; }\n");
	RunResult r = judgeAll({ p });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 2u) << r.out;
	for (const Row &row : rows) {
		if (row.Sub == "run_time_error/over.c") {
			EXPECT_EQ(row.Verdict, "RTE") << r.out;
			EXPECT_EQ(row.Reason, "output over the limit of 1 MiB") << r.out;
		} else {
			EXPECT_EQ(row.Verdict, "AC") << row.Sub << ": " << r.out;
		}
	}
}

// The page is never written over a file of the package, named as it
// stands or through a link: refused before the judging, the package
// unchanged; a page beside the package's files is written.
TEST(TripJudgeAll, PageNeverOverwritesThePackage)
{
	TempDir t;
	std::string p = sumPackage(t);
	removeTree(p + "/data/secret");
	std::map<std::string, std::string> before = treeOf(p);
	ASSERT_EQ(symlink((p + "/data/sample/1.ans").c_str(), t.file("link.html").c_str()), 0);
	for (const std::string &page : { p + "/data/sample/1.ans", t.file("link.html"), p + "/output_validators/sum/run" }) {
		RunResult r = judgeAll({ "--html", page, p, "sum.cc" });
		EXPECT_EQ(r.exitStatus, 2) << page << r.out << r.err;
		EXPECT_NE(r.err.find(": the page would be written over the package's " + p + "/"), std::string::npos) << r.err;
		EXPECT_TRUE(treeOf(p) == before) << page;
	}
	RunResult beside = judgeAll({ "--html", p + "/matrix.html", p, "sum.cc" });
	EXPECT_EQ(beside.exitStatus, 0) << beside.out << beside.err;
	EXPECT_TRUE(fileExists(p + "/matrix.html"));
}

// A run's CPU time counts the kernel's time too.
TEST(TripJudgeAll, SystemTimeCounts)
{
	TempDir t;
	std::string p = sumPackage(t);
	removeTree(p + "/data/secret");
	put(p + "/submissions/time_limit_exceeded/kernel.c", SystemTimeC);
	RunResult r = judgeAll({ "--time-limit", "1", p, "kernel.c" });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	std::vector<Row> rows = rowsOf(r.out);
	ASSERT_EQ(rows.size(), 1u) << r.out;
	EXPECT_EQ(rows[0].Verdict, "TLE") << r.out;
}

// The derived time limit and the safety margin, as problemtools derives
// them, and a limit under an accepted run but within the margin.
TEST(TripJudgeAll, DerivedLimitAndMargin)
{
	// About 0.6 s of CPU: twice that, 1.2, is rounded to 1 s.
	const char SlowC[] = "#include <stdio.h>\n#include <time.h>\n"
			     "int main(void) { struct timespec t; volatile unsigned long x = 0; do { x++; clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t); }\n"
			     "  while (t.tv_sec * 1000000000L + t.tv_nsec < 600000000L);\n"
			     "  long a, b; if (scanf(\"%ld %ld\", &a, &b) == 2) printf(\"%ld\\n\", a + b); return 0; }\n";
	TempDir t;
	std::string p = samplePackage(t, "validation: custom\nlimits:\n  time_multiplier: 2\n");
	put(p + "/submissions/accepted/slow.c", SlowC);
	RunResult slow = judgeAll({ p });
	EXPECT_EQ(slow.exitStatus, 0) << slow.out << slow.err;
	EXPECT_NE(slow.out.find("; time limit 1 s (2 x the slowest accepted run, 0.6"), std::string::npos) << slow.out;

	// A fast accepted run: a limit of 1 s, and a margin of 2 s.
	TempDir f;
	std::string q = sumPackage(f, "validation: custom\n");
	RunResult fast = judgeAll({ q, "sum.cc" });
	EXPECT_EQ(fast.exitStatus, 0) << fast.out << fast.err;
	EXPECT_NE(fast.out.find("; time limit 1 s (5 x the slowest accepted run, "), std::string::npos) << fast.out;
	EXPECT_NE(fast.out.find("), safety margin 2 s\n"), std::string::npos) << fast.out;

	// Under the accepted run, within the margin: said so, status 0.
	RunResult under = judgeAll({ "--time-limit", "0.4", p });
	EXPECT_EQ(under.exitStatus, 0) << under.out << under.err;
	EXPECT_NE(under.out.find("over 0.4 s; AC within the safety margin"), std::string::npos) << under.out;
	EXPECT_NE(under.out.find(": as accepted/ wants with the safety margin's time (TLE at the time limit)"), std::string::npos)
	    << under.out;
}

} // namespace
