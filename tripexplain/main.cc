// tripexplain: shows the jury why tripjudge gives its verdict, leg by leg.
// It runs tripjudge's own steps but the one that creates the verdict file,
// so it never creates or writes any file (it is safe in a judging
// directory), prints in UTF-8 and ends with the verdict's code, or with the
// run-time error of a broken problem file.

#include <cstdio>
#include <cstring>

#include "explain.h"
#include "program.h"

static const char usageText[] =
    "Usage: tripexplain ANSWER OUTPUT PROBLEM\n"
    "Shows why tripjudge gives its verdict on the jury's answer file, the\n"
    "contestant's output file and the test's problem file: the test, the\n"
    "costs, one row per leg and the reason. Ends with the verdict's code\n"
    "(0, 1 or 2), or with the judge's run-time error for a broken problem\n"
    "file. Never creates or writes a file.\n";

int
main(int argc, char *argv[])
{
	if (argc == 2 && strcmp(argv[1], "--help") == 0) {
		fputs(usageText, stdout);
		return 0;
	}
	if (argc == 2 && strcmp(argv[1], "--version") == 0) {
		printf("tripexplain %s\n", JUDGES_VERSION);
		return 0;
	}
	if (argc < 4) {
		fprintf(stderr, "Usage: %s <answer file> <output file> <problem file>\n", argc > 0 ? argv[0] : "tripexplain");
		return 64;
	}
	setExplainPaths(argv[1], argv[2], argv[3]);
	Explainer explain(stdout);

	startTripRun();
	bindTripFiles(bindByPath);
	readProblemFile();
	explain.showTest();
	JuryCost = readJuryCost();
	explain.showJuryCost(JuryCost);
	Decision d = judgeOutput(explain);

	closeFile(OutputFile);
	fflush(stdout);
	endProgram(verdictCode(d.V));
}
