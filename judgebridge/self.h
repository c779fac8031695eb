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

// A CMS task's checker is this program with a trailer appended to its file
// (scripts/package-format cms writes it): CMS copies only the checker into
// its sandbox. The trailer is eight bytes of the judge's size little-endian,
// eight zero bytes and a magic. HeldMagic, with size 0: the judge is this
// program itself, which holds tripjudge's code and runs as tripjudge when
// started under that name (runsAsHeldJudge), so nothing is copied. Carried-
// Magic: tripjudge's file of that size stands before the trailer, copied
// into memory for each evaluation (checkers made so still run).
constexpr unsigned CarriedTrailerSize = 24;
constexpr char CarriedMagic[8] = { 'T', 'R', 'I', 'P', 'C', 'M', 'S', '2' };
constexpr char HeldMagic[8] = { 'T', 'R', 'I', 'P', 'C', 'M', 'S', '3' };

// Whether this process is the judge of a checker that holds it: started as
// "tripjudge" from a file (procExe) whose trailer says HeldMagic.
bool runsAsHeldJudge(const char *procExe, int argc, char *argv[]);

// When the running file (procExe, else argv0) carries a judge: args becomes
// the task checker's command line, judgebridge --text utf8 --admin-message
// cms tripjudge followed by argv's arguments (pointers into a static
// store, ended by a null pointer). A held judge is the running file itself,
// which carriedJudge names as /proc/self/exe. A carried one
// is copied into an anonymous memory file that carriedJudge then names,
// never written anywhere. Where the kernel refuses to run a memory file
// (vm.memfd_noexec), it is written into a private folder of the first of
// $TMPDIR, /tmp and the current directory that allows programs to run,
// reopened and the folder removed before it runs. False with error empty
// when the file carries nothing; false with the reason when it carries a
// judge that cannot be made ready.
bool carriesJudge(const char *procExe, int argc, char *argv[], std::vector<char *> &args, std::string &error);

// The judge the running file carries or holds, as a path that runs it
// ("/proc/self/fd/N", "/proc/self/exe"); empty when it carries none.
std::string carriedJudge();

#endif
