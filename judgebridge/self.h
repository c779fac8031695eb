// Where judgebridge stands: the judges it runs stand beside it.
#ifndef JUDGEBRIDGE_SELF_H
#define JUDGEBRIDGE_SELF_H

#include <string>

// The absolute directory of the running program: from procExe (the kernel's
// link to the running file, "/proc/self/exe") where it can be read, else
// from argv0 as the shell found it: a path holding "/" as it stands, a bare
// name along PATH. Empty and a reason when neither tells.
std::string ownDirectory(const char *procExe, const char *argv0, std::string &error);

#endif
