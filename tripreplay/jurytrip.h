// The jury's own trip, for a claim above the jury's cost: the problem
// package's answer files hold the solver's itinerary after the cost
// (tripsolve --itinerary), and where one does it is replayed by the judge's
// own steps against the same tables, as if it were an output claiming the
// jury's cost. The picture then draws it beside the contestant's trip.
#ifndef TRIPREPLAY_JURYTRIP_H
#define TRIPREPLAY_JURYTRIP_H

#include "replay.h"

enum class JuryTripFound : uint8_t {
	NoAnswerPath,	// the replay was not bound by paths
	NotReadAgain,	// the answer file is no regular file, which a second read would find as the first
	CostOnly,	// the answer file holds the cost and nothing after it
	Replayed,	// Trip holds the replay (its Verdict says whether it is valid)
};

struct JuryTrip {
	JuryTripFound Found;
	Replay Trip;
};

// Replays the answer file's itinerary by the paths the last replay was
// bound with (pathbind.h). The judge's tables must still hold the test; the
// judge's variables and the output file's binding are put back afterwards,
// so that it may be called any number of times.
JuryTrip replayJuryTrip();

#endif
