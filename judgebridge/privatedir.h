// The private directory a judge runs in: made fresh for each run, holding
// short names and copies of the judge's files, removed whole afterwards
// whatever happens, a signal included. What a judging killed outright left
// (its keeper's SIGKILL, a cgroup's kill) the next judging in the same place
// removes: a lock held for the directory's life tells a dead one.
#ifndef JUDGEBRIDGE_PRIVATEDIR_H
#define JUDGEBRIDGE_PRIVATEDIR_H

#include <string>

// Makes the directory inside parent, after removing what dead judgings left
// there; false and a reason when it cannot.
bool makePrivateDirectoryIn(const std::string &parent, std::string &error);

// Makes the directory under $TMPDIR, /tmp or the current directory, the
// first where it can be made.
bool makePrivateDirectory(std::string &error);

// The directory's path, for the judge to run in.
const char *privateDirectory();

// The path of name in the directory.
std::string inPrivateDirectory(const char *name);

// A word of the judge's command line as a path from anywhere: an absolute
// path as it stands, else a name in the directory.
std::string judgePath(const std::string &word);

// Removes the directory and everything the run left in it.
void removePrivateDirectory();

// The same from a signal handler: async-signal-safe, and the caller holds
// the signals off.
void removePrivateDirectoryNow();

#endif
