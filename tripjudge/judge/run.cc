// tripjudge's run: the judging's steps (judgeSteps) with an observer that
// watches nothing but creates the verdict file once the jury's cost is
// read, before the output file is opened. A broken problem file stops the
// run inside the problem file's reading, before any other file is touched;
// a failure of the answer or the output file only latches and becomes the
// verdict.

#include "run.h"

#include "itinerary.h"
#include "verdictfile.h"

namespace {

struct VerdictFileCreator : QuietObserver {
	void juryCostRead(int32_t) { createVerdictFile(); }
};

} // namespace

void
runTripJudge()
{
	VerdictFileCreator watch;
	Decision d = judgeSteps(bindByArgument, watch);
	recordVerdict(d.V);
}
