// tripjudge's run as the steps that make it, in their order. A broken
// problem file stops the run inside readProblemFile, before any other file
// is touched; a failure of the answer or the output file only latches and
// becomes the verdict.

#include "run.h"

#include "itinerary.h"
#include "routenet.h"
#include "verdictfile.h"

void
runTripJudge()
{
	startTripRun();
	bindTripFiles(bindByArgument);
	readProblemFile();
	JuryCost = readJuryCost();
	createVerdictFile();
	QuietObserver quiet;
	Decision d = judgeOutput(quiet);
	recordVerdict(d.V);
}
