// The values of the jury's runners' options, checked whole (the words
// themselves are read by the tools' one reader, commandline.h).
#ifndef JURY_CMDLINE_H
#define JURY_CMDLINE_H

#include <cstdint>

// A whole decimal number within low..high.
bool parseCount(const char *text, uint64_t low, uint64_t high, uint64_t &value);
// Seconds, a decimal number above 0 (such as 2 or 0.5), at most a day.
bool parseSeconds(const char *text, double &value);

#endif
