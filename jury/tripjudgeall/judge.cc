#include "judge.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "files.h"
#include "process.h"

// problemtools' limit for compiling and for a validator's run; what a
// compile may take besides.
static const double CompileSeconds = 60, ValidationSeconds = 60;
// How much of a validator's feedback is kept: the message, the reason's
// line, the picture (a larger one is left out rather than cut).
static const size_t MessageBytes = 64 << 10, ReasonBytes = 300, PictureBytes = 4 << 20;
static const uint64_t CompileMemoryBytes = 4ull << 30, CompileFileBytes = 256ull << 20;
static const uint32_t CompileProcesses = 64, RunProcesses = 64;

static bool
endsWith(const std::string &s, const char *tail)
{
	std::string t = tail;
	// The name must be longer than the tail, so a file called just ".py" is no source.
	return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Copies a file or a folder's files (links followed, as a contest system
// reads what it is given) into dir; the names copied.
static bool
copyInto(const std::string &source, const std::string &dir, std::vector<std::string> &names)
{
	// For a folder, entries are its names; for a lone file, source is cut at its last slash, so
	// "/p/accepted/a.cc" gives the entry "a.cc" in "/p/accepted". The path of a lone file must
	// therefore contain a slash.
	std::vector<std::string> entries;
	std::string from;
	if (isDirectory(source)) {
		entries = namesIn(source);
		from = source;
	} else {
		entries.push_back(source.substr(source.rfind('/') + 1));
		from = source.substr(0, source.rfind('/'));
	}
	for (const std::string &e : entries) {
		std::string path = from + "/" + e;
		if (isDirectory(path)) {
			if (!makeDirectory(dir + "/" + e))
				return false;
			// The names from a subfolder are dropped: its files are copied, so that includes and
			// imports find them, but they are not handed to the compiler.
			std::vector<std::string> inner;
			if (!copyInto(path, dir + "/" + e, inner))
				return false;
			continue;
		}
		std::string bytes;
		if (!readBytes(path, bytes) || !writeBytes(dir + "/" + e, bytes))
			return false;
		// Only bytes were copied, and build and run scripts are started directly, so the execute
		// permission has to be set again.
		if (access(path.c_str(), X_OK) == 0)
			chmod((dir + "/" + e).c_str(), 0755);
		names.push_back(e);
	}
	return true;
}

// The first line of the compiler's messages that says "error", else the
// first line.
static std::string
firstError(const std::string &path)
{
	std::string text;
	readBytes(path, text, 1 << 16);
	size_t at = text.find("error");
	// Goes back from the word to the newline before it: in "a.cc: In function f:\na.cc:3: error:
	// x" the second line is taken. With no newline before it, or no "error" at all, the text is
	// read from its start.
	size_t start = at == std::string::npos ? 0 : text.rfind('\n', at);
	start = (start == std::string::npos || at == std::string::npos) ? 0 : start + 1;
	std::string line = text.substr(start, text.find('\n', start) - start);
	return line.substr(0, 300);
}

// A compile under the limits contest systems set on one.
static RunEnd
compileRun(RunRequest &run)
{
	run.WallSeconds = CompileSeconds;
	run.CpuSeconds = (uint32_t)CompileSeconds;
	run.FileBytes = CompileFileBytes;
	return runCommand(run);
}

static bool
compile(const std::vector<std::string> &command, Built &built, bool boxed)
{
	RunRequest run;
	run.Argv = command;
	run.Cwd = built.Dir;
	run.StdoutPath = built.Dir + "/compile.log";
	run.StderrPath = built.Dir + "/compile.err";
	RunEnd end;
	if (boxed) {
		// A submission's compile is boxed as its run is: it writes only
		// in its own folder, and nothing it starts outlives it.
		run.Confine.On = true;
		run.Confine.Box = built.Dir;
		run.Confine.KeepBox = true;
		run.Confine.Processes = CompileProcesses;
		run.Confine.ReadsAsCaller = true;
		run.MemoryBytes = CompileMemoryBytes;
		run.StdoutPath = built.Dir + "/../compile.log";
		run.StderrPath = built.Dir + "/../compile.err";
	}
	end = compileRun(run);
	if (end.Started && end.Exited && end.ExitStatus == 0)
		return true;
	std::string why = firstError(run.StderrPath);
	if (why.empty())
		why = firstError(run.StdoutPath);
	built.Error = why.empty() ? command[0] + ": " + describeEnd(end, CompileSeconds) : why;
	return false;
}

// The sources of a language among the names, sorted as they came.
static std::vector<std::string>
sourcesOf(const std::vector<std::string> &names, std::initializer_list<const char *> tails)
{
	std::vector<std::string> found;
	for (const std::string &n : names)
		for (const char *t : tails)
			if (endsWith(n, t)) {
				found.push_back(n);
				break;
			}
	return found;
}

// Compiled as problemtools' language table compiles C++ and C, run as it
// runs Python 3 (with python3 where pypy3 is missing).
static void
buildSources(const std::vector<std::string> &names, Built &built, bool boxed)
{
	std::vector<std::string> cpp = sourcesOf(names, { ".cc", ".C", ".cpp", ".cxx", ".c++" });
	std::vector<std::string> c = sourcesOf(names, { ".c" });
	std::vector<std::string> py = sourcesOf(names, { ".py", ".py3" });
	std::string binary = built.Dir + "/program";
	std::vector<std::string> command;
	if (!cpp.empty()) {
		command = { "g++", "-g", "-O2", "-std=gnu++23", "-static", "-o", binary };
		command.insert(command.end(), cpp.begin(), cpp.end());
		command.insert(command.end(), { "-lrt", "-Wl,--whole-archive", "-lpthread", "-Wl,--no-whole-archive" });
	} else if (!c.empty()) {
		command = { "gcc", "-g", "-O2", "-std=gnu17", "-static", "-o", binary };
		command.insert(command.end(), c.begin(), c.end());
		command.push_back("-lm");
	} else if (!py.empty()) {
		std::string python = findTool("pypy3", nullptr);
		if (python.empty())
			python = findTool("python3", nullptr);
		if (python.empty()) {
			built.Error = "no pypy3 or python3 along PATH";
			return;
		}
		built.Command = { python, built.Dir + "/" + py[0] };
		built.Ok = true;
		return;
	} else {
		built.Error = "no C++, C or Python 3 source";
		return;
	}
	if (!compile(command, built, boxed))
		return;
	built.Command = { binary };
	built.Ok = true;
}

Built
buildSubmission(const Submission &sub, const std::string &dir)
{
	Built built;
	built.Dir = dir;
	std::vector<std::string> names;
	if (!makeDirectory(dir) || !copyInto(sub.Path, dir, names)) {
		built.Error = "cannot copy " + sub.Path + " into " + dir;
		return built;
	}
	buildSources(names, built, true);
	return built;
}

Built
buildValidator(const std::string &source, const std::string &dir)
{
	Built built;
	built.Dir = dir;
	std::vector<std::string> names;
	if (!makeDirectory(dir) || !copyInto(source, dir, names)) {
		built.Error = "cannot copy " + source + " into " + dir;
		return built;
	}
	if (isFile(dir + "/build")) {
		if (!compile({ dir + "/build" }, built, false))
			return built;
	}
	if (isFile(dir + "/run")) {
		built.Command = { dir + "/run" };
		built.Ok = true;
		return built;
	}
	if (isFile(dir + "/build")) {
		built.Error = source + ": the build script made no run script";
		return built;
	}
	buildSources(names, built, false);
	return built;
}

// What a rejecting validator left in its feedback directory: its whole
// message, the reason and its picture. A validator that writes the verdict
// on the message's first line and its reason on the second (judgebridge
// does) has the second line as the reason; one that writes a line alone has
// that line.
static void
keepFeedback(const std::string &feedback, RunVerdict &v)
{
	readBytes(feedback + "/judgemessage.txt", v.Message, MessageBytes);
	std::vector<std::string> lines;
	for (size_t from = 0; from < v.Message.size() && lines.size() < 2;) {
		size_t end = std::min(v.Message.find('\n', from), v.Message.size());
		std::string line = v.Message.substr(from, end - from);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		lines.push_back(line);
		from = end + 1;
	}
	if (!lines.empty())
		v.Reason = lines[lines.size() > 1 && !lines[1].empty() ? 1 : 0].substr(0, ReasonBytes);
	std::string image = feedback + "/judgeimage.svg";
	if (!isFile(image) || !readBytes(image, v.Picture, PictureBytes + 1) || v.Picture.size() > PictureBytes)
		v.Picture.clear();
}

// One validator on the output: AC, WA or JE with the reason.
static RunVerdict
validate(const Built &validator, const TestCase &test, const PackageConfig &config, const std::string &output,
    const std::string &scratch, int index)
{
	std::string feedback = scratch + "/feedback" + std::to_string(index);
	removeTree(feedback);
	RunVerdict v;
	if (!makeDirectory(feedback)) {
		v.Verdict = "JE";
		v.Reason = "cannot make " + feedback;
		return v;
	}
	RunRequest run;
	run.Argv = validator.Command;
	run.Argv.insert(run.Argv.end(), { test.Input, test.Answer, feedback + "/" });
	// The flags, split at blanks as problemtools splits them.
	size_t from = 0;
	while ((from = config.ValidatorFlags.find_first_not_of(' ', from)) != std::string::npos) {
		size_t end = config.ValidatorFlags.find(' ', from);
		run.Argv.push_back(config.ValidatorFlags.substr(from, end - from));
		from = end;
	}
	run.StdinPath = output;
	run.StdoutPath = scratch + "/validator.out";
	run.StderrPath = scratch + "/validator.err";
	run.Cwd = validator.Dir;
	run.WallSeconds = ValidationSeconds;
	RunEnd end = runCommand(run);
	std::string message = firstLineOf(feedback + "/judgemessage.txt");
	if (end.Started && end.Exited && (end.ExitStatus == 42 || end.ExitStatus == 43)) {
		v.Verdict = end.ExitStatus == 42 ? "AC" : "WA";
		if (end.ExitStatus == 43)
			keepFeedback(feedback, v);
		return v;
	}
	v.Verdict = "JE";
	v.Reason = "output validator: " + describeEnd(end, ValidationSeconds);
	std::string said = message.empty() ? firstLineOf(run.StderrPath) : message;
	if (!said.empty())
		v.Reason += ": " + said;
	return v;
}

RunVerdict
judgeRun(const Built &sub, const std::vector<Built> &validators, const TestCase &test, const PackageConfig &config,
    const TimeLimits &limits, const std::string &scratch)
{
	RunVerdict v;
	// The input through a private copy whose path tells nothing, in a
	// place the program does not see: the package's file stays the
	// package's, whatever the program does with its descriptor.
	// The files it is given are made anew, never reused: a run may
	// change the mode of what its descriptors name.
	for (const char *name : { "/input", "/team.out", "/team.err" })
		unlink((scratch + name).c_str());
	std::string input;
	if (!readBytes(test.Input, input) || !writeBytes(scratch + "/input", input)) {
		v.Verdict = "JE";
		v.Reason = "cannot copy " + test.Input;
		return v;
	}
	RunRequest run;
	run.Argv = sub.Command;
	run.StdinPath = scratch + "/input";
	run.StdoutPath = scratch + "/team.out";
	run.StderrPath = scratch + "/team.err";
	// Its own empty working directory, its program beside it read-only.
	run.Confine.On = true;
	run.Confine.Box = scratch + "/box";
	run.Confine.Shown = { sub.Dir };
	// As root it reads (never writes) as root reads, so that an
	// interpreter under root's home or a scratch directory under a
	// private TMPDIR is reached; bubblewrap's box keeps the package and
	// this run's files out of its sight.
	run.Confine.ReadsAsCaller = true;
	run.Confine.Processes = RunProcesses;
	// CPU time as problemtools limits it, one second past the margin; the
	// wall clock only ends a run that sleeps or waits.
	run.CpuSeconds = (uint32_t)std::ceil(limits.Margin) + 1;
	run.WallSeconds = 2 * limits.Margin + 1;
	run.MemoryBytes = config.MemoryMb << 20;
	// The output limit as a file size, a byte past it: a run that writes
	// more ends by SIGXFSZ, a run-time error, instead of filling the disk;
	// one that ignores the signal has an output one byte over the limit,
	// the same error (its cut output is never judged).
	const uint64_t outputLimit = config.OutputMb << 20;
	run.FileBytes = outputLimit + 1;
	run.UnlimitedStack = true;
	RunEnd end = runCommand(run);
	// It may have shut the files its descriptors name: the validator
	// reads its output all the same.
	chmod(run.StdoutPath.c_str(), 0600);
	chmod(run.StderrPath.c_str(), 0600);
	v.Seconds = end.CpuSeconds;
	v.Output = run.StdoutPath;
	if (!end.Started || end.Interrupted) {
		v.Verdict = "JE";
		v.Reason = end.Interrupted ? "interrupted" : end.Error;
		return v;
	}
	bool cpuOut = !end.Exited && (end.Signal == SIGXCPU || (end.Signal == SIGKILL && end.CpuSeconds > limits.Margin));
	if (end.WallExpired || cpuOut || end.CpuSeconds > limits.Margin) {
		v.Verdict = "TLE";
		v.Reason = end.WallExpired ? "no end within " + std::to_string((int)run.WallSeconds) + " s of wall-clock time"
					   : "over the CPU time limit";
	} else if (!end.Exited || end.ExitStatus != 0) {
		v.Verdict = "RTE";
		v.Reason = describeEnd(end, run.WallSeconds);
	} else if (struct stat out; stat(run.StdoutPath.c_str(), &out) == 0 && (uint64_t)out.st_size > outputLimit) {
		v.Verdict = "RTE";
		v.Reason = "output over the limit of " + std::to_string(config.OutputMb) + " MiB";
	} else {
		for (size_t i = 0; i < validators.size(); i++) {
			RunVerdict judged = validate(validators[i], test, config, run.StdoutPath, scratch, (int)i);
			v.Verdict = judged.Verdict;
			v.Reason = judged.Reason;
			v.Message = judged.Message;
			v.Picture = judged.Picture;
			if (judged.Verdict != "AC")
				break;
		}
	}
	return v;
}

std::string
verdictWithin(const RunVerdict &run, double seconds)
{
	// A run of exactly the limit still passes. An AC that took 2.4 s is TLE within 2 s and AC
	// within 4 s.
	if (run.Verdict == "JE" || run.Seconds <= seconds)
		return run.Verdict;
	return "TLE";
}
