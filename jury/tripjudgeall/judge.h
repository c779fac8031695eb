// Building and running what a contest system builds and runs: the
// submissions, compiled as problemtools compiles them, and the package's
// output validators, built by their own build scripts.
#ifndef TRIPJUDGEALL_JUDGE_H
#define TRIPJUDGEALL_JUDGE_H

#include <string>
#include <vector>

#include "package.h"

// A program ready to run: its command and the directory it runs in.
struct Built {
	bool Ok = false;
	std::vector<std::string> Command;
	std::string Dir;
	std::string Error;	// why it did not build: the compiler's first error line
};

// The time limits of a run, as problemtools sets them: the verdict is taken
// at Limit, and a run goes on to Margin so that a verdict "with extra time"
// can be told.
struct TimeLimits {
	double Limit = 300, Margin = 300;
};

// A submission copied into dir and compiled there (C++, C) or made ready
// to run (Python 3).
Built buildSubmission(const Submission &sub, const std::string &dir);
// An output validator copied into dir and built by its build script, or
// compiled as a program where it has none.
Built buildValidator(const std::string &source, const std::string &dir);

struct RunVerdict {
	std::string Verdict;	// AC, WA, TLE, RTE or JE, run to the safety margin
	double Seconds = 0;	// CPU time, as problemtools counts it
	std::string Reason;	// the validator's reason, or how the run ended
	std::string Message;	// a rejecting validator's whole judgemessage.txt
	std::string Picture;	// and its judgeimage.svg, where it wrote one
	std::string NoPicture;	// why a rejection has no picture, where known
	std::string Output;	// the path of the run's output, until the next run
};

// The submission on one test case, run to the safety margin, its output
// judged by every validator in turn (the first rejection decides). scratch
// holds the run's files.
RunVerdict judgeRun(const Built &sub, const std::vector<Built> &validators, const TestCase &test,
    const PackageConfig &config, const TimeLimits &limits, const std::string &scratch);

// The verdict with the time limit `seconds`: a run that took longer is TLE
// whatever else it would have been (but a judge error).
std::string verdictWithin(const RunVerdict &run, double seconds);

#endif
