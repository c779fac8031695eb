// The reason for a verdict in words, for the jury and for a contestant.

#include "reason.h"

#include "shown.h"
#include "shownbytes.h"

namespace {

// A string built up in pieces, printf-style.
class Words {
public:
	// The format is argument 2 because the implicit this counts as argument 1. appendFormat keeps
	// at most 511 bytes of a call, so city names and output lines go in through city and shown,
	// which append without that bound. Each method returns the same object, so a chain adds its
	// pieces in the order written.
	Words &operator()(const char *format, ...) __attribute__((format(printf, 2, 3)))
	{
		va_list args;
		va_start(args, format);
		appendFormat(text_, format, args);
		va_end(args);
		return *this;
	}
	Words &city(int c)
	{
		text_ += shownCityName(c);
		return *this;
	}
	Words &shown(const uint8_t *bytes, size_t n)
	{
		text_ += shownText(bytes, n);
		return *this;
	}
	std::string &text() { return text_; }

private:
	std::string text_;
};

}

std::string
shownCityName(int city)
{
	const CityEntry &c = CityTable[city];
	if (c.Name.Length == 0)
		return "(empty name)";
	std::string s;
	s += shownText(c.Name.Bytes, c.Name.Length);
	return s;
}

static const char *
plural(int n, const char *one, const char *many)
{
	return n == 1 ? one : many;
}

static void
listWeekdays(Words &w, const RouteEntry &r)
{
	// The flag puts the comma before each number but the first, so flights on weekdays 1 and 3
	// give "1, 3".
	bool any = false;
	for (int d = 1; d <= 7; d++) {
		if (r.Days[d]) {
			w(any ? ", %d" : "%d", d);
			any = true;
		}
	}
	if (!any)
		w("no weekday");
}

// The days off that the count of working days passes, as days of the trip:
// from the day after arrival up to the last day needed, "days 6 and 7 are
// days off". The count goes by weekdays from the arrival's, as the judge's
// does; a long list shows its first six days and how many more there are.
static void
listDaysOff(Words &w, int arrivalDay, int arrivalWeekday, int daysNeeded)
{
	constexpr int Shown = 6;
	int offs[Shown];
	int n = 0;
	int wd = arrivalWeekday;
	for (int i = 1; i <= daysNeeded; i++) {
		if (++wd == 8)
			wd = 1;
		if (wd >= 6) {
			if (n < Shown)
				offs[n] = arrivalDay + i;
			n++;
		}
	}
	if (n == 0)
		return;
	if (n == 1) {
		w("; day %d is a day off", offs[0]);
		return;
	}
	w("; days ");
	for (int i = 0; i < n && i < Shown; i++)
		w(i == 0 ? "%d" : (i == n - 1 ? " and %d" : ", %d"), offs[i]);
	if (n > Shown)
		w(" and %d more", n - Shown);
	w(" are days off");
}

// "leg 2 (line 3, day 4)": which leg, where it stands in the output, and
// the day it flies on when it has one that the rest does not state.
static void
legAt(Words &w, const ReplayLeg &leg, bool withDay)
{
	w("leg %d (line %d", leg.Step.Number, leg.LineNumber);
	// The day is shown unsigned, as a 16-bit value: a stored -5536 prints as 60000.
	if (withDay)
		w(", day %u", (unsigned)(uint16_t)leg.Step.Day);
	w(")");
}

// Whether the stay that the leg ends was counted modulo 256 rather than
// as the days between the two flights: a leg on the day before's day or
// earlier, or more than 256 days after it.
static bool
stayWraps(const LegStep &s)
{
	return (int)s.Day - (int)s.FromDay - 1 != (int)s.Stay;
}

// How a stay that wraps was counted: "the day went back at leg 2 (line 3,
// day 4), before leg 1's day 5: the stay in A, 4 - 5 - 1 = -2 days, is
// counted modulo 256 as 254 days and costs 2540".
static void
wordWrappedStay(Words &w, const ReplayLeg &leg, bool costKnown)
{
	const LegStep &s = leg.Step;
	int to = s.Day, from = s.FromDay, plain = to - from - 1;
	if (to < from)
		w("the day went back at ");
	else if (to == from)
		w("the day stood still at ");
	legAt(w, leg, true);
	if (to < from)
		w(", before ");
	else if (to == from)
		w(", on ");
	else
		w(" flies %d days after ", to - from);
	if (s.Number == 1)
		w("the trip's start, day %d", from);
	else
		w("leg %d's day %d", s.Number - 1, from);
	w(": the stay in ").city(s.From)(", %d - %d - 1 = %d days, is counted modulo 256 as %d %s", to, from, plain, s.Stay,
	    plural(s.Stay, "day", "days"));
	if (costKnown)
		w(" and costs %d", s.StayCost);
}

// Every stay of the replayed legs that wrapped, after a reason that speaks
// of the whole trip's cost.
static void
wordWrappedStays(Words &w, const Replay &r)
{
	for (int k = 1; k <= r.LegsReplayed; k++) {
		if (!stayWraps(r.Legs[k].Step))
			continue;
		w("; ");
		wordWrappedStay(w, r.Legs[k], true);
	}
}

// The words of one decision, the jury's or the contestant's.
static void
wordDecision(Words &w, const Replay &r, const Decision &d, bool forJury)
{
	const ReplayLeg &leg = r.Decisive;
	const LegStep &s = leg.Step;
	int k = d.LegNumber;
	switch (d.Why) {
	case Reason::AnswerFailed: {
		const char *host = r.OpenFailure[(int)TripFile::Answer];
		if (!forJury)
			w("the jury's answer file could not be read");
		else if (host != nullptr)
			w("the answer file could not be opened: %s", host);
		else
			// An answer file that could not be opened fails once more
			// when it is closed, as a file that is not open, and that
			// code is latched.
			w("the answer file could not be read (code %u: %s)", d.Status,
			    d.Status == CodeNotOpen ? "it could not be opened"
			    : d.Status == CodeBadNumber ? "its first token is no number" : "a read failed");
		break;
	}
	case Reason::OutputOpenFailed: {
		const char *host = r.OpenFailure[(int)TripFile::Output];
		if (host != nullptr)
			w("the output file could not be opened: %s", host);
		else
			w("the output file could not be opened (code %u)", d.Status);
		break;
	}
	case Reason::OutputEmpty:
		w("the output file holds nothing to read");
		break;
	case Reason::OutputReadFailed:
		if (d.Status == CodeBadNumber && k == 0)
			w(forJury ? "the first token of the output file is no valid number (code %u)"
				  : "the first token of the output file is no valid number", d.Status);
		else
			w(forJury ? "reading the output file failed (code %u)" : "reading the output file failed", d.Status);
		break;
	case Reason::ZeroShortcut:
		if (forJury)
			w("the claimed cost and the jury's cost are both 0 and nothing follows: accepted without an itinerary");
		else
			w("the claimed cost is 0 and nothing follows: accepted without an itinerary");
		break;
	case Reason::ClaimAboveJury:
		if (forJury)
			w("the claimed cost %d is above the jury's %d", r.ClaimedCost, r.JuryCost);
		else
			w("the claimed cost %d is above the jury's", r.ClaimedCost);
		break;
	case Reason::OutputTooShort:
		w("the output ends before leg %d; the test needs %d %s", k, CityCount + 1, plural(CityCount + 1, "leg", "legs"));
		break;
	case Reason::NoDigit:
		w("line %d (leg %d) holds no day number", leg.LineNumber, k);
		if (forJury)
			w(": \"").shown(leg.Line.Bytes, leg.Line.Length)("\"");
		break;
	case Reason::NameTooLong:
		w("line %d (leg %d) names no city of the test: its name part has %d bytes, more than the %d of any city name",
		    leg.LineNumber, k, s.NameBytes, CityNameSize);
		break;
	case Reason::UnknownCity:
		w("line %d (leg %d) names no city of the test", leg.LineNumber, k);
		if (forJury)
			w(": \"").shown(leg.Name.Bytes, leg.Name.Length)("\"");
		break;
	case Reason::CityTwice: {
		int earlier = 0;
		for (int i = 1; i < k; i++)
			if (r.Legs[i].Step.City == s.City)
				earlier = i;
		legAt(w, leg, true);
		w(": ").city(s.City)(" was named already, by leg %d", earlier);
		break;
	}
	case Reason::NoRoute:
		legAt(w, leg, true);
		w(": no flight from ").city(s.From)(" to ").city(s.City)(" at all");
		break;
	case Reason::NoFlightOnDay:
		legAt(w, leg, s.Weekday >= 1);
		if (s.Weekday < 1) {
			w(": day %u is %d as a 16-bit number, which has no weekday, so no flight runs on it",
			    (unsigned)(uint16_t)s.Day, s.Day);
			break;
		}
		w(": no flight from ").city(s.From)(" to ").city(s.City)(" on weekday %d (it runs on ", s.Weekday);
		listWeekdays(w, RouteTable[s.From][s.City]);
		w(")");
		break;
	case Reason::StayTooShort: {
		int arrival = weekday(s.FromDay);
		legAt(w, leg, true);
		w(": the stay in ").city(s.From)(" is %d %s, %d %s needed (%s on day %d, weekday %d", s.Stay,
		    plural(s.Stay, "day", "days"), s.DaysNeeded, plural(s.DaysNeeded, "is", "are"),
		    s.Number == 1 ? "the trip starts" : "arrived", s.FromDay, arrival);
		listDaysOff(w, s.FromDay, arrival, s.DaysNeeded);
		w(")");
		if (stayWraps(s)) {
			w("; ");
			wordWrappedStay(w, leg, false);
		}
		break;
	}
	case Reason::CostDiffers:
		w("the replayed cost is %d, the claimed cost %d", r.Total, r.ClaimedCost);
		wordWrappedStays(w, r);
		break;
	case Reason::CostMatches:
		if (forJury)
			w("every city is named once, every flight runs and every stay is long enough; the replayed cost %d equals the claimed cost, which is not above the jury's %d",
			    r.Total, r.JuryCost);
		else
			w("every city is named once, every flight runs and every stay is long enough; the replayed cost %d equals the claimed cost", r.Total);
		wordWrappedStays(w, r);
		break;
	}
}

// After a claim above the jury's cost: what the rest of the replay found.
static void
wordTrip(Words &w, const Replay &r)
{
	const Decision &t = r.Trip;
	w("; the trip itself: ");
	if (t.Why == Reason::CostMatches || t.Why == Reason::CostDiffers) {
		w("every city is named once, every flight runs and every stay is long enough, and it costs %d", r.Total);
		wordWrappedStays(w, r);
		return;
	}
	wordDecision(w, r, t, true);
}

std::string
juryReason(const Replay &r)
{
	Words w;
	// When the replay went past the claim, Decisive holds the trip's step and not the claim's.
	// That does no harm here, as the words for a claim above the jury's use no leg, and wordTrip
	// then finds the step it needs.
	wordDecision(w, r, r.Verdict, true);
	if (r.PastClaim)
		wordTrip(w, r);
	return w.text();
}

std::string
contestantReason(const Replay &r)
{
	Words w;
	// Words the verdict alone. What the replay found after a claim that was too high is left out,
	// so a contestant is not told of it.
	wordDecision(w, r, r.Verdict, false);
	return w.text();
}
