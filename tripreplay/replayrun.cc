// A recorded replay by paths.

#include "replayrun.h"

#include <initializer_list>

#include "pathbind.h"

Replay
replayFiles(const char *answer, const char *output, const char *problem, bool utf8)
{
	Replay r{};
	ReplayRecorder record(r, outputLineEndsConsumed);
	// The paths must be set before the files are bound, because bindByPath takes each name from
	// them.
	setReplayPaths(answer, output, problem, utf8);
	startTripRun();
	bindTripFiles(bindByPath);
	readProblemFile();
	JuryCost = readJuryCost();
	judgeOutput(record);
	closeFile(OutputFile);
	// These pointers lead into buffers that the next setReplayPaths clears, so use them before
	// another replay.
	for (TripFile f : { TripFile::Answer, TripFile::Output, TripFile::Problem })
		r.OpenFailure[(int)f] = openFailureText(f);
	return r;
}
