// A recorded replay by paths.

#include "replayrun.h"

Replay
replayFiles(const char *answer, const char *output, const char *problem, bool utf8)
{
	Replay r{};
	ReplayRecorder record(r, outputLineEndsConsumed);
	replayByPaths(answer, output, problem, utf8, record, r);
	return r;
}
