// Whether plainjudge could start diff. plainjudge, by its own rule, rejects
// an output when diff cannot be started at all (no process, no memory to
// load it, no permission); under the bridge that is a host fault, a judge
// failure, never the contestant's verdict. plainjudge is left as it is:
// the bridge puts a stand-in first on the judge's PATH, itself under the
// name "diff", which notes on a pipe that it ran and whether the exec of
// the real diff failed, and then becomes that diff. What diff does once it
// runs (its "memory exhausted" included) stays the verdict.
#ifndef JUDGEBRIDGE_DIFFSTART_H
#define JUDGEBRIDGE_DIFFSTART_H

#include <string>
#include <vector>

#include "outcome.h"

// Whether this run of the program is the stand-in: named diff, with the
// bridge's note in its environment.
bool isDiffStandIn(const char *argv0);

// The stand-in: notes that it runs, restores the judge's PATH, and execs
// the diff plainjudge would have found. Returns only on failure, with the
// exit status plainjudge's own child has then.
int runDiffStandIn(char *argv[]);

// Makes the stand-in in the private directory and sets env (the judge's
// environment) to find it; watchFd is the pipe's end the judge inherits,
// readFd the bridge's. False and a reason when it cannot be made.
bool prepareDiffStandIn(std::vector<std::string> &env, int &watchFd, int &readFd, std::string &error);

// What the stand-in noted, read once the judge and all it started are gone.
std::string readDiffNote(int readFd);

// A wrong answer from plainjudge whose diff never ran becomes the judge
// failure with the reason; anything else stays as it is.
Outcome checkDiffStarted(const Outcome &o, const std::string &note);

#endif
