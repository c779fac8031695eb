// A file of the contest system's, made new with the outcome in it.
#ifndef JUDGEBRIDGE_NEWFILE_H
#define JUDGEBRIDGE_NEWFILE_H

#include <string>

// Makes dir/name hold text. One that exists already is replaced whole:
// written under a fresh name beside it and renamed over it, so it is never
// truncated (costly while a disk writes back) nor seen half written. The
// ending signals are held meanwhile, so no fresh name stays behind. False
// and a reason when it cannot be written.
bool replaceFile(const std::string &dir, const std::string &name, const std::string &text, std::string &error);

#endif
