// Exit statuses of tripjudgeall; a wrong command line ends with the tools'
// one UsageError (commandline.h).
#ifndef TRIPJUDGEALL_EXITS_H
#define TRIPJUDGEALL_EXITS_H

enum JudgeAllExit {
	EXIT_AGREE = 0,		// every submission's verdicts are what its folder says
	EXIT_DISAGREE = 1,	// some submission's are not (or it did not compile)
	EXIT_CANNOT_RUN = 2,	// the package cannot be judged: no validator, a judge error, ...
};

#endif
