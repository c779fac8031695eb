// Small host steps that several parts of the bridge take the same way.
#ifndef JUDGEBRIDGE_HOSTIO_H
#define JUDGEBRIDGE_HOSTIO_H

#include <cstddef>
#include <string>

// Writes all n bytes, through short writes and interruptions; false with
// errno telling why when the file takes no more.
bool writeAll(int fd, const void *bytes, size_t n);

// The judge runs in the private directory, so a relative path is made
// absolute against the current directory first; false and a reason when
// the path is empty or the current directory cannot be told.
bool absolutePath(const std::string &path, std::string &into, std::string &error);

#endif
