// tripjudge: the special judge of the trip problem. Its arguments are the
// jury's answer file, the contestant's output file and the test's problem
// file; it records its verdict in "res.out" and ends with status 0.

#include "program.h"
#include "run.h"

int
main(int argc, char *argv[])
{
	takeCommandLine(argc, argv);
	runTripJudge();
}
