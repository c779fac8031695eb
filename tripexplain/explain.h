// tripexplain's printing: the test and the jury's cost as tripjudge's own
// steps read them, then, as the observer of the judge's replay, what each
// step saw and why the verdict is what it is.
#ifndef TRIPEXPLAIN_EXPLAIN_H
#define TRIPEXPLAIN_EXPLAIN_H

#include <cstdint>
#include <cstdio>

#include "itinerary.h"
#include "replay.h"

// The table is printed as the replay goes; the replay is recorded at the
// same time, and the reason and the picture are made from that record.
class Explainer {
public:
	static constexpr bool ReplaysPastClaim = true;

	Explainer(FILE *out, int (*lineOf)()) : out_(out), record_(replay_, lineOf) {}

	void showTest();
	void showJuryCost(int32_t jury);

	// The observer's calls: the test and the jury's cost are shown as the
	// judge's steps read them.
	void testRead() { showTest(); }
	void juryCostRead(int32_t jury) { showJuryCost(jury); }
	void claimedCostRead(int32_t claimed);
	void legLineStarts(int leg);
	void legReplayed(const LegStep &step);
	void decided(const Decision &d, const LegStep &step);
	void tripDecided(const Decision &d, const LegStep &step);

	// After the replay: the verdict and the reason.
	void showVerdict();
	Replay &replay() { return replay_; }

private:
	void cityName(int city, int width = 0);
	void printLegRow(const LegStep &step, bool complete);

	FILE *out_;
	bool legsHeaderShown_ = false;
	Replay replay_{};
	ReplayRecorder record_;
};

#endif
