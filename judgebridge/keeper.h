// The judging runs in a child of the bridge, its keeper: a subreaper (what
// the judge leaves behind when its parent ends comes to the keeper, not to
// the system), in a process group of its own (unless a standard stream is
// a terminal), tied to the bridge's life.
// However the bridge ends, SIGKILL included, the keeper ends the judge and
// everything below it and removes the private directory, and a keeper that
// is itself killed leaves its orphans to the bridge, which ends them.
#ifndef JUDGEBRIDGE_KEEPER_H
#define JUDGEBRIDGE_KEEPER_H

#include <string>

#include "signals.h"

// Forks the keeper. In the keeper true, and it goes on with the judging,
// its ending signals guarded by guardSignals with the run's cleanup. In the bridge false
// once the keeper has ended, with status the keeper's exit status, or -1
// and a reason when no keeper could be made or a signal ended it; an
// ending signal that reaches the bridge meanwhile goes to the keeper, and
// the bridge ends by it once the keeper has cleaned up.
bool splitOffKeeper(int &status, std::string &error, std::initializer_list<CleanupAction> cleanup);

// Ends every child of this process and waits until none is left: the
// judge's orphans, which come to a subreaper. Async-signal-safe.
void endChildren();

#endif
