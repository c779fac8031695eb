// Starting the judge in the private directory and waiting for it and for
// everything it started.
#ifndef JUDGEBRIDGE_JUDGERUN_H
#define JUDGEBRIDGE_JUDGERUN_H

#include <string>
#include <sys/types.h>
#include <vector>

struct JudgeRun {
	int ExitStatus = -1;		// -1 when a signal ended it
	int Signal = 0;
	bool HasVerdictFile = false;
	std::string VerdictFile;	// res.out as the judge left it
	std::string Screen;		// what it wrote to standard output
	std::string Notes;		// what it (or diff) wrote to standard error
	std::string Error;		// why it could not be run; empty when it ran
};

// The bridge's environment for the judge, with each relative element of
// PATH (an empty one names the current directory) made absolute: the judge
// runs in the private directory, and plainjudge must find the very diff
// that was checked for from the caller's directory. False and a reason
// when the current directory cannot be told.
bool judgeEnvironment(std::vector<std::string> &env, std::string &error);

// Runs the judge in the private directory with the given words and
// environment and waits for it and everything it started. With
// stdinToJudge the judge's standard input is the bridge's, else /dev/null.
// judgeKeeps, unless -1, is a descriptor the judge inherits and the bridge
// closes once the judge runs. Each feed with a descriptor is the read end of
// a pipe the judge gets as its descriptor As, written by the child Feeder:
// once the judge has ended the feeder is ended too, and a feeder that could
// not read its source (its status 2) makes the run a judge failure, as the
// judge may have read a cut file.
struct Feed {
	int Fd = -1;
	int As = -1;
	pid_t Feeder = -1;
};
JudgeRun runJudge(const std::string &program, const std::vector<std::string> &words, const std::vector<std::string> &environment, bool stdinToJudge,
    int judgeKeeps, const Feed (&feeds)[2]);

// From a signal handler: ends the judge's whole process group, if a judge
// runs, and waits for the judge. Async-signal-safe.
void endJudgeNow();

#endif
