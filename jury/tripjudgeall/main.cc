// tripjudgeall: judges every submission of a problem package (or those
// named) on every test case, as a contest system would: compiled as
// problemtools compiles them, run under the package's time limit, each
// output judged by the package's own output validator. It prints a table
// of submission, test case, verdict, time and reason, a summary per
// submission, and says whether each submission's verdicts agree with the
// folder it stands in.

#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "cmdline.h"
#include "commandline.h"
#include "exits.h"
#include "files.h"
#include "judge.h"
#include "matrixpage.h"
#include "package.h"
#include "picture.h"
#include "process.h"
#include "progress.h"
#include "sandbox.h"

static const char Usage[] = "Usage: tripjudgeall [--time-limit S] [--html FILE] PACKAGE [SUBMISSION...]\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Judges every submission of the problem package PACKAGE, or the SUBMISSIONs\n"
	      "named (FOLDER/NAME, NAME, or a path), on every test case under data/, as a\n"
	      "contest system would, and prints one row per submission and test case with\n"
	      "the verdict (AC, WA, TLE, RTE, JE; CE when it does not compile), the CPU time\n"
	      "and the validator's reason, then a summary per submission.\n"
	      "  --time-limit S  the time limit in seconds (default: problem.yaml's\n"
	      "                  limits: time_limit, else .timelimit, else problemtools'\n"
	      "                  rule: the slowest accepted run times time_multiplier)\n"
	      "  --html FILE     also writes the submissions x test cases matrix to FILE,\n"
	      "                  a page of its own: verdicts in colour, CPU times, and\n"
	      "                  each rejection's reason and picture\n"
	      "  --help, --version\n"
	      "Exit status: 0 every submission agrees with its folder, 1 one does not,\n"
	      "2 the package cannot be judged, 64 usage.\n",
	    stdout);
}

static int
cannotRun(const std::string &message)
{
	fprintf(stderr, "tripjudgeall: %s\n", message.c_str());
	return EXIT_CANNOT_RUN;
}

namespace {

// A submission with what became of it. Runs stays empty when Program did not build; otherwise
// Runs[i] belongs to Tests[i] of the Setup.
struct Judged {
	Submission Sub;
	Built Program;
	std::vector<RunVerdict> Runs;	// one per test case, in order
};

struct Setup {
	std::string Package;
	PackageConfig Config;
	std::vector<TestCase> Tests;
	std::vector<Built> Validators;
	TimeLimits Limits;
	std::string LimitFrom;
	std::string Scratch;
	std::string Html;	// the page to write, if any
	std::string Explain;	// tripexplain, for the pictures of the page
	ProgressLine Progress{ "tripjudgeall" };
	size_t Done = 0, Total = 0;	// runs, for the progress line
};

} // namespace

static const ToolCommand Tool = { "tripjudgeall", JUDGES_VERSION, Usage, printHelp };

// Reads the command line; -1 when the run goes on, else the exit status.
static int
parseCommandLine(int argc, char *argv[], double &timeLimit, std::string &html, std::vector<char *> &operands)
{
	std::vector<CommandWord> words;
	if (std::optional<int> end = readCommandWords(argc, argv, Tool, { { "time-limit", true }, { "html", true } }, words))
		return *end;
	for (const CommandWord &w : words) {
		if (w.Option == Operand)
			operands.push_back(const_cast<char *>(w.Value));
		else if (w.Option == 1)
			html = w.Value;
		else if (!parseSeconds(w.Value, timeLimit))
			return refuseValue(Tool, "time-limit", w.Value);
	}
	if (operands.empty())
		return refuseCommand(Tool, "no package");
	return -1;
}

static std::string
realPath(const std::string &path)
{
	char real[PATH_MAX];
	// A path that cannot be resolved is still made absolute, so callers get a path in either case
	// and check for themselves that it exists.
	return realpath(path.c_str(), real) != nullptr ? std::string(real) : absolute(path);
}

// The submissions named: FOLDER/NAME, or NAME with or without its
// extension, among the package's; else a path (one of the package's, or any
// other, whose folder is then the one it stands in). A name comes first, so
// that a file of that name in the current directory does not hide it.
static bool
selectSubmissions(const std::vector<Submission> &all, char **names, int count, std::vector<Submission> &chosen)
{
	for (int i = 0; i < count; i++) {
		std::string name = names[i];
		bool found = false;
		for (const Submission &s : all) {
			// The stem ends at the first dot: "greedy.v2.cc" is found as "greedy", not as
			// "greedy.v2".
			std::string stem = s.Name.substr(0, s.Name.find('.'));
			// The search goes on after a match, so a name that stands in two folders chooses both
			// submissions.
			if (name == s.label() || name == s.Name || name == stem) {
				chosen.push_back(s);
				found = true;
			}
		}
		if (found)
			continue;
		if (isFile(name) || isDirectory(name)) {
			std::string real = realPath(name);
			// Both sides are resolved, so a relative path or a symbolic link still finds the
			// package's own submission, with the folder it has there.
			for (const Submission &s : all)
				if (realPath(s.Path) == real) {
					chosen.push_back(s);
					found = true;
				}
			if (!found) {
				// "/tmp/wrong_answer/x.cc" becomes the submission x.cc of the folder wrong_answer,
				// and is then held to that folder's verdict.
				std::string dir = real.substr(0, real.rfind('/'));
				chosen.push_back({ dir.substr(dir.rfind('/') + 1), real.substr(real.rfind('/') + 1), real });
			}
			continue;
		}
		fprintf(stderr, "tripjudgeall: no submission %s in the package\n", name.c_str());
		return false;
	}
	return true;
}

// On a terminal: the runs done of all, the time so far, and what runs now.
static void
showProgress(Setup &setup, const Submission &sub, const TestCase *test)
{
	std::string now = test == nullptr ? "compiling " + sub.label() : sub.label() + " on " + test->Name;
	setup.Progress.show(setup.Done, setup.Total, "runs", now);
}

static void
clearProgress(Setup &setup)
{
	setup.Progress.clear();
}

// For the page: the picture of a rejection the validator drew none of,
// while the run's output is still there.
static void
drawRejection(const Setup &setup, const TestCase &test, RunVerdict &run)
{
	if (setup.Html.empty() || run.Verdict != "WA" || !run.Picture.empty())
		return;
	if (setup.Explain.empty())
		run.NoPicture = "no tripexplain beside tripjudgeall or along PATH";
	else
		run.Picture = explainedPicture(setup.Explain, test, run.Output, setup.Scratch, &run.NoPicture);
}

static Judged
judgeSubmission(Setup &setup, const Submission &sub, size_t number)
{
	Judged j;
	j.Sub = sub;
	showProgress(setup, sub, nullptr);
	j.Program = buildSubmission(sub, setup.Scratch + "/submission" + std::to_string(number));
	if (!j.Program.Ok) {
		setup.Done += setup.Tests.size();
		return j;
	}
	for (const TestCase &t : setup.Tests) {
		showProgress(setup, sub, &t);
		j.Runs.push_back(judgeRun(j.Program, setup.Validators, t, setup.Config, setup.Limits, setup.Scratch));
		drawRejection(setup, t, j.Runs.back());
		setup.Done++;
		if (interrupted())
			break;
	}
	return j;
}

// problemtools' time limit from the accepted submissions' slowest run: so
// many times it, rounded, at least 1 s; the margin the safety factor
// further, at least a second more.
static void
deriveLimits(Setup &setup, const std::vector<Judged> &accepted)
{
	double slowest = 0;
	bool ran = false;
	for (const Judged &j : accepted)
		for (const RunVerdict &r : j.Runs) {
			slowest = std::max(slowest, r.Seconds);
			ran = true;
		}
	// Reached when no accepted submission exists or none compiled. Limits then keeps the defaults
	// of TimeLimits, 300 s for both.
	if (!ran) {
		// problemtools keeps its own bound then.
		setup.LimitFrom = "no accepted run to derive it from: problemtools' bound";
		return;
	}
	double exact = slowest * setup.Config.TimeMultiplier;
	// With a slowest run of 0.88 s, a multiplier of 5 and a safety margin of 2, exact is 4.4 and
	// the limit 4 s. The margin starts from exact and not from the rounded limit: 8.8 gives 9 s,
	// not 8. For a slowest run of 0.05 s the lower bounds decide: 1 s and 2 s.
	double limit = std::max(1.0, std::floor(0.5 + exact));
	setup.Limits.Limit = limit;
	setup.Limits.Margin = std::max(limit + 1, std::floor(0.5 + exact * setup.Config.SafetyMargin));
	char from[128];
	snprintf(from, sizeof from, "%g x the slowest accepted run, %.3f s", setup.Config.TimeMultiplier, slowest);
	setup.LimitFrom = from;
}

// The first verdict that is not AC, in the order of the test cases, decides
// (problemtools stops there); "" for no runs.
static std::string
resultOf(const Judged &j, double limit, size_t *at)
{
	// *at is set only when a run's verdict other than AC is returned, so for "CE", "AC" and "" it
	// keeps the caller's value.
	if (!j.Program.Ok)
		return "CE";
	for (size_t i = 0; i < j.Runs.size(); i++) {
		std::string v = verdictWithin(j.Runs[i], limit);
		if (v != "AC") {
			*at = i;
			return v;
		}
	}
	return j.Runs.empty() ? std::string() : "AC";
}

// One row of the table, without blanks at its end.
static void
printRow(size_t subWidth, const std::string &sub, size_t testWidth, const std::string &test, const std::string &verdict,
    const std::string &time, const std::string &reason)
{
	char row[1024];
	snprintf(row, sizeof row, "%-*s  %-*s  %-7s %7s  %s", (int)subWidth, sub.c_str(), (int)testWidth, test.c_str(),
	    verdict.c_str(), time.c_str(), reason.c_str());
	// The reason may quote the program's bytes.
	std::string line = shownText(row);
	line.erase(line.find_last_not_of(' ') + 1);
	printf("%s\n", line.c_str());
}

// The reason of a run at the time limit: none for AC, the validator's or
// how the run ended, or that it took too long for what it was.
static std::string
reasonWithin(const Setup &setup, const RunVerdict &r)
{
	std::string v = verdictWithin(r, setup.Limits.Limit);
	if (v == "TLE" && r.Verdict != "TLE") {
		char limit[64];
		snprintf(limit, sizeof limit, "over %g s; %s within the safety margin", setup.Limits.Limit, r.Verdict.c_str());
		return limit;
	}
	return v == "AC" ? std::string() : r.Reason;
}

static void
printRows(const Setup &setup, const Judged &j, size_t subWidth, size_t testWidth)
{
	if (!j.Program.Ok) {
		printRow(subWidth, j.Sub.label(), testWidth, "", "CE", "", j.Program.Error);
		return;
	}
	for (size_t i = 0; i < j.Runs.size(); i++) {
		const RunVerdict &r = j.Runs[i];
		std::string v = verdictWithin(r, setup.Limits.Limit);
		std::string reason = reasonWithin(setup, r);
		char time[32];
		snprintf(time, sizeof time, "%.2fs", r.Seconds);
		printRow(subWidth, j.Sub.label(), testWidth, setup.Tests[i].Name, v, time, reason);
	}
	fflush(stdout);
}

// The summary of a submission after its result: the tally, the slowest run,
// where it first failed, and whether it agrees with its folder.
static std::string
summaryWords(const Setup &setup, const Judged &j, std::string &result, bool &disagrees)
{
	size_t at = 0, atMargin = 0;
	result = resultOf(j, setup.Limits.Limit, &at);
	std::string high = resultOf(j, setup.Limits.Margin, &atMargin);
	std::map<std::string, int> counts;
	double slowest = 0;
	for (const RunVerdict &r : j.Runs) {
		counts[verdictWithin(r, setup.Limits.Limit)]++;
		slowest = std::max(slowest, r.Seconds);
	}
	std::string tally;
	for (const char *v : { "AC", "WA", "TLE", "RTE", "JE" })
		if (counts[v] > 0)
			tally += (tally.empty() ? "" : ", ") + std::to_string(counts[v]) + " " + v;
	std::string words;
	char most[64];
	if (j.Program.Ok) {
		snprintf(most, sizeof most, ", at most %.2f s", slowest);
		words += " " + tally + most;
		if (result != "AC" && !result.empty())
			words += ", first on " + setup.Tests[at].Name;
	}
	std::string expected = expectedVerdict(j.Sub.Folder);
	const std::string &folder = j.Sub.Folder;
	disagrees = false;
	if (expected.empty())
		words += ": not checked (" + folder + "/ names no verdict of a pass-fail problem)";
	else if (result == expected)
		words += ": as " + folder + "/ wants";
	else if (high == expected)
		words += ": as " + folder + "/ wants with the safety margin's time (" + result + " at the time limit)";
	else {
		words += ": DISAGREES: " + folder + "/ wants " + expected;
		disagrees = true;
	}
	return words;
}

// The summary line of a submission; whether it disagrees with its folder.
static bool
printSummary(const Setup &setup, const Judged &j, size_t subWidth)
{
	std::string result;
	bool disagrees = false;
	std::string words = summaryWords(setup, j, result, disagrees);
	printf("%-*s  %-4s%s\n", (int)subWidth, j.Sub.label().c_str(), result.c_str(), shownText(words).c_str());
	return disagrees;
}

// The page of --html: the matrix of what was judged.
static bool
writePage(const Setup &setup, const std::vector<Judged> &judged)
{
	MatrixPage page;
	page.Package = setup.Package;
	for (const TestCase &t : setup.Tests)
		page.Tests.push_back(t.Name);
	page.Limit = setup.Limits.Limit;
	page.Margin = setup.Limits.Margin;
	page.LimitFrom = setup.LimitFrom;
	page.Version = JUDGES_VERSION;
	for (const Judged &j : judged) {
		MatrixRow row;
		row.Submission = j.Sub.label();
		row.Compiled = j.Program.Ok;
		row.CompileError = j.Program.Error;
		std::string words = summaryWords(setup, j, row.Result, row.Disagrees);
		row.Summary = words.compare(0, 1, " ") == 0 ? words.substr(1) : words.substr(2);
		for (const RunVerdict &r : j.Runs) {
			MatrixCell c;
			c.Verdict = verdictWithin(r, setup.Limits.Limit);
			c.Margin = c.Verdict != r.Verdict ? r.Verdict : std::string();
			c.Seconds = r.Seconds;
			c.Reason = reasonWithin(setup, r);
			c.Message = r.Message;
			c.Picture = r.Picture;
			c.NoPicture = r.NoPicture;
			row.Cells.push_back(c);
		}
		page.Rows.push_back(row);
	}
	if (writeBytes(setup.Html, matrixPage(page)))
		return true;
	fprintf(stderr, "tripjudgeall: %s: cannot write the page: %s\n", setup.Html.c_str(), strerror(errno));
	return false;
}

static int
judgeAll(Setup &setup, std::vector<Submission> chosen, const std::vector<Submission> &all)
{
	std::vector<Judged> judged;
	size_t subWidth = 10, testWidth = 4;
	for (const Submission &s : chosen)
		subWidth = std::max(subWidth, s.label().size());
	for (const TestCase &t : setup.Tests)
		testWidth = std::max(testWidth, t.Name.size());
	// Without a fixed limit, the accepted submissions set it, as
	// problemtools has them: they run first, also when not named.
	std::vector<Submission> first, then;
	if (setup.Config.TimeLimit == 0)
		for (const Submission &s : all)
			if (s.Folder == "accepted")
				first.push_back(s);
	for (const Submission &s : chosen) {
		bool runFirst = false;
		for (const Submission &f : first)
			runFirst |= f.Path == s.Path;
		if (!runFirst)
			then.push_back(s);
	}
	setup.Total = setup.Tests.size() * (first.size() + then.size());
	size_t number = 0;
	std::vector<Judged> accepted;
	for (const Submission &s : first)
		accepted.push_back(judgeSubmission(setup, s, number++));
	if (setup.Config.TimeLimit == 0)
		deriveLimits(setup, accepted);
	for (const Submission &s : chosen) {
		bool done = false;
		for (const Judged &a : accepted)
			if (a.Sub.Path == s.Path && !done) {
				judged.push_back(a);
				done = true;
			}
		if (!done && !interrupted())
			judged.push_back(judgeSubmission(setup, s, number++));
	}
	clearProgress(setup);
	if (interrupted())
		return cannotRun("interrupted");
	printf("%s: %zu test cases; time limit %g s (%s), safety margin %g s\n", setup.Package.c_str(), setup.Tests.size(),
	    setup.Limits.Limit, setup.LimitFrom.c_str(), setup.Limits.Margin);
	printRow(subWidth, "submission", testWidth, "test", "verdict", "time", "reason");
	for (const Judged &j : judged)
		printRows(setup, j, subWidth, testWidth);
	printf("\nSummary:\n");
	bool disagree = false, judgeError = false;
	for (const Judged &j : judged) {
		disagree |= printSummary(setup, j, subWidth);
		for (const RunVerdict &r : j.Runs)
			judgeError |= r.Verdict == "JE";
	}
	fflush(stdout);
	if (!setup.Html.empty() && !writePage(setup, judged))
		return EXIT_CANNOT_RUN;
	if (judgeError)
		return cannotRun("the output validator failed (JE): the verdicts are incomplete");
	return disagree ? EXIT_DISAGREE : EXIT_AGREE;
}

// The package's own output validators, built in the scratch directory.
static bool
buildValidators(Setup &setup)
{
	// Only the first six letters are compared, so "custom interactive" passes here and is refused
	// by the next test. A package with an output_validator directory passes whatever its
	// validation says.
	if (setup.Config.Validation.compare(0, 6, "custom") != 0 && !isDirectory(setup.Package + "/output_validator")) {
		fprintf(stderr, "tripjudgeall: %s: validation: %s: only the package's own output validator is run\n",
		    setup.Package.c_str(), setup.Config.Validation.c_str());
		return false;
	}
	if (setup.Config.Validation.find("interactive") != std::string::npos) {
		fprintf(stderr, "tripjudgeall: %s: an interactive problem cannot be judged here\n", setup.Package.c_str());
		return false;
	}
	std::vector<std::string> sources = findValidators(setup.Package);
	if (sources.empty()) {
		fprintf(stderr, "tripjudgeall: %s: no output validator\n", setup.Package.c_str());
		return false;
	}
	// The order of the sources is the order in which judgeRun asks the validators. One that does
	// not build stops everything, since verdicts from the others alone could accept too much.
	for (size_t i = 0; i < sources.size(); i++) {
		Built v = buildValidator(sources[i], setup.Scratch + "/validator" + std::to_string(i));
		if (!v.Ok) {
			fprintf(stderr, "tripjudgeall: %s does not build: %s\n", sources[i].c_str(), v.Error.c_str());
			return false;
		}
		setup.Validators.push_back(v);
	}
	return true;
}

static int
run(Setup &setup, double timeLimit, char **names, int count)
{
	std::string error;
	if (!readConfig(setup.Package, setup.Config, error))
		return cannotRun(error);
	if (timeLimit > 0) {
		setup.Config.TimeLimit = timeLimit;
		setup.Config.TimeLimitFrom = "--time-limit";
	}
	if (setup.Config.TimeLimit > 0) {
		setup.Limits.Limit = setup.Config.TimeLimit;
		setup.Limits.Margin = setup.Config.TimeLimit * setup.Config.SafetyMargin;
		setup.LimitFrom = setup.Config.TimeLimitFrom;
	}
	setup.Tests = findTestCases(setup.Package);
	if (setup.Tests.empty())
		return cannotRun(setup.Package + ": no test case (data/.../NAME.in with NAME.ans)");
	std::vector<std::string> leftOut;
	std::vector<Submission> all = findSubmissions(setup.Package, leftOut), chosen;
	// As problemtools passes them over: said, so that a submission the
	// jury meant to run is not missed in silence.
	for (const std::string &name : leftOut)
		fprintf(stderr, "tripjudgeall: submissions/%s is not judged: a submission's name is letters, digits, '_', '.' and '-', "
				"beginning and ending with a letter or digit\n",
		    shownText(name).c_str());
	if (count == 0)
		chosen = all;
	else if (!selectSubmissions(all, names, count, chosen))
		return EXIT_CANNOT_RUN;
	if (chosen.empty())
		return cannotRun(setup.Package + ": no submission");
	if (!buildValidators(setup))
		return EXIT_CANNOT_RUN;
	return judgeAll(setup, chosen, all);
}

// The file of the package (any depth, links followed to their files) that
// the page would be written over; empty when none. The page is often kept in
// the package's folder, beside its files, but never in place of one.
static std::string
packageFileAt(const std::string &dir, const struct stat &page, int depth = 0)
{
	if (depth > 16)
		return std::string();
	for (const std::string &name : namesIn(dir)) {
		std::string path = dir + "/" + name;
		struct stat st, link;
		if (stat(path.c_str(), &st) != 0)
			continue;
		if (st.st_dev == page.st_dev && st.st_ino == page.st_ino)
			return path;
		if (S_ISDIR(st.st_mode) && lstat(path.c_str(), &link) == 0 && S_ISDIR(link.st_mode)) {
			std::string found = packageFileAt(path, page, depth + 1);
			if (!found.empty())
				return found;
		}
	}
	return std::string();
}

int
main(int argc, char *argv[])
{
	if (isBoxKeeper(argc, argv))
		runBoxKeeper(argc, argv);
	double timeLimit = 0;
	Setup setup;
	std::vector<char *> operands;
	int status = parseCommandLine(argc, argv, timeLimit, setup.Html, operands);
	if (status >= 0)
		return status;
	if (!setup.Html.empty()) {
		struct stat page;
		std::string over;
		if (stat(setup.Html.c_str(), &page) == 0 && isDirectory(operands[0]) &&
		    !(over = packageFileAt(realPath(operands[0]), page)).empty())
			return cannotRun(setup.Html + ": the page would be written over the package's " + over);
		// Refused before the judging rather than after it.
		int fd = open(setup.Html.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
		if (fd < 0)
			return cannotRun(setup.Html + ": cannot write the page: " + strerror(errno));
		close(fd);
		setup.Explain = findTool("tripexplain", argc > 0 ? argv[0] : nullptr);
	}
	setup.Package = realPath(operands[0]);
	if (!isDirectory(setup.Package))
		return cannotRun(std::string(operands[0]) + ": no such package directory");
	std::string error;
	setup.Scratch = makeScratch("tripjudgeall", error);
	if (setup.Scratch.empty())
		return cannotRun(error);
	// The submissions see neither the package nor this run's files; a
	// user of their own (as root) still passes through to their folders.
	hideFromPrograms(setup.Scratch);
	hideFromPrograms(setup.Package);
	if (boxUser() >= 0)
		chmod(setup.Scratch.c_str(), 0711);
	announceBox("tripjudgeall");
	catchInterrupts();
	status = run(setup, timeLimit, operands.data() + 1, (int)operands.size() - 1);
	removeTree(setup.Scratch);
	return status;
}
