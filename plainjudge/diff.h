// Finding and running the external diff.
#ifndef PLAINJUDGE_DIFF_H
#define PLAINJUDGE_DIFF_H

#include <cstdint>

// Runs "diff -bBwq answer output" and waits for it. 0 only when diff ran and
// exited normally with status 0; -1 when it could not be found or started;
// otherwise the termination word: the kind of end in the high byte (0 a
// normal exit, 1 a signal) and the exit status or signal number below it.
int16_t rundiff(const char *answer, const char *output);

#endif
