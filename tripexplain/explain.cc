// What tripexplain prints: the test, the costs, one row per leg and the
// reason for the verdict.

#include "explain.h"

#include <climits>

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
	fprintf(out_, "The claimed cost: %d\n", claimed);
}

// --- Legs --------------------------------------------------------------------

void
Explainer::legLineStarts(int leg)
{
	legLines_[leg] = outputLineEndsConsumed() + 1;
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
	printLegRow(step, true);
}

// --- The verdict and its reason -----------------------------------------------

static void
listWeekdays(FILE *out, const RouteEntry &r)
{
	bool any = false;
	for (int d = 1; d <= 7; d++) {
		if (r.Days[d]) {
			fprintf(out, any ? ", %d" : "%d", d);
			any = true;
		}
	}
	if (!any)
		fputs("no weekday", out);
}

// The days off that the count of working days passes, from the day after
// arrival on: "days 6 and 7 are days off".
static void
listDaysOff(FILE *out, int arrivalWeekday, int daysNeeded)
{
	int offs[400];
	int n = 0;
	int w = arrivalWeekday;
	for (int i = 0; i < daysNeeded && n < 400; i++) {
		if (++w == 8)
			w = 1;
		if (w >= 6)
			offs[n++] = w;
	}
	if (n == 0)
		return;
	if (n == 1) {
		fprintf(out, "; day %d is a day off", offs[0]);
		return;
	}
	fputs("; days ", out);
	for (int i = 0; i < n && i < 6; i++)
		fprintf(out, i == 0 ? "%d" : (i == n - 1 ? " and %d" : ", %d"), offs[i]);
	if (n > 6)
		fputs(", …", out);
	fputs(" are days off", out);
}

static const char *
plural(int n, const char *one, const char *many)
{
	return n == 1 ? one : many;
}

void
Explainer::explain(const Decision &d, const LegStep &s)
{
	FILE *o = out_;
	int k = d.LegNumber;
	switch (d.Why) {
	case Reason::AnswerFailed:
		// An answer file that could not be opened fails once more when it
		// is closed, as a file that is not open, and that code is latched.
		fprintf(o, "the answer file could not be read (code %u: %s)", d.Status,
		    d.Status == CodeNotOpen ? "it could not be opened"
		    : d.Status == CodeBadNumber ? "its first token is no number" : "a read failed");
		break;
	case Reason::OutputOpenFailed:
		fprintf(o, "the output file could not be opened (code %u)", d.Status);
		break;
	case Reason::OutputEmpty:
		fputs("the output file holds nothing to read", o);
		break;
	case Reason::OutputReadFailed:
		if (d.Status == CodeBadNumber && k == 0)
			fprintf(o, "the first token of the output file is no valid number (code %u)", d.Status);
		else
			fprintf(o, "reading the output file failed (code %u)", d.Status);
		break;
	case Reason::ZeroShortcut:
		fputs("the claimed cost and the jury's cost are both 0 and nothing follows: accepted without an itinerary", o);
		break;
	case Reason::ClaimAboveJury:
		fprintf(o, "the claimed cost %d is above the jury's %d", ClaimedCost, JuryCost);
		break;
	case Reason::OutputTooShort:
		fprintf(o, "the output ends before leg %d; the test needs %d %s", k, CityCount + 1, plural(CityCount + 1, "leg", "legs"));
		break;
	case Reason::NoDigit:
		fprintf(o, "line %d (leg %d) holds no day number: \"", lineOf(k), k);
		printCp866(o, s.Line->Bytes, s.Line->Length);
		fputc('"', o);
		break;
	case Reason::NameTooLong:
		fprintf(o, "line %d (leg %d) names no city of the test: its name part has %d bytes, more than the %d of any city name",
		    lineOf(k), k, s.NameBytes, CityNameSize);
		break;
	case Reason::UnknownCity:
		fprintf(o, "line %d (leg %d) names no city of the test: \"", lineOf(k), k);
		printCp866(o, s.Name->Bytes, s.Name->Length);
		fputc('"', o);
		break;
	case Reason::CityTwice: {
		int earlier = 0;
		for (int i = 1; i < k; i++)
			if (Itinerary[i].City == s.City)
				earlier = i;
		fprintf(o, "leg %d: ", k);
		cityName(s.City);
		fprintf(o, " was named already, by leg %d", earlier);
		break;
	}
	case Reason::NoRoute:
		fprintf(o, "leg %d: no flight from ", k);
		cityName(s.From);
		fputs(" to ", o);
		cityName(s.City);
		fputs(" at all", o);
		break;
	case Reason::NoFlightOnDay:
		if (s.Weekday < 1) {
			fprintf(o, "leg %d: day %u is %d as a 16-bit number, which has no weekday, so no flight runs on it", k,
			    (unsigned)(uint16_t)s.Day, s.Day);
			break;
		}
		fprintf(o, "leg %d: no flight from ", k);
		cityName(s.From);
		fputs(" to ", o);
		cityName(s.City);
		fprintf(o, " on weekday %d (it runs on ", s.Weekday);
		listWeekdays(o, RouteTable[s.From][s.City]);
		fputc(')', o);
		break;
	case Reason::StayTooShort: {
		int arrival = weekday(s.FromDay);
		fprintf(o, "leg %d: the stay in ", k);
		cityName(s.From);
		fprintf(o, " is %d %s, %d %s needed (arrived on weekday %d", s.Stay, plural(s.Stay, "day", "days"), s.DaysNeeded,
		    plural(s.DaysNeeded, "is", "are"), arrival);
		listDaysOff(o, arrival, s.DaysNeeded);
		fputc(')', o);
		break;
	}
	case Reason::CostDiffers:
		fprintf(o, "the replayed cost is %d, the claimed cost %d", Total, ClaimedCost);
		break;
	case Reason::CostMatches:
		fprintf(o, "every city is named once, every flight runs and every stay is long enough; the replayed cost %d equals the claimed cost, which is not above the jury's %d",
		    Total, JuryCost);
		break;
	}
}

void
Explainer::decided(const Decision &d, const LegStep &step)
{
	bool legRejected = d.LegNumber > 0 &&
	    (d.Why == Reason::CityTwice || d.Why == Reason::NoRoute || d.Why == Reason::NoFlightOnDay || d.Why == Reason::StayTooShort);
	if (legRejected)
		printLegRow(step, false);
	fprintf(out_, "Verdict: %u %s\n", verdictCode(d.V), verdictMessage(d.V));
	fputs("Why: ", out_);
	explain(d, step);
	fputc('\n', out_);
}

// --- Binding by whole paths ----------------------------------------------------

static const char *paths[4];
static uint64_t lineEndsBefore;	// in the output file's buffers already passed
static TextHook outputRefill;

// A refill runs only once every byte of the buffer is consumed, so the
// buffer's line ends all lie behind the reads by then.
static uint16_t
countingRefill(TextFile &f)
{
	lineEndsBefore += lineEndsConsumed(f);
	return outputRefill(f);
}

static uint16_t
openWholePath(TextFile &f)
{
	TripFile which = &f == &AnswerFile ? TripFile::Answer : &f == &OutputFile ? TripFile::Output : TripFile::Problem;
	uint16_t code = openTextPath(f, paths[(int)which]);
	if (code == 0 && which == TripFile::Output) {
		outputRefill = f.transferHook;
		f.transferHook = countingRefill;
		lineEndsBefore = 0;
	}
	return code;
}

void
setExplainPaths(const char *answer, const char *output, const char *problem)
{
	paths[(int)TripFile::Answer] = answer;
	paths[(int)TripFile::Output] = output;
	paths[(int)TripFile::Problem] = problem;
}

void
bindByPath(TextFile &f, TripFile which)
{
	assignName(f, paths[(int)which]);
	f.openHook = openWholePath;
}

// A line number is an int; an output of more line ends than that holds
// (gigabytes of them) gets the largest one that a following + 1 leaves
// valid, rather than an overflow.
int
outputLineEndsConsumed()
{
	uint64_t n = lineEndsBefore + lineEndsConsumed(OutputFile);
	return n < (uint64_t)INT_MAX ? (int)n : INT_MAX - 1;
}
