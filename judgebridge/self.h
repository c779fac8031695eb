// Where judgebridge stands: the judges it runs stand beside it.
#ifndef JUDGEBRIDGE_SELF_H
#define JUDGEBRIDGE_SELF_H

#include <string>

// The absolute directory of the running program: from procExe (the kernel's
// link to the running file, "/proc/self/exe") where it can be read, else
// from argv0 as the shell found it: a path holding "/" as it stands, a bare
// name along PATH. Empty and a reason when neither tells.
std::string ownDirectory(const char *procExe, const char *argv0, std::string &error);

// A bridge run from a descriptor (a CMS task's checker starts it from an
// anonymous memory file, written nowhere) has no directory to look in: its
// starter leaves the judge open to it instead. When procExe names no file
// of a directory (a memory file, "/memfd:judgebridge", or a file since
// removed), the judge is the open descriptor whose file is named name (a
// memory file "memfd:name"): its path through /proc/self/fd, closed on the
// judge's exec. Empty otherwise, and the judge is looked for beside the
// bridge.
std::string carriedJudge(const char *procExe, const std::string &name);

#endif
