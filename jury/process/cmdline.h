// The command-line conventions the jury's runners share: getopt_long with
// "--opt value" and "--opt=value", an unknown option named as it was
// written, a missing value naming its option, and numbers checked whole.
#ifndef JURY_CMDLINE_H
#define JURY_CMDLINE_H

#include <cstdint>
#include <string>

// After getopt_long returned '?' or ':' (with ":" leading the option
// string): the message for the option it stopped at, such as
// "unknown option --x" or "--seed needs a value".
std::string optionFault(int result, int argc, char *const argv[], int optind, int optopt);

// A whole decimal number within low..high.
bool parseCount(const char *text, uint64_t low, uint64_t high, uint64_t &value);
// Seconds, a decimal number above 0 (such as 2 or 0.5), at most a day.
bool parseSeconds(const char *text, double &value);

#endif
