// tripjudge's verdict file "res.out".
#ifndef TRIPJUDGE_JUDGE_VERDICTFILE_H
#define TRIPJUDGE_JUDGE_VERDICTFILE_H

#include "itinerary.h"

// Creates or truncates "res.out". A verdict file that cannot be created is a
// run-time error numbered by the create's code: ending with status 0 and no
// verdict would look like a judged run.
void createVerdictFile();

// Writes the code line and the message line, closes the verdict file and
// the output file, and ends the program with status 0. A verdict file that
// cannot be written out or closed is a run-time error numbered by its code
// instead.
[[noreturn]] void recordVerdict(Verdict v);

#endif
