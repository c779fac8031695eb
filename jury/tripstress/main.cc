// tripstress: runs a candidate solution of the trip problem on tripgen's
// tests, seed after seed, judges each output with tripjudge against
// tripsolve's answer and stops at the first failure with the seed, the
// test, the output and the reason, shrunk where it can. It starts the
// installed tools as processes, found beside itself, then along PATH.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cmdline.h"
#include "commandline.h"
#include "exits.h"
#include "files.h"
#include "process.h"
#include "progress.h"
#include "sandbox.h"
#include "shrink.h"
#include "stress.h"

static const char Usage[] =
    "Usage: tripstress [--seed N] [--count N] [--text utf8|cp866 (default utf8)]\n"
    "                  [--time-limit S] [--keep DIR] [tripgen options] -- COMMAND [ARG...]\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Runs COMMAND, a candidate solution reading a test on standard input and\n"
	      "writing its output, on tripgen's tests of the seeds N, N+1, ...; judges each\n"
	      "output with tripjudge against tripsolve's answer, and stops at the first\n"
	      "failure with the seed, the test, the output and tripexplain's reason, the\n"
	      "test shrunk where it can be.\n"
	      "  --seed N           the first seed (default 1)\n"
	      "  --count N          how many tests (default 100)\n"
	      "  --text utf8|cp866  the tests' text: UTF-8 with LF (default) or code page 866\n"
	      "                     with CR LF, as tripjudge reads\n"
	      "  --time-limit S     seconds the candidate may take on a test (default 2)\n"
	      "  --keep DIR         write the failing test's files into DIR\n"
	      "  --cities N, --density P, --few-days P, --price LO-HI, --day-cost LO-HI,\n"
	      "  --work-days LO-HI, --names SCRIPT\n"
	      "                     passed to tripgen (without --cities, a seed S has\n"
	      "                     1 + S mod 10 cities)\n"
	      "  --help, --version\n"
	      "Exit status: 0 all passed, 1 a failure, 2 the check cannot run, 64 usage.\n",
	    stdout);
}

namespace {

// What the command line says about the series of tests; what a single trial needs goes into
// StressSetup instead. Gen holds just the options given by the user, and optionsForSeed adds the
// seed and, unless CitiesGiven, the number of cities.
struct StressRun {
	uint64_t Seed = 1, Count = 100;
	std::string Keep;
	GenOptions Gen;		// the options the jury gave tripgen
	bool CitiesGiven = false;
};

} // namespace

static const ToolCommand Tool = { "tripstress", JUDGES_VERSION, Usage, printHelp, true };

// tripstress's own options, then the tripgen options it passes on, each
// with a value.
enum { OptSeed, OptCount, OptText, OptTimeLimit, OptKeep, FirstGenOption };
static const std::vector<OptionRule> Options = { { "seed", true }, { "count", true }, { "text", true },
	{ "time-limit", true }, { "keep", true }, { "cities", true }, { "density", true }, { "few-days", true },
	{ "price", true }, { "day-cost", true }, { "work-days", true }, { "names", true } };

// Reads the command line; -1 when the run goes on, else the exit status.
// The first operand ends the options: the candidate's own options after
// its name are never ours.
static int
parseCommandLine(int argc, char *argv[], StressRun &run, StressSetup &setup)
{
	std::vector<CommandWord> words;
	if (std::optional<int> end = readCommandWords(argc, argv, Tool, Options, words))
		return *end;
	for (const CommandWord &w : words) {
		const char *name = w.Option == Operand ? nullptr : Options[(size_t)w.Option].Name;
		bool fits = true;
		switch (w.Option) {
		case Operand:
			setup.Candidate.push_back(w.Value);
			break;
		case OptSeed:
			fits = parseCount(w.Value, 0, UINT64_MAX, run.Seed);
			break;
		case OptCount:
			fits = parseCount(w.Value, 1, UINT64_MAX, run.Count);
			break;
		case OptText: {
			std::optional<TextForm> form = textFormNamed(w.Value);
			fits = form.has_value();
			setup.Utf8 = form == TextForm::Utf8;
			break;
		}
		case OptTimeLimit:
			fits = parseSeconds(w.Value, setup.TimeLimit);
			break;
		case OptKeep:
			run.Keep = w.Value;
			break;
		default:
			setGenOption(run.Gen, std::string("--") + name, w.Value);
			run.CitiesGiven |= strcmp(name, "cities") == 0;
		}
		if (!fits)
			return refuseValue(Tool, name, w.Value);
	}
	if (setup.Candidate.empty())
		return refuseCommand(Tool, "no candidate command (it follows --)");
	// The candidate runs in an empty directory of its own: a program named
	// by a path (./greedy) is the one the jury means from here.
	if (setup.Candidate[0].find('/') != std::string::npos)
		setup.Candidate[0] = absolute(setup.Candidate[0]);
	return -1;
}

// The tools beside tripstress, else along PATH.
static bool
findTools(const char *argv0, StressTools &tools)
{
	// Each name is paired with the field that receives its path, so a further tool needs one more
	// entry here. The search stops at the first tool not found, before any test has run.
	struct Need {
		const char *Name;
		std::string *Path;
	} needs[] = { { "tripgen", &tools.Gen }, { "tripsolve", &tools.Solve }, { "judgebridge", &tools.Bridge },
		{ "tripexplain", &tools.Explain } };
	for (const Need &n : needs) {
		*n.Path = findTool(n.Name, argv0);
		if (n.Path->empty()) {
			fprintf(stderr, "tripstress: no %s beside tripstress or along PATH\n", n.Name);
			return false;
		}
	}
	return true;
}

// tripgen's options for the test of one seed.
static GenOptions
optionsForSeed(const StressRun &run, uint64_t seed)
{
	// The options depend on the seed and the command line alone, so starting again at a failing
	// seed gives tripgen the same arguments. Without --cities, seed 23 gets 1 + 23 mod 10 = 4
	// cities.
	GenOptions gen;
	gen.emplace_back("--seed", std::to_string(seed));
	if (!run.CitiesGiven)
		gen.emplace_back("--cities", std::to_string(1 + seed % 10));
	// The user's options go in last and through setGenOption, so that each name stands in the list
	// once.
	for (const auto &o : run.Gen)
		setGenOption(gen, o.first, o.second);
	return gen;
}

// At most so many lines and bytes of a file are shown; --keep has it all.
static void
showText(const char *title, const std::string &text)
{
	printf("%s:\n", title);
	size_t shown = 0, lines = 0;
	while (shown < text.size() && lines < 40 && shown < 4096) {
		size_t end = text.find('\n', shown);
		shown = end == std::string::npos ? text.size() : end + 1;
		lines++;
	}
	// The candidate's bytes, shown so that none of them acts on the terminal.
	fputs(shownText(text.substr(0, shown)).c_str(), stdout);
	if (shown > 0 && text[shown - 1] != '\n')
		fputs("\n(no line end)\n", stdout);
	if (shown < text.size())
		printf("... (%zu bytes in all)\n", text.size());
	if (text.empty())
		fputs("(empty)\n", stdout);
}

static void
showTrial(const StressSetup &setup, const Trial &t)
{
	showText("The test", t.Test);
	printf("The jury's cost: %s", t.Answer.c_str());
	showText("The candidate's output", t.Output);
	if (claimAboveJury(t))
		showText("The jury's itinerary (tripsolve --itinerary)", juryItinerary(setup, t));
	printf("Verdict: %s\n", shownText(outcomeText(t)).c_str());
	std::string why = explainTrial(setup, t);
	if (!why.empty())
		printf("%s\n", why.c_str());
}

static size_t
countLines(const std::string &text)
{
	size_t n = 0;
	for (char c : text)
		n += c == '\n';
	return n;
}

// A kept file is written as a file of its own name: a link planted under
// that name (in a shared folder, by another user) is refused, never followed
// to the file it names, which would be overwritten.
static bool
keepFile(const std::string &path, const std::string &bytes)
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	bool ok = true;
	for (size_t at = 0; ok && at < bytes.size();) {
		ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
		if (n < 0 && errno == EINTR)
			continue;
		ok = n > 0;
		at += ok ? (size_t)n : 0;
	}
	return close(fd) == 0 && ok;
}

static bool
keepFiles(const std::string &dir, const char *stem, const Trial &t)
{
	std::string base = dir + "/" + stem;
	return keepFile(base + ".in", t.Test) && keepFile(base + ".ans", t.Answer) && keepFile(base + ".out", t.Output);
}

static int
reportFailure(const StressRun &run, const StressSetup &setup, uint64_t number, const GenOptions &gen, const Trial &t,
    ProgressLine &progress)
{
	printf("tripstress: test %llu of %llu, seed %s: %s\n", (unsigned long long)number, (unsigned long long)run.Count,
	    genOption(gen, "--seed", "").c_str(), shownText(outcomeText(t)).c_str());
	printf("Made by: %s\n", genCommand(gen, setup.Utf8).c_str());
	showTrial(setup, t);
	fflush(stdout);
	progress.show(number - 1, run.Count, "passed", "shrinking the test of seed " + genOption(gen, "--seed", ""));
	Shrunk s = shrinkFailure(setup, gen, t);
	progress.clear();
	if (interrupted())
		return EXIT_CANNOT_RUN;
	if (s.Smaller) {
		size_t cities = (size_t)atoi(s.T.Test.c_str());
		size_t flights = countLines(s.T.Test) - 1 - cities;
		printf("\nShrunk to %zu %s and %zu flight %s: %s", cities, cities == 1 ? "city" : "cities", flights,
		    flights == 1 ? "line" : "lines", genCommand(s.Gen, setup.Utf8).c_str());
		if (s.DroppedLines > 0)
			printf(", then %d flight %s dropped", s.DroppedLines, s.DroppedLines == 1 ? "line" : "lines");
		printf("\n");
		showTrial(setup, s.T);
	} else {
		printf("\nNo smaller test fails so.\n");
	}
	if (!run.Keep.empty()) {
		bool kept = makeDirectory(run.Keep) && keepFiles(run.Keep, "test", t) && (!s.Smaller || keepFiles(run.Keep, "shrunk", s.T));
		if (!kept) {
			fprintf(stderr, "tripstress: cannot write the files into %s\n", run.Keep.c_str());
			return EXIT_CANNOT_RUN;
		}
		printf("Kept in %s: test.in, test.ans, test.out%s\n", run.Keep.c_str(),
		    s.Smaller ? ", shrunk.in, shrunk.ans, shrunk.out" : "");
	}
	return EXIT_FAILED;
}

static int
stress(const StressRun &run, const StressSetup &setup)
{
	// On a terminal: the tests passed of all, the time so far, the seed.
	ProgressLine progress("tripstress");
	for (uint64_t i = 0; i < run.Count; i++) {
		progress.show(i, run.Count, "passed", "seed " + std::to_string(run.Seed + i));
		GenOptions gen = optionsForSeed(run, run.Seed + i);
		std::string test, error;
		bool refused = false;
		if (!generateTest(setup, gen, test, error, &refused)) {
			progress.clear();
			// What tripgen refuses on its command line is the jury's
			// command line.
			if (refused)
				return refuseCommand(Tool, error);
			fprintf(stderr, "tripstress: %s\n", error.c_str());
			return EXIT_CANNOT_RUN;
		}
		Trial t = runTrial(setup, test);
		if (t.O == Outcome::Passed)
			continue;
		progress.clear();
		if (t.O == Outcome::ToolFailed) {
			fprintf(stderr, "tripstress: seed %llu: %s\n", (unsigned long long)(run.Seed + i), shownText(t.Reason).c_str());
			return EXIT_CANNOT_RUN;
		}
		return reportFailure(run, setup, i + 1, gen, t, progress);
	}
	progress.clear();
	printf("tripstress: %llu tests passed (seeds %llu to %llu)\n", (unsigned long long)run.Count,
	    (unsigned long long)run.Seed, (unsigned long long)(run.Seed + run.Count - 1));
	return EXIT_PASSED;
}

int
main(int argc, char *argv[])
{
	if (isBoxKeeper(argc, argv))
		runBoxKeeper(argc, argv);
	StressRun run;
	StressSetup setup;
	int status = parseCommandLine(argc, argv, run, setup);
	if (status >= 0)
		return status;
	if (!findTools(argc > 0 ? argv[0] : nullptr, setup.Tools))
		return EXIT_CANNOT_RUN;
	std::string error;
	setup.Scratch = makeScratch("tripstress", error);
	if (setup.Scratch.empty()) {
		fprintf(stderr, "tripstress: %s\n", error.c_str());
		return EXIT_CANNOT_RUN;
	}
	hideFromPrograms(setup.Scratch);
	if (boxUser() >= 0)
		chmod(setup.Scratch.c_str(), 0711);
	announceBox("tripstress");
	catchInterrupts();
	status = stress(run, setup);
	removeTree(setup.Scratch);
	if (interrupted()) {
		fputs("tripstress: interrupted\n", stderr);
		return EXIT_CANNOT_RUN;
	}
	return status;
}
