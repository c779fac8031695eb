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

#include "commandline.h"
#include "diffstart.h"
#include "judgerun.h"
#include "keeper.h"
#include "outcome.h"
#include "placing.h"
#include "program.h"
#include "privatedir.h"
#include "progsearch.h"
#include "protocol.h"
#include "reasons.h"
#include "run.h"
#include "lineends.h"
#include "self.h"

// The build gives the project's version; a build by hand without it says
// so rather than failing.
#ifndef JUDGES_VERSION
#define JUDGES_VERSION "(version not given at build time)"
#endif

static const char usageText[] =
    "Usage: judgebridge [--text FORM] [--team-message] [--judge-image] package JUDGE input answer feedback_dir\n"
    "                   [flags...] < output\n"
    "       judgebridge [--text FORM] [--team-message] testlib JUDGE [--testset T] [--group G]\n"
    "                   input output answer [result_file [-appes]]\n"
    "       judgebridge [--text FORM] [--team-message] ejudge JUDGE input output answer\n"
    "       judgebridge [--text FORM] [--team-message] [--admin-message] cms JUDGE input correct_output\n"
    "                   contestant_output\n"
    "       judgebridge --help | --version\n"
    "JUDGE is plainjudge or tripjudge; FORM is utf8 or cp866 (default cp866).\n";

static const char helpText[] =
    "Runs plainjudge or tripjudge, installed beside judgebridge, for a contest system\n"
    "and reports its verdict the way that system reads a checker's:\n"
    "  package  DOMjudge and Kattis problem packages: exit 42 or 43, judgemessage.txt\n"
    "  testlib  Polygon, Codeforces and kin: exit 0, 1, 2 or 3, message on standard error\n"
    "  ejudge   ejudge: exit 0, 5, 4 or 6, message on standard error\n"
    "  cms      CMS: score on standard output, message on standard error\n"
    "--text utf8 converts the files the judge reads from UTF-8 with LF line ends\n"
    "to code page 866 with CR LF on their way to the judge; --text cp866, the\n"
    "default, hands them over as they are, in the judges' own text.\n"
    "A rejection's reason goes to the jury's channel. --team-message also sends a\n"
    "reason safe for teams to the team's channel (practice contests only);\n"
    "--judge-image writes tripjudge's judging as judgeimage.svg (package only);\n"
    "--admin-message adds the reason to CMS's message for administrators (cms only).\n"
    "Exit status: the protocol's; 64 the command line is wrong (no protocol, or too\n"
    "few words for the one named).\n";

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

static void
printHelp()
{
	fputs(usageText, stdout);
	fputs(helpText, stdout);
}

// The first operand, the protocol, ends the bridge's options: what follows
// is the protocol's, options of its own included.
static const ToolCommand Tool = { "judgebridge", JUDGES_VERSION, usageText, printHelp, true };

// The options before the protocol, and after them the protocol's words.
// Returns the exit status to end with at once: 0 after --help or --version,
// 64 after a refusal.
static std::optional<int>
readOptions(int argc, char *argv[], Invocation &run, std::vector<const char *> &operands)
{
	enum { OptText, OptTeamMessage, OptJudgeImage, OptAdminMessage };
	std::vector<CommandWord> words;
	if (std::optional<int> end = readCommandWords(argc, argv, Tool,
		{ { "text", true }, { "team-message", false }, { "judge-image", false }, { "admin-message", false } }, words))
		return *end == 0 && fflush(stdout) != 0 ? 1 : *end;
	for (const CommandWord &w : words) {
		if (w.Option == Operand) {
			operands.push_back(w.Value);
		} else if (w.Option == OptText) {
			std::optional<TextForm> form = textFormNamed(w.Value);
			if (!form)
				return refuseValue(Tool, "text", w.Value);
			run.Utf8 = *form == TextForm::Utf8;
		} else {
			bool *flag[] = { nullptr, &run.To.TeamMessage, &run.To.JudgeImage, &run.To.AdminMessage };
			*flag[w.Option] = true;
		}
	}
	return std::nullopt;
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
// does not fit. A line that names no protocol, or too few words for the one
// it names, is a usage error (64); past that, a fault is the protocol's
// judge failure.
static bool
readCommandLine(int argc, char *argv[], Invocation &run, int &status)
{
	std::vector<const char *> operands;
	if (std::optional<int> end = readOptions(argc, argv, run, operands)) {
		status = *end;
		return false;
	}
	if (operands.empty()) {
		status = refuseCommand(Tool, "no protocol");
		return false;
	}
	const char *protocol = operands[0];
	if (!protocolNamed(protocol, run.System)) {
		status = refuseCommand(Tool, std::string("unknown protocol \"") + protocol + "\"");
		return false;
	}
	if (operands.size() > 1)
		run.JudgeName = operands[1];
	if (operands.size() > 2)
		run.Words.assign(operands.begin() + 2, operands.end());
	if (const char *option = misplacedOption(run)) {
		status = failWithUsage(run, std::string(option) + " goes before the protocol");
		return false;
	}
	if (operands.size() < 2 || tooFewWords(run.System, run.Words)) {
		status = refuseCommand(Tool, std::string("too few arguments for protocol ") + protocol);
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
		status = failWithUsage(run, error + " for protocol " + protocol);
		return false;
	}
	if (run.To.JudgeImage && run.System != Protocol::Package) {
		status = failWithUsage(run, std::string("--judge-image writes into the feedback directory of protocol package, not ") + protocol);
		return false;
	}
	if (run.To.AdminMessage && run.System != Protocol::Cms) {
		status = failWithUsage(run, std::string("--admin-message writes CMS's message for administrators, of protocol cms, not ") + protocol);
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
	// Run as tripjudge by a CMS task's checker that holds the judge (this
	// program's file with its trailer), the bridge is tripjudge: the
	// judge's own run, as tripjudge's main makes it.
	if (runsAsHeldJudge("/proc/self/exe", argc, argv)) {
		takeCommandLine(argc, argv);
		runTripJudge();
	}
	Streams streams = holdStandardStreams();
	// A CMS task's checker: this program with a trailer, holding tripjudge or
	// carrying its file.
	std::vector<char *> asChecker;
	std::string error;
	if (carriesJudge("/proc/self/exe", argc, argv, asChecker, error)) {
		argc = (int)asChecker.size() - 1;
		argv = asChecker.data();
	} else if (!error.empty()) {
		fprintf(stderr, "judgebridge: %s\n", error.c_str());
		return 1;
	}
	int status;
	Invocation run;
	run.To.StdoutClosed = streams.Closed[1];
	if (!readCommandLine(argc, argv, run, status))
		return status;

	std::string program = carriedJudge();
	if (program.empty()) {
		std::string dir = ownDirectory("/proc/self/exe", argc > 0 ? argv[0] : nullptr, error);
		if (dir.empty())
			return fail(run, error);
		program = dir + "/" + run.JudgeName;
	}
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
