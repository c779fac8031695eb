// The one table from host error numbers to the text layer's codes, shared
// by the hosts.
#ifndef TRIPJUDGE_TEXTIO_ERRORCODE_H
#define TRIPJUDGE_TEXTIO_ERRORCODE_H

#include <cstdint>

// The code of a host error number. A missing file is told apart from a
// missing directory by looking at the path.
uint16_t hostErrorCode(int err, const char *path);

// Whether the directory part of path exists: each host's own.
bool hostDirectoryExists(const char *path);

#endif
