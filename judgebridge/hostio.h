// Small host steps that several parts of the bridge take the same way.
#ifndef JUDGEBRIDGE_HOSTIO_H
#define JUDGEBRIDGE_HOSTIO_H

#include <cstddef>
#include <string>

// Writes all n bytes, through short writes and interruptions; false with
// errno telling why when the file takes no more.
bool writeAll(int fd, const void *bytes, size_t n);

// Writes all n bytes and closes fd, which is closed whatever happens; false
// with err set to the error of the first step that failed (a file system
// may report a failed write only at the close).
bool writeAndClose(int fd, const void *bytes, size_t n, int &err);

// Reads fd into buf until its end or until room bytes are read, through
// interruptions and short reads; gives the bytes read. No heap:
// async-signal-safe.
size_t readUpTo(int fd, char *buf, size_t room);

// Reads fd to its end through interruptions, keeping at most the first
// most bytes (the rest is read and dropped, so a writer never blocks).
std::string readToEnd(int fd, size_t most);

// The judge runs in the private directory, so a relative path is made
// absolute against the current directory first; false and a reason when
// the path is empty or the current directory cannot be told.
bool absolutePath(const std::string &path, std::string &into, std::string &error);

#endif
