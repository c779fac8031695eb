// Shrinking a failing test: a smaller test on which the candidate fails the
// same way, so that the jury reads a few lines instead of a hundred.
#ifndef TRIPSTRESS_SHRINK_H
#define TRIPSTRESS_SHRINK_H

#include "stress.h"

struct Shrunk {
	GenOptions Gen;		// tripgen's options of the smallest failing test it made
	Trial T;		// the candidate's failure on the shrunk test
	int DroppedLines = 0;	// flight lines dropped from that test afterwards
	bool Smaller = false;	// false: nothing smaller fails the same way
};

// First tripgen's own size options (fewer cities, then fewer flights by a
// lower density, the seed kept), then flight lines dropped one at a time
// while tripsolve still finds an itinerary and the candidate still fails
// the same way. A time-out is shrunk by the size options only: every try
// of a line would cost the whole time limit.
Shrunk shrinkFailure(const StressSetup &setup, const GenOptions &gen, const Trial &failing);

#endif
