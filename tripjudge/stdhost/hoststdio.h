// The text-file layer's host over the standard C library alone (host.h's
// other side, instead of host.cc), for a judge built where POSIX is not at
// hand: a checker that a contest system compiles from one source, on Windows
// as on Linux. On regular files it gives the results of the POSIX host: the
// same bytes in the same spans, the same codes for a missing file, the same
// verdicts. What the standard library cannot see it does not pretend to: no
// character devices, no links (an own file is one that does not exist yet
// or is an existing file that opens for reading), no break handler.
#ifndef TRIPJUDGE_TEXTIO_HOSTSTDIO_H
#define TRIPJUDGE_TEXTIO_HOSTSTDIO_H

#include <cstddef>
#include <cstdint>

// Where the program frame's console text (a run-time error's line) goes;
// standard output without one. A checker whose standard output is read as
// its outcome sends it elsewhere.
using HostConsoleWriter = void (*)(const uint8_t *bytes, size_t n);
void hostSetConsoleWriter(HostConsoleWriter writer);

#endif
