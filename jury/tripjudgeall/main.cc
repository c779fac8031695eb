// tripjudgeall: judges every submission of a problem package (or those
// named) on every test case, as a contest system would: compiled as
// problemtools compiles them, run under the package's time limit, each
// output judged by the package's own output validator. It prints a table
// of submission, test case, verdict, time and reason, a summary per
// submission, and says whether each submission's verdicts agree with the
// folder it stands in.

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "cmdline.h"
#include "exits.h"
#include "files.h"
#include "judge.h"
#include "package.h"
#include "process.h"
#include "sandbox.h"

static const char Usage[] = "Usage: tripjudgeall [--time-limit S] PACKAGE [SUBMISSION...]\n";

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
	      "  --help, --version\n"
	      "Exit status: 0 every submission agrees with its folder, 1 one does not,\n"
	      "2 the package cannot be judged, 64 usage.\n",
	    stdout);
}

static int
usageError(const std::string &message)
{
	fprintf(stderr, "tripjudgeall: %s\n%s", message.c_str(), Usage);
	return EXIT_USAGE;
}

static int
cannotRun(const std::string &message)
{
	fprintf(stderr, "tripjudgeall: %s\n", message.c_str());
	return EXIT_CANNOT_RUN;
}

namespace {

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
	bool Terminal = false;
	size_t Done = 0, Total = 0;	// runs, for the counter
};

} // namespace

static int
parseCommandLine(int argc, char *argv[], double &timeLimit)
{
	static const option options[] = {
		{ "time-limit", required_argument, nullptr, 't' },
		{ "help", no_argument, nullptr, 'h' },
		{ "version", no_argument, nullptr, 'v' },
		{ nullptr, 0, nullptr, 0 },
	};
	opterr = 0;
	int c;
	while ((c = getopt_long(argc, argv, ":", options, nullptr)) != -1) {
		switch (c) {
		case 't':
			if (!parseSeconds(optarg, timeLimit))
				return usageError(std::string("bad value for --time-limit: ") + optarg);
			break;
		case 'h':
			printHelp();
			return EXIT_AGREE;
		case 'v':
			printf("tripjudgeall %s\n", JUDGES_VERSION);
			return EXIT_AGREE;
		default:
			return usageError(optionFault(c, argc, argv, optind, optopt));
		}
	}
	if (optind >= argc)
		return usageError("no package");
	return -1;
}

static std::string
realPath(const std::string &path)
{
	char real[PATH_MAX];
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
			std::string stem = s.Name.substr(0, s.Name.find('.'));
			if (name == s.label() || name == s.Name || name == stem) {
				chosen.push_back(s);
				found = true;
			}
		}
		if (found)
			continue;
		if (isFile(name) || isDirectory(name)) {
			std::string real = realPath(name);
			for (const Submission &s : all)
				if (realPath(s.Path) == real) {
					chosen.push_back(s);
					found = true;
				}
			if (!found) {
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

static void
showProgress(Setup &setup, const Submission &sub, const TestCase *test)
{
	if (!setup.Terminal)
		return;
	if (test == nullptr)
		fprintf(stderr, "\rtripjudgeall: compiling %s\033[K", sub.label().c_str());
	else
		fprintf(stderr, "\rtripjudgeall: %zu of %zu runs: %s on %s\033[K", setup.Done, setup.Total, sub.label().c_str(),
		    test->Name.c_str());
	fflush(stderr);
}

static void
clearProgress(const Setup &setup)
{
	if (setup.Terminal) {
		fputs("\r\033[K", stderr);
		fflush(stderr);
	}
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
	if (!ran) {
		// problemtools keeps its own bound then.
		setup.LimitFrom = "no accepted run to derive it from: problemtools' bound";
		return;
	}
	double exact = slowest * setup.Config.TimeMultiplier;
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
	std::string line = row;
	line.erase(line.find_last_not_of(' ') + 1);
	printf("%s\n", line.c_str());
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
		std::string reason = v == "AC" ? std::string() : r.Reason;
		char limit[64], time[32];
		if (v == "TLE" && r.Verdict != "TLE") {
			snprintf(limit, sizeof limit, "over %g s; %s within the safety margin", setup.Limits.Limit, r.Verdict.c_str());
			reason = limit;
		}
		snprintf(time, sizeof time, "%.2fs", r.Seconds);
		printRow(subWidth, j.Sub.label(), testWidth, setup.Tests[i].Name, v, time, reason);
	}
	fflush(stdout);
}

// The summary line of a submission; whether it disagrees with its folder.
static bool
printSummary(const Setup &setup, const Judged &j, size_t subWidth)
{
	size_t at = 0, atMargin = 0;
	std::string result = resultOf(j, setup.Limits.Limit, &at);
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
	printf("%-*s  %-4s", (int)subWidth, j.Sub.label().c_str(), result.c_str());
	if (j.Program.Ok) {
		printf(" %s, at most %.2f s", tally.c_str(), slowest);
		if (result != "AC" && !result.empty())
			printf(", first on %s", setup.Tests[at].Name.c_str());
	}
	std::string expected = expectedVerdict(j.Sub.Folder);
	bool disagrees = false;
	if (expected.empty())
		printf(": not checked (%s/ names no verdict of a pass-fail problem)\n", j.Sub.Folder.c_str());
	else if (result == expected)
		printf(": as %s/ wants\n", j.Sub.Folder.c_str());
	else if (high == expected)
		printf(": as %s/ wants with the safety margin's time (%s at the time limit)\n", j.Sub.Folder.c_str(), result.c_str());
	else {
		printf(": DISAGREES: %s/ wants %s\n", j.Sub.Folder.c_str(), expected.c_str());
		disagrees = true;
	}
	return disagrees;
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
	if (judgeError)
		return cannotRun("the output validator failed (JE): the verdicts are incomplete");
	return disagree ? EXIT_DISAGREE : EXIT_AGREE;
}

// The package's own output validators, built in the scratch directory.
static bool
buildValidators(Setup &setup)
{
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
	std::vector<Submission> all = findSubmissions(setup.Package), chosen;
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

int
main(int argc, char *argv[])
{
	if (isBoxKeeper(argc, argv))
		runBoxKeeper(argc, argv);
	double timeLimit = 0;
	int status = parseCommandLine(argc, argv, timeLimit);
	if (status >= 0)
		return status;
	Setup setup;
	setup.Package = realPath(argv[optind]);
	if (!isDirectory(setup.Package))
		return cannotRun(std::string(argv[optind]) + ": no such package directory");
	std::string error;
	setup.Scratch = makeScratch("tripjudgeall", error);
	if (setup.Scratch.empty())
		return cannotRun(error);
	setup.Terminal = isatty(2) == 1;
	// The submissions see neither the package nor this run's files; a
	// user of their own (as root) still passes through to their folders.
	hideFromPrograms(setup.Scratch);
	hideFromPrograms(setup.Package);
	if (boxUser() >= 0)
		chmod(setup.Scratch.c_str(), 0711);
	announceBox("tripjudgeall");
	catchInterrupts();
	status = run(setup, timeLimit, argv + optind + 1, argc - optind - 1);
	removeTree(setup.Scratch);
	return status;
}
