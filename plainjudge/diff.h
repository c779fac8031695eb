// Finding and running the external diff.
#ifndef PLAINJUDGE_DIFF_H
#define PLAINJUDGE_DIFF_H

// Runs "diff -bBwq answer output" and waits for it. True only when diff ran
// and exited normally with status 0: the files match. Every other end (the
// files differ, diff ends with trouble or by a signal, or it cannot be found
// or started) is false, a difference.
bool diffMatches(const char *answer, const char *output);

#endif
