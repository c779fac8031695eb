// Where judgebridge stands: the judges it runs stand beside it.
#ifndef JUDGEBRIDGE_SELF_H
#define JUDGEBRIDGE_SELF_H

#include <string>
#include <vector>

// The absolute directory of the running program: from procExe (the kernel's
// link to the running file, "/proc/self/exe") where it can be read, else
// from argv0 as the shell found it: a path holding "/" as it stands, a bare
// name along PATH. Empty and a reason when neither tells.
std::string ownDirectory(const char *procExe, const char *argv0, std::string &error);

// A CMS task's checker is this program with tripjudge and a trailer
// appended to its file (scripts/package-format cms writes them): CMS copies
// only the checker into its sandbox. The trailer is the judge's size in
// eight bytes little-endian, eight zero bytes and CarriedMagic.
constexpr unsigned CarriedTrailerSize = 24;
constexpr char CarriedMagic[8] = { 'T', 'R', 'I', 'P', 'C', 'M', 'S', '2' };

// When the running file (procExe, else argv0) carries a judge: args becomes
// the task checker's command line, judgebridge --text utf8 --admin-message
// cms tripjudge followed by argv's arguments (pointers into a static
// store, ended by a null pointer), and the judge is copied into an
// anonymous memory file that carriedJudge then names, never written
// anywhere. Where the kernel refuses to run a memory file
// (vm.memfd_noexec), it is written into a private folder of the first of
// $TMPDIR, /tmp and the current directory that allows programs to run,
// reopened and the folder removed before it runs. False with error empty
// when the file carries nothing; false with the reason when it carries a
// judge that cannot be made ready.
bool carriesJudge(const char *procExe, int argc, char *argv[], std::vector<char *> &args, std::string &error);

// The judge the running file carries, as a path that runs it
// ("/proc/self/fd/N"); empty when it carries none.
std::string carriedJudge();

#endif
