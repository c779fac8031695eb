// One replay of a judging by the paths of its three files, recorded: the
// entry for a tool that wants the reason or the picture of a verdict the
// judge gave (judgebridge, for the jury's message and the judge image).
#ifndef TRIPREPLAY_REPLAYRUN_H
#define TRIPREPLAY_REPLAYRUN_H

#include "replay.h"

// Runs the judge's steps on the files (converted from UTF-8 with LF line
// ends with utf8) with a recorder as the observer, and returns the record.
// No file is created or written. A broken problem file ends the program with
// the judge's run-time error, as it ends tripjudge: call it on a test the
// judge has read. The judge's tables keep the test afterwards, for the
// reason and the picture.
Replay replayFiles(const char *answer, const char *output, const char *problem, bool utf8);

#endif
