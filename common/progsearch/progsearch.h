// Finding a program along "PATH" the way a POSIX shell finds a command,
// shared by plainjudge (which runs diff) and by judgebridge (which checks
// before a judging that plainjudge will find it, and finds itself).
#ifndef COMMON_PROGSEARCH_H
#define COMMON_PROGSEARCH_H

// The path of the first executable regular file with the given name along
// the search path, or nullptr when there is none. The result lives in a
// static buffer that the next call overwrites.
const char *findProgram(const char *name);

#endif
