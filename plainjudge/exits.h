// Exit statuses of plainjudge. Each verdict ends the run with its own code,
// so a contest system that reads only the status still gets the decision.
#ifndef PLAINJUDGE_EXITS_H
#define PLAINJUDGE_EXITS_H

enum PlainExit {
	EXIT_ACCEPTED = 0,	// "OK"
	EXIT_REJECTED = 2,	// "Wrong answer"
	EXIT_NO_OUTPUT = 3,	// the output file does not exist
	EXIT_USAGE = 4,		// fewer than two paths; no verdict file
};

#endif
