// The reason for a verdict in words, made from a replay: the jury's form,
// which tripexplain prints as its "Why:" line, and a form that is safe to
// show a contestant.
#ifndef TRIPREPLAY_REASON_H
#define TRIPREPLAY_REASON_H

#include <string>

#include "replay.h"

// Every figure of the step that decided: for a leg, the leg with its line
// number and day, the city and what failed; the jury's cost where a cost
// decided; after a claim above the jury's, what the trip itself came to.
// Names are UTF-8 with escapes (shownbytes.h). The judge's tables must
// still hold the test that was replayed.
std::string juryReason(const Replay &r);

// Which leg (and line) and which rule, with the contestant's own figures
// only: never the jury's cost or anything of the jury's answer.
std::string contestantReason(const Replay &r);

// The name of a city of the test as shownbytes.h shows it; "(empty name)"
// for a name of no bytes.
std::string shownCityName(int city);

#endif
