// Exit statuses of tripstress; a wrong command line ends with the tools'
// one UsageError (commandline.h).
#ifndef TRIPSTRESS_EXITS_H
#define TRIPSTRESS_EXITS_H

enum StressExit {
	EXIT_PASSED = 0,	// every test passed
	EXIT_FAILED = 1,	// the candidate failed a test: the report says how
	EXIT_CANNOT_RUN = 2,	// a tool is missing or failed: no verdict on the candidate
};

#endif
