// tripexplain: shows the jury why tripjudge gives its verdict, leg by leg.
// It runs tripjudge's own reading and replay, never creates or writes any
// file (so it is safe in a judging directory), prints in UTF-8 and ends with
// the verdict's code, or with the run-time error of a broken problem file.

#include <cstdio>

#include "explain.h"
#include "program.h"

static void
noVerdictFile()
{
}

int
main(int argc, char *argv[])
{
	if (argc < 4) {
		fprintf(stderr, "Usage: %s <answer file> <output file> <problem file>\n", argc > 0 ? argv[0] : "tripexplain");
		return 64;
	}
	takeCommandLine(argc, argv);
	setExplainPaths(argv[1], argv[2], argv[3]);
	startProgram();
	clearRouteNetwork();
	clearItinerary();
	Explainer explain(stdout);
	Decision d = decideTrip(explain, bindByPath, noVerdictFile);
	closeFile(OutputFile);
	fflush(stdout);
	endProgram(verdictCode(d.V));
}
