// The replay as a picture: the calendar of the trip in SVG, weeks as rows
// and weekdays 1 to 7 as columns (6 and 7, the days off, shaded). Each stay
// is a bar in its city's colour from the flight in to the flight out, its
// required working days marked; each flight is a mark on its day with its
// price and the running total; the leg that decided a rejection is marked
// in red, and the verdict with its reason heads the picture.
//
// The picture is made from a Replay only, so it shows what the judge's own
// replay saw. Every mark carries its figures as data- attributes (the city
// as UTF-8, days, prices), so that a program can read back what is drawn.
#ifndef TRIPREPLAY_TRIPSVG_H
#define TRIPREPLAY_TRIPSVG_H

#include <string>

#include "replay.h"

// A whole SVG document (UTF-8, with its XML declaration). The judge's
// tables must still hold the test that was replayed.
std::string drawReplaySvg(const Replay &r);

#endif
