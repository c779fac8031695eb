// The record of one replay of the judge: what its observer was told, kept
// so that the table, the reason line and the picture are all made from the
// same run of the judge's own code.
#ifndef TRIPREPLAY_REPLAY_H
#define TRIPREPLAY_REPLAY_H

#include <cstdint>

#include "itinerary.h"

// A leg as the replay saw it, with the bytes the judge's step pointed at
// copied: the step's own pointers are only valid while it is reported.
struct ReplayLeg {
	LegStep Step;		// Line and Name are null here
	int LineNumber;		// the leg's line in the output, from 1
	bool HasLine;		// a leg line was read
	bool HasName;		// and split into a name part
	LongString Line;
	CityName Name;
};

struct Replay {
	int32_t JuryCost;
	bool ClaimRead;
	int32_t ClaimedCost;
	Decision Verdict;	// the judge's decision
	// After a claim above the jury's cost the replay goes on; what the
	// trip itself came to is Trip (the verdict stays the claim's).
	bool PastClaim;
	Decision Trip;
	int32_t Total;		// the replayed cost where the replay stopped
	int LegsReplayed;	// complete legs, Legs[1] up to Legs[LegsReplayed]
	ReplayLeg Legs[MaxCities + 2];
	ReplayLeg Decisive;	// the step at the last decision made
	// The host's words for a file that could not be opened ("No such file
	// or directory"), by TripFile; null where it opened or the cause was no
	// host error.
	const char *OpenFailure[4];
};

// The observer that fills a Replay. The line numbers come from lineOf,
// asked when a leg's line starts; the tables and costs are the judge's own
// variables when the decision is reported.
class ReplayRecorder {
public:
	static constexpr bool ReplaysPastClaim = true;

	ReplayRecorder(Replay &r, int (*lineOf)()) : r_(r), lineOf_(lineOf) {}

	// The test and the jury's cost are the judge's own variables.
	void testRead() {}
	void juryCostRead(int32_t) {}
	void claimedCostRead(int32_t claimed);
	void legLineStarts(int leg);
	void legReplayed(const LegStep &step);
	void decided(const Decision &d, const LegStep &step);
	void tripDecided(const Decision &d, const LegStep &step);

private:
	void keep(ReplayLeg &into, const LegStep &step);

	Replay &r_;
	int (*lineOf_)();
	int lines_[MaxCities + 2] = {};
};

// The leg that decided, when a leg did: the one the reason speaks of.
const ReplayLeg *decisiveLeg(const Replay &r);

// Whether the decision rejected a leg that was read and named a city, so
// that the leg can be shown (a row, a mark on its day).
bool rejectsNamedLeg(const Decision &d);

#endif
