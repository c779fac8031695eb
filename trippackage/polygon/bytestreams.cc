// For the one-source programs of a Polygon package that read standard input
// and write standard output with the C library (the generator, the
// validator): Windows opens both as text, turning LF into CR LF on the way
// out and ending input at a byte 26. They are bytes there from the start, as
// on every other system.

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>

static const bool standardStreamsAreBytes =
    _setmode(_fileno(stdin), _O_BINARY) != -1 && _setmode(_fileno(stdout), _O_BINARY) != -1;
#endif
