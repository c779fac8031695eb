// Exit statuses of tripstress.
#ifndef TRIPSTRESS_EXITS_H
#define TRIPSTRESS_EXITS_H

enum StressExit {
	EXIT_PASSED = 0,	// every test passed
	EXIT_FAILED = 1,	// the candidate failed a test: the report says how
	EXIT_CANNOT_RUN = 2,	// a tool is missing or failed: no verdict on the candidate
	EXIT_USAGE = 64,	// the command line is wrong
};

#endif
