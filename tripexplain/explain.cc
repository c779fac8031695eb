// What tripexplain prints: the test, the costs, one row per leg and the
// reason for the verdict.

#include "explain.h"

#include "pathbind.h"
#include "reason.h"
#include "shownbytes.h"

// --- Code page 866 as UTF-8 ----------------------------------------------

// Writes bytes of code page 866 as shownbytes.h shows them (UTF-8, with
// escapes such as \x1A for the bytes that stand for no printable character)
// and returns the number of columns written. The conversion is a table of
// the program's own, so the output does not depend on the converters a
// system happens to have installed, and the program links statically like
// the judges.
static int
printCp866(FILE *out, const uint8_t *bytes, size_t n)
{
	int columns = 0;
	for (size_t i = 0; i < n; i++) {
		char shown[MostShownBytes];
		fwrite(shown, 1, showByte(bytes[i], shown), out);
		columns += shownColumns(bytes[i]);
	}
	return columns;
}

static void
pad(FILE *out, int columns, int width)
{
	for (; columns < width; columns++)
		fputc(' ', out);
}

void
Explainer::cityName(int city, int width)
{
	const CityEntry &c = CityTable[city];
	int cols = printCp866(out_, c.Name.Bytes, c.Name.Length);
	if (c.Name.Length == 0)
		cols += fprintf(out_, "(empty name)");
	pad(out_, cols, width);
}

// --- The test ----------------------------------------------------------------

void
Explainer::showTest()
{
	if (CityCount == 0)
		fprintf(out_, "The test: no city besides the home city\n");
	else
		fprintf(out_, "The test: %d %s besides the home city\n", CityCount, CityCount == 1 ? "city" : "cities");
	fprintf(out_, "  city  %-25s  day cost  working days\n", "name");
	for (int i = 0; i <= CityCount; i++) {
		fprintf(out_, "  %4d  ", i);
		cityName(i, 25);
		fprintf(out_, "  %8d  %12d\n", CityTable[i].DayCost, CityTable[i].WorkDays);
	}
	fprintf(out_, "Flights (x: it runs that weekday; weekdays 1 to 5 are working days, 6 and 7 days off):\n");
	fprintf(out_, "  %-25s  %-25s  %11s  1 2 3 4 5 | 6 7\n", "from", "to", "price");
	int shown = 0;
	for (int from = 0; from <= CityCount; from++) {
		for (int to = 0; to <= CityCount; to++) {
			const RouteEntry &r = RouteTable[from][to];
			if (r.Cost == NoFlight)
				continue;
			fputs("  ", out_);
			cityName(from, 25);
			fputs("  ", out_);
			cityName(to, 25);
			fprintf(out_, "  %11d ", r.Cost);
			for (int d = 1; d <= 7; d++)
				fprintf(out_, d == 6 ? " | %c" : " %c", r.Days[d] ? 'x' : '.');
			fputc('\n', out_);
			shown++;
		}
	}
	if (shown == 0)
		fprintf(out_, "  (no flights)\n");
}

void
Explainer::showJuryCost(int32_t jury)
{
	fprintf(out_, "The jury's cost: %d\n", jury);
}

void
Explainer::claimedCostRead(int32_t claimed)
{
	record_.claimedCostRead(claimed);
	fprintf(out_, "The claimed cost: %d\n", claimed);
}

// --- Legs --------------------------------------------------------------------

void
Explainer::legLineStarts(int leg)
{
	record_.legLineStarts(leg);
}

void
Explainer::printLegRow(const LegStep &s, bool complete)
{
	if (!legsHeaderShown_) {
		fprintf(out_, "Legs (stay: the days spent in the city left, between the two flights; needed: the days its working days take):\n");
		fprintf(out_, "  %3s  %-25s  %6s  %7s  %4s  %6s  %11s  %11s  %11s\n", "leg", "to", "day", "weekday", "stay", "needed",
		    "flight", "stay cost", "total");
		legsHeaderShown_ = true;
	}
	fprintf(out_, "  %3d  ", s.Number);
	cityName(s.City, 25);
	fprintf(out_, "  %6d  ", s.Day);
	if (s.Weekday >= 1)
		fprintf(out_, "%7d", s.Weekday);
	else
		fprintf(out_, "%7s", "none");
	if (complete)
		fprintf(out_, "  %4d  %6d  %11d  %11d  %11d\n", s.Stay, s.DaysNeeded, s.FlightCost, s.StayCost, s.Total);
	else
		fprintf(out_, "  %4d  %6s  %11s  %11s  %11s  (rejected)\n", s.Stay, "", "", "", "");
}

void
Explainer::legReplayed(const LegStep &step)
{
	record_.legReplayed(step);
	printLegRow(step, true);
}

// --- The verdict and its reason -----------------------------------------------

void
Explainer::decided(const Decision &d, const LegStep &step)
{
	record_.decided(d, step);
	if (rejectsNamedLeg(d))
		printLegRow(step, false);
	if (d.Why == Reason::ClaimAboveJury)
		fprintf(out_, "The claimed cost is above the jury's: the replay goes on, to show whether the trip itself is valid and what it costs (the verdict stays)\n");
}

void
Explainer::tripDecided(const Decision &d, const LegStep &step)
{
	record_.tripDecided(d, step);
	if (rejectsNamedLeg(d))
		printLegRow(step, false);
}

void
Explainer::showVerdict()
{
	const Decision &d = replay_.Verdict;
	fprintf(out_, "Verdict: %u %s\n", verdictCode(d.V), verdictMessage(d.V));
	fprintf(out_, "Why: %s\n", juryReason(replay_).c_str());
}
