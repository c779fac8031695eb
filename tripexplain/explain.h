// tripexplain's printing: the test and the jury's cost as tripjudge's own
// steps read them, then, as the observer of the judge's replay, what each
// step saw and why the verdict is what it is.
#ifndef TRIPEXPLAIN_EXPLAIN_H
#define TRIPEXPLAIN_EXPLAIN_H

#include <cstdint>
#include <cstdio>

#include "itinerary.h"

class Explainer {
public:
	explicit Explainer(FILE *out) : out_(out) {}

	void showTest();
	void showJuryCost(int32_t jury);

	// The observer's calls.
	void claimedCostRead(int32_t claimed);
	void legLineStarts(int leg);
	void legReplayed(const LegStep &step);
	void decided(const Decision &d, const LegStep &step);

private:
	void cityName(int city, int width = 0);
	void printLegRow(const LegStep &step, bool complete);
	void explain(const Decision &d, const LegStep &step);
	int lineOf(int leg) const { return legLines_[leg]; }

	FILE *out_;
	bool legsHeaderShown_ = false;
	int legLines_[MaxCities + 2] = {};
};

// The binding of the explainer: each file by its whole path, opened by the
// same open, refill and close hooks as tripjudge's. The output file's line
// ends are counted as they are consumed, to name lines.
void setExplainPaths(const char *answer, const char *output, const char *problem);
void bindByPath(TextFile &f, TripFile which);
int outputLineEndsConsumed();

#endif
