// Recording the replay: copies of what the judge's steps saw.

#include "replay.h"

#include <cstring>

// Clears the target before filling it, because Decisive can be written twice and must not keep a
// line or name from the first time. A step of number 0, decided before any leg, gets line number
// 0.
void
ReplayRecorder::keep(ReplayLeg &into, const LegStep &step)
{
	into = ReplayLeg{};
	into.Step = step;
	into.Step.Line = nullptr;
	into.Step.Name = nullptr;
	if (step.Number >= 1 && step.Number <= MaxCities + 1)
		into.LineNumber = lines_[step.Number];
	if (step.Line != nullptr) {
		into.HasLine = true;
		into.Line = *step.Line;
	}
	if (step.Name != nullptr) {
		into.HasName = true;
		into.Name = *step.Name;
	}
}

void
ReplayRecorder::claimedCostRead(int32_t claimed)
{
	r_.ClaimRead = true;
	r_.ClaimedCost = claimed;
}

void
ReplayRecorder::legLineStarts(int leg)
{
	lines_[leg] = lineOf_() + 1;
}

void
ReplayRecorder::legReplayed(const LegStep &step)
{
	keep(r_.Legs[step.Number], step);
	r_.LegsReplayed = step.Number;
	r_.Total = step.Total;
}

void
ReplayRecorder::decided(const Decision &d, const LegStep &step)
{
	r_.JuryCost = JuryCost;
	r_.Verdict = d;
	r_.Total = Total;
	keep(r_.Decisive, step);
}

void
ReplayRecorder::tripDecided(const Decision &d, const LegStep &step)
{
	// Leaves Verdict as decided set it, but replaces Total and Decisive with those of the
	// continued replay.
	r_.PastClaim = true;
	r_.Trip = d;
	r_.Total = Total;
	keep(r_.Decisive, step);
}

const ReplayLeg *
decisiveLeg(const Replay &r)
{
	const Decision &d = r.PastClaim ? r.Trip : r.Verdict;
	return d.LegNumber > 0 ? &r.Decisive : nullptr;
}

bool
rejectsNamedLeg(const Decision &d)
{
	return d.LegNumber > 0 &&
	    (d.Why == Reason::CityTwice || d.Why == Reason::NoRoute || d.Why == Reason::NoFlightOnDay || d.Why == Reason::StayTooShort);
}
