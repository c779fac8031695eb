#include "stress.h"

#include <cstdint>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "files.h"
#include "process.h"

// A scratch file written anew: removed first, so that the file system
// makes a new one instead of cutting the old (ext4 writes a cut file's
// blocks out at close, which costs more than the whole run of a tool).
static bool
writeFresh(const std::string &path, const std::string &bytes)
{
	unlink(path.c_str());
	return writeBytes(path, bytes);
}

// A run's output files in the scratch directory, removed before it starts
// for the same reason; only those (never /dev/null).
static RunEnd
runFresh(const StressSetup &setup, const RunRequest &run)
{
	std::vector<const std::string *> ours;
	for (const std::string *path : { &run.StdoutPath, &run.StderrPath })
		if (path->compare(0, setup.Scratch.size() + 1, setup.Scratch + "/") == 0) {
			unlink(path->c_str());
			ours.push_back(path);
		}
	RunEnd end = runCommand(run);
	// A run may have shut the files its descriptors name; they are read
	// as it wrote them all the same.
	for (const std::string *path : ours)
		chmod(path->c_str(), 0600);
	return end;
}

// A run of a program on a stress test is boxed as a contestant's run is:
// its own empty directory, the scratch directory out of sight, a process
// limit, nothing it starts left behind. The jury's command may stand in
// root's own places, so as root it still reads what root reads.
static void
confine(const StressSetup &setup, RunRequest &run)
{
	run.Confine.On = true;
	run.Confine.Box = setup.Scratch + "/box";
	run.Confine.ReadsAsCaller = true;
}

// A name already present keeps its place and gets the new value, so names set through here do not
// repeat.
void
setGenOption(GenOptions &options, const std::string &name, const std::string &value)
{
	for (auto &o : options)
		if (o.first == name) {
			o.second = value;
			return;
		}
	options.emplace_back(name, value);
}

std::string
genOption(const GenOptions &options, const std::string &name, const std::string &fallback)
{
	for (const auto &o : options)
		if (o.first == name)
			return o.second;
	return fallback;
}

// The command as text for the reader. It must follow the arguments that generateTest builds, or
// the printed line would make another test.
std::string
genCommand(const GenOptions &options, bool utf8)
{
	std::string command = "tripgen";
	for (const auto &o : options)
		command += " " + o.first + " " + o.second;
	if (utf8)
		command += " --text utf8";
	return command;
}

bool
generateTest(const StressSetup &setup, const GenOptions &options, std::string &test, std::string &error, bool *refused)
{
	RunRequest run;
	run.Argv = { setup.Tools.Gen };
	for (const auto &o : options) {
		run.Argv.push_back(o.first);
		run.Argv.push_back(o.second);
	}
	if (setup.Utf8) {
		run.Argv.push_back("--text");
		run.Argv.push_back("utf8");
	}
	run.StdoutPath = setup.Scratch + "/gen.in";
	run.StderrPath = setup.Scratch + "/gen.err";
	run.WallSeconds = 60;
	confine(setup, run);
	RunEnd end = runFresh(setup, run);
	if (!end.Started || end.Interrupted || !end.Exited || end.ExitStatus != 0) {
		std::string why = firstLineOf(run.StderrPath);
		error = genCommand(options, setup.Utf8) + ": " + (why.empty() ? describeEnd(end, 60) : why);
		// tripgen's usage status says it refused its command line.
		if (refused != nullptr)
			*refused = end.Started && end.Exited && end.ExitStatus == 64;
		return false;
	}
	if (!readBytes(run.StdoutPath, test)) {
		error = "cannot read " + run.StdoutPath;
		return false;
	}
	return true;
}

// tripsolve on the test, boxed as every run on a stress test is, with the
// test on standard input from a copy of its own: its answer (with
// --itinerary, the jury's itinerary after it) in out, or false and why it
// failed. NAME keeps each use's scratch files apart; the answer is kept in
// the file ANSWER of the scratch directory.
static bool
runSolver(const StressSetup &setup, const std::string &test, bool itinerary, const std::string &name,
    const std::string &answer, std::string &out, std::string &why)
{
	RunRequest run;
	run.Argv = { setup.Tools.Solve };
	if (itinerary)
		run.Argv.push_back("--itinerary");
	if (setup.Utf8) {
		run.Argv.push_back("--text");
		run.Argv.push_back("utf8");
	}
	run.Argv.push_back("-");
	run.StdinPath = setup.Scratch + "/" + name + ".in";
	run.StdoutPath = setup.Scratch + "/" + answer;
	run.StderrPath = setup.Scratch + "/" + name + ".err";
	run.WallSeconds = 60;
	confine(setup, run);
	if (!writeFresh(run.StdinPath, test)) {
		why = "cannot write " + run.StdinPath;
		return false;
	}
	RunEnd end = runFresh(setup, run);
	if (end.Started && end.Exited && end.ExitStatus == 0 && readBytes(run.StdoutPath, out))
		return true;
	why = firstLineOf(run.StderrPath);
	if (why.empty())
		why = describeEnd(end, 60);
	return false;
}

// tripsolve's answer to the test, as the judge is given it.
static bool
solveTest(const StressSetup &setup, Trial &trial)
{
	std::string why;
	if (runSolver(setup, trial.Test, false, "solve", "test.ans", trial.Answer, why))
		return true;
	trial.Reason = "tripsolve failed on the test: " + why;
	return false;
}

// The first token of a text as a whole number, after blanks and line
// ends; false for anything else (a sign, no digit, more than nine digits).
static bool
leadingNumber(const std::string &text, int64_t &value)
{
	size_t at = text.find_first_not_of(" \t\r\n");
	if (at == std::string::npos)
		return false;
	size_t end = text.find_first_not_of("0123456789", at);
	end = end == std::string::npos ? text.size() : end;
	if (end == at || end - at > 9 || (end < text.size() && text.find_first_of(" \t\r\n", end) != end))
		return false;
	value = std::stoll(text.substr(at, end - at));
	return true;
}

bool
claimAboveJury(const Trial &trial)
{
	int64_t claimed = 0, jury = 0;
	return trial.O == Outcome::Rejected && leadingNumber(trial.Output, claimed) && leadingNumber(trial.Answer, jury) &&
	    claimed > jury;
}

std::string
juryItinerary(const StressSetup &setup, const Trial &trial)
{
	std::string itinerary, why;
	if (runSolver(setup, trial.Test, true, "jury", "jury.out", itinerary, why))
		return itinerary;
	return "(tripsolve --itinerary failed: " + why + ")\n";
}

// The candidate's run on the test, its output kept in the scratch directory.
static bool
runCandidate(const StressSetup &setup, Trial &trial)
{
	RunRequest run;
	run.Argv = setup.Candidate;
	// A copy of the test of its own: what it does to it through its
	// descriptor never reaches the test that is judged.
	run.StdinPath = setup.Scratch + "/candidate.in";
	run.StdoutPath = setup.Scratch + "/test.out";
	run.StderrPath = setup.Scratch + "/candidate.err";
	run.WallSeconds = setup.TimeLimit;
	// CPU time counts as contest systems count it, system time too; the
	// wall clock ends a run that sleeps or is stopped.
	run.CpuSeconds = (uint32_t)setup.TimeLimit + 1;
	// An output of a test is a few hundred bytes; one that never stops
	// must not fill the disk before the time limit ends it. A byte past
	// the limit tells a candidate that ignored SIGXFSZ and wrote on.
	const size_t outputLimit = 16 << 20;
	run.FileBytes = outputLimit + 1;
	confine(setup, run);
	if (!writeFresh(run.StdinPath, trial.Test)) {
		trial.O = Outcome::ToolFailed;
		trial.Reason = "cannot write " + run.StdinPath;
		return false;
	}
	RunEnd end = runFresh(setup, run);
	readBytes(run.StdoutPath, trial.Output);
	if (end.Interrupted) {
		trial.O = Outcome::ToolFailed;
		trial.Reason = "interrupted";
		return false;
	}
	if (!end.Started) {
		trial.O = Outcome::ToolFailed;
		trial.Reason = "cannot run the candidate: " + end.Error;
		return false;
	}
	if (end.WallExpired || (!end.Exited && (end.Signal == SIGXCPU || end.CpuSeconds > setup.TimeLimit))) {
		trial.O = Outcome::TimedOut;
		RunEnd wall = end;
		wall.WallExpired = true;
		trial.Reason = describeEnd(wall, setup.TimeLimit);
		return false;
	}
	if (!end.Exited || end.ExitStatus != 0) {
		trial.O = Outcome::Crashed;
		trial.Reason = describeEnd(end, setup.TimeLimit);
		std::string said = firstLineOf(run.StderrPath);
		if (!said.empty())
			trial.Reason += "; its standard error: " + said;
		return false;
	}
	if (trial.Output.size() > outputLimit) {
		trial.O = Outcome::Crashed;
		trial.Reason = "output over the limit of 16 MiB";
		return false;
	}
	if (trial.Output.empty()) {
		trial.O = Outcome::NoOutput;
		trial.Reason = "it wrote nothing";
		return false;
	}
	return true;
}

// The output judged by tripjudge through judgebridge's package protocol,
// which converts a UTF-8 test for the judge.
static void
judgeOutput(const StressSetup &setup, Trial &trial)
{
	std::string feedback = setup.Scratch + "/feedback";
	removeTree(feedback);
	RunRequest run;
	run.Argv = { setup.Tools.Bridge };
	if (setup.Utf8) {
		run.Argv.push_back("--text");
		run.Argv.push_back("utf8");
	}
	run.Argv.insert(run.Argv.end(), { "package", "tripjudge", setup.Scratch + "/test.in", setup.Scratch + "/test.ans", feedback });
	run.StdinPath = setup.Scratch + "/test.out";
	run.StderrPath = setup.Scratch + "/judge.err";
	run.WallSeconds = 60;
	if (!makeDirectory(feedback)) {
		trial.O = Outcome::ToolFailed;
		trial.Reason = "cannot make " + feedback;
		return;
	}
	RunEnd end = runFresh(setup, run);
	std::string message = firstLineOf(feedback + "/judgemessage.txt");
	if (end.Started && end.Exited && (end.ExitStatus == 42 || end.ExitStatus == 43)) {
		trial.O = end.ExitStatus == 42 ? Outcome::Passed : Outcome::Rejected;
		trial.Reason = message;
		return;
	}
	trial.O = Outcome::ToolFailed;
	std::string why = message.empty() ? firstLineOf(run.StderrPath) : message;
	trial.Reason = "the judge failed: " + (why.empty() ? describeEnd(end, 60) : why);
}

Trial
runTrial(const StressSetup &setup, const std::string &test)
{
	Trial trial;
	trial.Test = test;
	if (!writeFresh(setup.Scratch + "/test.in", test)) {
		trial.Reason = "cannot write " + setup.Scratch + "/test.in";
		return trial;
	}
	// The candidate runs before the jury's answer exists: there is none
	// to find, even where the box cannot hide this run's files.
	unlink((setup.Scratch + "/test.ans").c_str());
	if (!runCandidate(setup, trial)) {
		// A crash, a hang or no output is a failure whatever the
		// answer; the answer is shown beside it where there is one.
		if (trial.O != Outcome::ToolFailed) {
			Trial answered = trial;
			if (solveTest(setup, answered))
				trial.Answer = answered.Answer;
			else
				trial.Answer = "none: tripsolve finds no itinerary\n";
		}
		return trial;
	}
	if (solveTest(setup, trial))
		judgeOutput(setup, trial);
	else
		trial.O = Outcome::ToolFailed;
	return trial;
}

std::string
explainTrial(const StressSetup &setup, const Trial &trial)
{
	if (trial.O != Outcome::Rejected)
		return std::string();
	std::string dir = setup.Scratch;
	if (!writeBytes(dir + "/explain.in", trial.Test) || !writeBytes(dir + "/explain.ans", trial.Answer) ||
	    !writeBytes(dir + "/explain.out", trial.Output))
		return "(cannot write the files for tripexplain)";
	RunRequest run;
	run.Argv = { setup.Tools.Explain };
	if (setup.Utf8) {
		run.Argv.push_back("--text");
		run.Argv.push_back("utf8");
	}
	run.Argv.insert(run.Argv.end(), { dir + "/explain.ans", dir + "/explain.out", dir + "/explain.in" });
	run.StdoutPath = dir + "/explain.txt";
	run.WallSeconds = 60;
	RunEnd end = runFresh(setup, run);
	std::string report;
	if (!end.Started || !readBytes(run.StdoutPath, report))
		return "(tripexplain did not run: " + describeEnd(end, 60) + ")";
	// The reason is the last line that starts so.
	size_t why = report.rfind("\nWhy: ");
	if (why == std::string::npos)
		return "(tripexplain gave no reason)";
	std::string line = report.substr(why + 1);
	return line.substr(0, line.find('\n'));
}

std::string
outcomeText(const Trial &trial)
{
	switch (trial.O) {
	case Outcome::Passed:
		return "accepted";
	case Outcome::Rejected:
		return "rejected: " + trial.Reason;
	case Outcome::Crashed:
		return "crashed: " + trial.Reason;
	case Outcome::TimedOut:
		return "timed out: " + trial.Reason;
	case Outcome::NoOutput:
		return "no output: " + trial.Reason;
	case Outcome::ToolFailed:
		break;
	}
	// A tool's failure has no heading of its own, as its reason already names what failed.
	return trial.Reason;
}
