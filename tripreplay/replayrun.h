// One replay of a judging by the paths of its three files: the one entry for
// every tool that replays a verdict the judge gave (tripexplain, for its
// table; judgebridge, for the jury's message and the judge image).
#ifndef TRIPREPLAY_REPLAYRUN_H
#define TRIPREPLAY_REPLAYRUN_H

#include <initializer_list>

#include "itinerary.h"
#include "pathbind.h"
#include "replay.h"

// Runs the judge's steps (judgeSteps) on the files, converted from UTF-8
// with LF line ends with utf8, with watch as the observer: it is told what
// each step saw, the test and the jury's cost included, and may show it
// between the steps. The files' open failures go into into. No file is
// created or written. A broken problem file ends the program with the
// judge's run-time error, as it ends tripjudge. The judge's tables keep the
// test afterwards, for the reason and the picture.
template <class Observer>
Decision
replayByPaths(const char *answer, const char *output, const char *problem, bool utf8, Observer &watch, Replay &into)
{
	setReplayPaths(answer, output, problem, utf8);
	Decision d = judgeSteps(bindByPath, watch);
	closeFile(OutputFile);
	for (TripFile f : { TripFile::Answer, TripFile::Output, TripFile::Problem })
		into.OpenFailure[(int)f] = openFailureText(f);
	return d;
}

// The replay by paths with a recorder as the observer, and its record: call
// it on a test the judge has read.
Replay replayFiles(const char *answer, const char *output, const char *problem, bool utf8);

#endif
