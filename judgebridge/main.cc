// judgebridge: runs an unchanged plainjudge or tripjudge for a contest system
// that calls its checkers another way, and translates the result.
//
// The judge is the one that stands in judgebridge's own directory. It runs
// in a private directory of its own, so that judgings started at once never
// see each other's res.out and no old res.out is ever read as this run's.
// What is the jury's or the host's side (the answer and problem files, a
// diff for plainjudge) is checked before the judge runs: a fault there is a
// judge failure, never a verdict.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "diffstart.h"
#include "judgerun.h"
#include "keeper.h"
#include "outcome.h"
#include "placing.h"
#include "privatedir.h"
#include "progsearch.h"
#include "protocol.h"
#include "reasons.h"
#include "lineends.h"
#include "self.h"

// The build gives the project's version; a build by hand without it says
// so rather than failing.
#ifndef JUDGES_VERSION
#define JUDGES_VERSION "(version not given at build time)"
#endif

static const char usageText[] =
    "Usage: judgebridge [options] package JUDGE input answer feedback_dir [flags...] < output\n"
    "       judgebridge [options] testlib JUDGE [--testset T] [--group G] input output answer [result_file [-appes]]\n"
    "       judgebridge [options] ejudge JUDGE input output answer\n"
    "       judgebridge [options] cms JUDGE input correct_output contestant_output\n"
    "       judgebridge --help | --version\n"
    "JUDGE is plainjudge or tripjudge; options are --text utf8 (or --text=utf8),\n"
    "--team-message, --judge-image and --admin-message.\n";

static const char helpText[] =
    "Runs plainjudge or tripjudge, installed beside judgebridge, for a contest system\n"
    "and reports its verdict the way that system reads a checker's:\n"
    "  package  DOMjudge and Kattis problem packages: exit 42 or 43, judgemessage.txt\n"
    "  testlib  Polygon, Codeforces and kin: exit 0, 1, 2 or 3, message on standard error\n"
    "  ejudge   ejudge: exit 0, 5, 4 or 6, message on standard error\n"
    "  cms      CMS: score on standard output, message on standard error\n"
    "--text utf8 converts the files the judge reads from UTF-8 with LF line ends\n"
    "to code page 866 with CR LF on their way to the judge.\n"
    "A rejection's reason goes to the jury's channel. --team-message also sends a\n"
    "reason safe for teams to the team's channel (practice contests only);\n"
    "--judge-image writes tripjudge's judging as judgeimage.svg (package only);\n"
    "--admin-message adds the reason to CMS's message for administrators (cms only).\n";

namespace {

// A closed standard stream gets /dev/null in its place, so that no file the
// bridge opens lands on it; whether it was closed is kept.
struct Streams {
	bool Closed[3] = {};
};

// What the command line asks for.
struct Invocation {
	bool Utf8 = false;
	Protocol System;	// the contest system's protocol
	std::string JudgeName;
	JudgeKind Judge;
	std::vector<std::string> Words;	// the protocol's, after JUDGE
	Files Paths;			// pointing into Words
	Destination To;
};

// The files converted while the judge reads them (placing.h), -1 where
// none is.
struct Streamed {
	int Output = -1;
	int Answer = -1;
};

// The jury's files, opened before anything runs.
struct JuryFiles {
	int Answer = -1;
	int Problem = -1;	// tripjudge's alone
};

}

static Streams
holdStandardStreams()
{
	Streams s;
	for (int fd = 0; fd < 3; fd++) {
		if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
			continue;
		s.Closed[fd] = true;
		int n = open("/dev/null", O_RDWR);
		if (n >= 0 && n != fd)
			close(n);
	}
	return s;
}

// A judge failure, reported as the protocol reports one.
static int
fail(const Invocation &run, const std::string &why)
{
	return report(run.System, Outcome{ Result::JudgeFailure, why }, run.JudgeName, run.To);
}

// A command line that does not fit past the protocol: the judge failure
// and the usage message. testlib's checkers open standard error with the
// FAIL line, which a system that shows one line shows; the others have the
// usage first.
static int
failWithUsage(const Invocation &run, const std::string &why)
{
	if (run.System != Protocol::Testlib)
		fputs(usageText, stderr);
	int status = fail(run, why);
	if (run.System == Protocol::Testlib)
		fputs(usageText, stderr);
	return status;
}

// --help and --version; false when the command line is neither.
static bool
answersAbout(int argc, char *argv[], int &status)
{
	if (argc == 2 && strcmp(argv[1], "--help") == 0) {
		fputs(usageText, stdout);
		fputs(helpText, stdout);
	} else if (argc == 2 && strcmp(argv[1], "--version") == 0) {
		printf("judgebridge %s\n", JUDGES_VERSION);
	} else {
		return false;
	}
	status = fflush(stdout) == 0 ? 0 : 1;
	return true;
}

// Reads the command line into run; false with the exit status when it
// does not fit. A line without a protocol is a usage error (64); past the
// protocol, a fault is the protocol's judge failure.
// The options before the protocol; false with the exit status (64) when
// one does not fit. i is left at the protocol.
static bool
readOptions(int argc, char *argv[], int &i, Invocation &run, int &status)
{
	for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
		const char *word = argv[i];
		if (strcmp(word, "--text") == 0 || strncmp(word, "--text=", 7) == 0) {
			const char *value = word[6] == '=' ? word + 7 : i + 1 < argc ? argv[++i] : nullptr;
			if (value == nullptr || strcmp(value, "utf8") != 0) {
				fprintf(stderr, "judgebridge: --text takes utf8\n%s", usageText);
				status = 64;
				return false;
			}
			run.Utf8 = true;
		} else if (strcmp(word, "--team-message") == 0) {
			run.To.TeamMessage = true;
		} else if (strcmp(word, "--judge-image") == 0) {
			run.To.JudgeImage = true;
		} else if (strcmp(word, "--admin-message") == 0) {
			run.To.AdminMessage = true;
		} else {
			fprintf(stderr, "judgebridge: unknown option %s\n%s", word, usageText);
			status = 64;
			return false;
		}
	}
	return true;
}

// An option of the bridge's where the protocol's words stand: its name, or
// null.
static const char *
misplacedOption(const Invocation &run)
{
	static const char *const names[] = { "--text", "--team-message", "--judge-image", "--admin-message" };
	std::vector<const std::string *> words = { &run.JudgeName };
	for (const std::string &w : run.Words)
		words.push_back(&w);
	for (const std::string *w : words)
		for (const char *name : names)
			if (w->rfind(name, 0) == 0 && (w->size() == strlen(name) || (*w)[strlen(name)] == '='))
				return name;
	return nullptr;
}

// Reads the command line into run; false with the exit status when it
// does not fit. A line without a protocol is a usage error (64); past the
// protocol, a fault is the protocol's judge failure.
static bool
readCommandLine(int argc, char *argv[], Invocation &run, int &status)
{
	int i = 1;
	if (!readOptions(argc, argv, i, run, status))
		return false;
	if (argc - i < 2) {
		fputs(usageText, stderr);
		status = 64;
		return false;
	}
	if (!protocolNamed(argv[i], run.System)) {
		fprintf(stderr, "judgebridge: unknown protocol \"%s\"\n%s", argv[i], usageText);
		status = 64;
		return false;
	}
	run.JudgeName = argv[i + 1];
	run.Words.assign(argv + i + 2, argv + argc);
	if (const char *option = misplacedOption(run)) {
		status = failWithUsage(run, std::string(option) + " goes before the protocol");
		return false;
	}
	std::string error;
	bool read = readProtocolWords(run.System, run.Words, run.Paths, run.To, error);
	if (run.JudgeName == "plainjudge") {
		run.Judge = JudgeKind::Plain;
	} else if (run.JudgeName == "tripjudge") {
		run.Judge = JudgeKind::Trip;
	} else {
		status = failWithUsage(run, "unknown judge \"" + run.JudgeName + "\"");
		return false;
	}
	if (!read) {
		status = failWithUsage(run, error + " for protocol " + argv[i]);
		return false;
	}
	if (run.To.JudgeImage && run.System != Protocol::Package) {
		status = failWithUsage(run, std::string("--judge-image writes into the feedback directory of protocol package, not ") + argv[i]);
		return false;
	}
	return true;
}

static void
closeJuryFiles(JuryFiles &jury)
{
	if (jury.Answer >= 0)
		close(jury.Answer);
	if (jury.Problem >= 0)
		close(jury.Problem);
	jury = JuryFiles();
}

// The jury's and the host's side, checked before anything runs: a fault
// there is a judge failure, never a verdict.
static bool
checkJuryAndHost(const Invocation &run, JuryFiles &jury, std::string &error)
{
	if ((jury.Answer = openJuryFile(run.Paths.Answer, "the jury's answer", error)) < 0)
		return false;
	if (run.Judge == JudgeKind::Trip && (jury.Problem = openJuryFile(run.Paths.Input, "the problem file", error)) < 0)
		return false;
	if (run.Judge == JudgeKind::Plain && findProgram("diff") == nullptr) {
		error = "plainjudge would find no diff along PATH";
		return false;
	}
	if (run.System == Protocol::Package && run.To.FeedbackDir.empty()) {
		error = "the feedback directory is an empty path";
		return false;
	}
	return true;
}

// The judge's command line: its name, then the answer, the output and
// tripjudge's problem file, each placed in the private directory where the
// judge cannot take its path as it stands. tripjudge keeps at most 79
// bytes of a file's name and splits its command line at blanks;
// plainjudge takes any path.
static bool
placeFiles(const Invocation &run, const Streams &streams, JuryFiles &jury, std::vector<std::string> &judgeWords, bool &stdinToJudge,
    Streamed &streamed, std::string &error)
{
	bool trip = run.Judge == JudgeKind::Trip;
	Placement at{ run.Utf8, trip ? 79u : SIZE_MAX, !trip, !trip, std::string() };
	std::string answerWord, problemWord, outputWord;
	stdinToJudge = false;
	bool ready = placeJuryFile(at, jury.Answer, run.Paths.Answer, "answer", "the jury's answer", answerWord);
	jury.Answer = -1;
	if (jury.Problem >= 0) {
		if (ready)
			ready = placeJuryFile(at, jury.Problem, run.Paths.Input, "problem", "the problem file", problemWord);
		else
			close(jury.Problem);
		jury.Problem = -1;
	}
	if (ready && run.Paths.Output != nullptr) {
		// The judge keeps the bridge's standard input, so that an output
		// named by it (/dev/stdin, /proc/self/fd/0) is the same stream.
		stdinToJudge = true;
		ready = placeOutputFile(at, run.Paths.Output, outputWord);
	} else if (ready) {
		ready = placeStandardInput(at, streams.Closed[0], stdinToJudge, outputWord);
	}
	streamed = { at.StreamFrom, at.StreamAnswerFrom };
	if (!ready) {
		error = at.Error;
		return false;
	}
	judgeWords = { run.JudgeName, answerWord, outputWord };
	if (run.Judge == JudgeKind::Trip)
		judgeWords.push_back(problemWord);
	return true;
}

// What the verdict is given with, made while the judge's files are still
// in the private directory: the reason of a rejection, the picture when
// asked for, the hint for a problem file the judge read as one line.
// A streamed file is converted whole for what reads it again.
static void
explain(const Invocation &run, std::vector<std::string> judgeWords, const Streamed &streamed, Outcome &o)
{
	bool rejected = o.Kind == Result::WrongAnswer || o.Kind == Result::PresentationError;
	auto whole = [&]() {
		return (streamed.Output < 0 || convertStreamedFile(streamed.Output, "output", judgeWords[2])) &&
		    (streamed.Answer < 0 || convertStreamedFile(streamed.Answer, "answer", judgeWords[1]));
	};
	Explained e;
	if (run.Judge == JudgeKind::Trip && (rejected || (run.To.JudgeImage && o.Kind != Result::JudgeFailure)) && whole())
		e = explainTrip(judgeWords, o.Message, rejected, run.To.JudgeImage);
	else if (run.Judge == JudgeKind::Plain && o.Kind == Result::WrongAnswer && whole())
		e = explainPlain(judgeWords);
	o.Reason = e.Jury;
	o.TeamReason = e.Team;
	o.Image = e.Image;
	if (run.Judge == JudgeKind::Trip && o.Kind == Result::JudgeFailure && o.Message.rfind("tripjudge stopped: Runtime error ", 0) == 0 &&
	    !run.Utf8 && hasLfLineEndsOnly(run.Paths.Input))
		o.Message += "; " + lineEndHint("the problem file");
}

int
main(int argc, char *argv[])
{
	// Run under the name diff by plainjudge, the bridge is diff's
	// stand-in and becomes diff.
	if (argc > 0 && isDiffStandIn(argv[0]))
		return runDiffStandIn(argv);
	Streams streams = holdStandardStreams();
	int status;
	if (answersAbout(argc, argv, status))
		return status;
	Invocation run;
	run.To.StdoutClosed = streams.Closed[1];
	if (!readCommandLine(argc, argv, run, status))
		return status;

	std::string error;
	std::string dir = ownDirectory("/proc/self/exe", argc > 0 ? argv[0] : nullptr, error);
	if (dir.empty())
		return fail(run, error);
	std::string program = dir + "/" + run.JudgeName;
	if (access(program.c_str(), X_OK) != 0)
		return fail(run, "cannot run " + run.JudgeName + ": " + program + ": " + strerror(errno));
	JuryFiles jury;
	if (!checkJuryAndHost(run, jury, error)) {
		closeJuryFiles(jury);
		return fail(run, error);
	}

	// The keeper's cleanup, should a signal end it: the judge, what the
	// judge left, then the private directory.
	int ended;
	if (!splitOffKeeper(ended, error, { endJudgeNow, endChildren, removePrivateDirectoryNow })) {
		closeJuryFiles(jury);
		return ended >= 0 ? ended : fail(run, error);
	}
	bool made = run.System == Protocol::Package ? makePrivateDirectoryIn(run.To.FeedbackDir, error) : makePrivateDirectory(error);
	if (!made) {
		closeJuryFiles(jury);
		return fail(run, error);
	}
	std::vector<std::string> judgeWords, env;
	bool stdinToJudge;
	int watchFd = -1, noteFd = -1;
	Streamed streamed;
	Feed feeds[2] = { { -1, StreamedOutputFd, -1 }, { -1, StreamedAnswerFd, -1 } };
	if (!placeFiles(run, streams, jury, judgeWords, stdinToJudge, streamed, error) || !judgeEnvironment(env, error) ||
	    (run.Judge == JudgeKind::Plain && !prepareDiffStandIn(env, watchFd, noteFd, error)) ||
	    (streamed.Output >= 0 && (feeds[0].Feeder = startStreamedOutput(streamed.Output, feeds[0].Fd, error)) < 0) ||
	    (streamed.Answer >= 0 && (feeds[1].Feeder = startStreamedOutput(streamed.Answer, feeds[1].Fd, error)) < 0)) {
		removePrivateDirectory();
		return fail(run, error);
	}
	JudgeRun judged = runJudge(program, judgeWords, env, stdinToJudge, watchFd, feeds);
	Outcome outcome = readOutcome(run.Judge, judged);
	if (run.Judge == JudgeKind::Plain)
		outcome = checkDiffStarted(outcome, readDiffNote(noteFd));
	explain(run, judgeWords, streamed, outcome);
	removePrivateDirectory();
	return report(run.System, outcome, run.JudgeName, run.To);
}
