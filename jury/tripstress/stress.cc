#include "stress.h"

#include <cstdint>

#include "files.h"
#include "process.h"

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
	RunEnd end = runCommand(run);
	if (!end.Started || end.Interrupted || !end.Exited || end.ExitStatus != 0) {
		std::string why = firstLineOf(run.StderrPath);
		error = genCommand(options, setup.Utf8) + ": " + (why.empty() ? describeEnd(end, 60) : why);
		if (refused != nullptr)
			*refused = (end.Exited && end.ExitStatus == 64) || why.find("bad value") != std::string::npos;
		return false;
	}
	if (!readBytes(run.StdoutPath, test)) {
		error = "cannot read " + run.StdoutPath;
		return false;
	}
	return true;
}

// tripsolve's answer to the test in the scratch directory.
static bool
solveTest(const StressSetup &setup, Trial &trial)
{
	RunRequest run;
	run.Argv = { setup.Tools.Solve };
	if (setup.Utf8) {
		run.Argv.push_back("--text");
		run.Argv.push_back("utf8");
	}
	run.Argv.push_back(setup.Scratch + "/test.in");
	run.StdoutPath = setup.Scratch + "/test.ans";
	run.StderrPath = setup.Scratch + "/solve.err";
	run.WallSeconds = 60;
	RunEnd end = runCommand(run);
	if (end.Started && end.Exited && end.ExitStatus == 0 && readBytes(run.StdoutPath, trial.Answer))
		return true;
	std::string why = firstLineOf(run.StderrPath);
	trial.Reason = "tripsolve failed on the test: " + (why.empty() ? describeEnd(end, 60) : why);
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
	if (!writeBytes(setup.Scratch + "/jury.in", trial.Test))
		return "(cannot write the test for tripsolve)\n";
	RunRequest run;
	run.Argv = { setup.Tools.Solve, "--itinerary" };
	if (setup.Utf8) {
		run.Argv.push_back("--text");
		run.Argv.push_back("utf8");
	}
	run.Argv.push_back(setup.Scratch + "/jury.in");
	run.StdoutPath = setup.Scratch + "/jury.out";
	run.StderrPath = setup.Scratch + "/jury.err";
	run.WallSeconds = 60;
	RunEnd end = runCommand(run);
	std::string itinerary;
	if (end.Started && end.Exited && end.ExitStatus == 0 && readBytes(run.StdoutPath, itinerary))
		return itinerary;
	std::string why = firstLineOf(run.StderrPath);
	return "(tripsolve --itinerary failed: " + (why.empty() ? describeEnd(end, 60) : why) + ")\n";
}

// The candidate's run on the test, its output kept in the scratch directory.
static bool
runCandidate(const StressSetup &setup, Trial &trial)
{
	RunRequest run;
	run.Argv = setup.Candidate;
	run.StdinPath = setup.Scratch + "/test.in";
	run.StdoutPath = setup.Scratch + "/test.out";
	run.StderrPath = setup.Scratch + "/candidate.err";
	run.WallSeconds = setup.TimeLimit;
	// An output of a test is a few hundred bytes; one that never stops
	// must not fill the disk before the time limit ends it.
	run.FileBytes = 16 << 20;
	RunEnd end = runCommand(run);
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
	if (end.WallExpired) {
		trial.O = Outcome::TimedOut;
		trial.Reason = describeEnd(end, setup.TimeLimit);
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
	RunEnd end = runCommand(run);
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
	if (!writeBytes(setup.Scratch + "/test.in", test)) {
		trial.Reason = "cannot write " + setup.Scratch + "/test.in";
		return trial;
	}
	if (!solveTest(setup, trial))
		return trial;
	if (runCandidate(setup, trial))
		judgeOutput(setup, trial);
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
	RunEnd end = runCommand(run);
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
	return trial.Reason;
}
