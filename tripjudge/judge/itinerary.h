// The itinerary judge: the jury's cost, the contestant's claimed cost and
// the replay of the itinerary leg by leg against the route network.
//
// The run is one template over an observer that is told each step. The
// judge's own observer is empty, so it costs nothing; an explaining tool can
// watch the very same run and never disagree with a verdict.
#ifndef TRIPJUDGE_JUDGE_ITINERARY_H
#define TRIPJUDGE_JUDGE_ITINERARY_H

#include <cstdint>

#include "program.h"
#include "routenet.h"
#include "bytestring.h"
#include "textfile.h"

enum class Verdict : uint8_t {
	Ok,			// 0 "OK"
	WrongAnswer,		// 1 "Wrong answer"
	WrongOutputFormat,	// 2 "Wrong output format"
	WrongFormat,		// 2 "Wrong format"
};

uint8_t verdictCode(Verdict v);
const char *verdictMessage(Verdict v);

// The step that decided.
enum class Reason : uint8_t {
	FileFailed,		// the answer or output file failed to open or read
	OutputEmpty,		// nothing to read in the output file
	OutputReadFailed,	// a failure latched while the output was read
	ZeroShortcut,		// claimed 0, jury 0, nothing more in the output
	ClaimAboveJury,
	OutputTooShort,		// the output ended before the leg
	NoDigit,		// the leg line holds no day number
	NameTooLong,		// the leg's name part has more than 25 bytes
	UnknownCity,
	CityTwice,
	NoRoute,		// no flight between the two cities at all
	NoFlightOnDay,		// the flight does not run on the leg's weekday
	StayTooShort,
	CostDiffers,
	CostMatches,
};

struct Leg {
	uint8_t City;
	int16_t Day;
	uint8_t Stay;
};

// What one leg of the replay saw, for an observer.
struct LegStep {
	int Number;		// 1 up to CityCount + 1
	uint8_t From;		// the previous leg's city
	uint8_t City;		// the city named, when there is one
	int16_t FromDay;
	int16_t Day;
	int NameBytes;		// the leg line's name part, trailing spaces trimmed
	int Weekday;		// weekday of Day; 0 or less for no weekday
	uint8_t Stay;		// days in From between the two flights
	int16_t DaysNeeded;
	int32_t FlightCost;
	int32_t StayCost;
	int32_t Total;		// after this leg
};

struct Decision {
	Verdict V;
	Reason Why;
	int LegNumber;		// the leg that decided, 0 when none did
	uint16_t Status;	// the latched code, for FileFailed and OutputReadFailed
};

// Which of the judge's input files a binding is for, by its argument number.
enum class TripFile : uint8_t { Answer = 1, Output = 2, Problem = 3 };

// The judge's files and variables.
extern TextInput AnswerFile;
extern TextInput OutputFile;
extern TextOutput VerdictFile;
extern int32_t JuryCost;
extern int32_t ClaimedCost;
extern Leg Itinerary[MaxCities + 2];
extern bool Visited[MaxCities + 1];
extern int32_t Total;
extern LongString LegLine;
extern ByteString<CityNameSize> LegName;
extern uint8_t Weekday;
extern int16_t WorkLeft;
extern int16_t DaysNeeded;

void clearItinerary();

// weekday(x): x modulo 7, 0 taken as 7, for a day of 0 or more; 0 (no
// weekday) for a negative day, one whose 16-bit value is 32768 or more.
int weekday(int16_t day);

// Calendar days from the day after arrival up to the last working day that
// the city requires; sets WorkLeft, DaysNeeded and Weekday as it goes.
int16_t countDaysNeeded(uint8_t workDays, int16_t arrivalDay);

// Splits LegLine into LegName and the day number, and tells the length of
// the name part. Returns the reason that the line cannot name a leg
// (NoDigit, NameTooLong), or CostMatches when it can.
Reason splitLegLine(int16_t *day, int *nameBytes);

// The lowest city index whose name equals LegName, or -1.
int lookUpCity();

// An observer that watches nothing.
struct QuietObserver {
	void tablesRead() {}
	void juryCostRead(int32_t) {}
	void claimedCostRead(int32_t) {}
	void legLineStarts(int) {}
	void legReplayed(const LegStep &) {}
	void decided(const Decision &, const LegStep &) {}
};

// The judge's own binding: argument n of the command tail.
void bindByArgument(TextFile &f, TripFile which);

// Every verdict from the output file's first read on goes through here: a
// failure latched while the output was read is a format error, and taking
// it clears the latch so that the verdict can be written.
inline Verdict
afterOutputRead(Verdict v, Reason &why, uint16_t &status)
{
	status = takeIoStatus();
	if (status != 0) {
		why = Reason::OutputReadFailed;
		return Verdict::WrongOutputFormat;
	}
	return v;
}

// The run up to the verdict. bindFile names each input file before it is
// opened. createVerdictFile is the judge's own step between the answer file
// and the output file; a watcher that must leave the verdict file alone
// passes one that does nothing.
template <class Observer>
Decision
decideTrip(Observer &watch, void (*bindFile)(TextFile &, TripFile), void (*createVerdictFile)())
{
	LegStep step{};
	auto decide = [&](Verdict v, Reason why, int leg) {
		Decision d{ v, why, leg, 0 };
		d.V = afterOutputRead(v, d.Why, d.Status);
		watch.decided(d, step);
		return d;
	};

	bindFile(ProblemFile, TripFile::Problem);
	readProblemFile();
	watch.tablesRead();

	// From here on failures only latch.
	bindFile(AnswerFile, TripFile::Answer);
	openRead(AnswerFile);
	JuryCost = readNumber(AnswerFile);
	skipLine(AnswerFile);
	closeFile(AnswerFile);
	watch.juryCostRead(JuryCost);

	createVerdictFile();

	bindFile(OutputFile, TripFile::Output);
	openRead(OutputFile);
	if (uint16_t status = takeIoStatus(); status != 0) {
		Decision d{ Verdict::WrongOutputFormat, Reason::FileFailed, 0, status };
		watch.decided(d, step);
		return d;
	}
	if (atEof(OutputFile))
		return decide(Verdict::WrongOutputFormat, Reason::OutputEmpty, 0);

	ClaimedCost = readNumber(OutputFile);
	skipLine(OutputFile);
	watch.claimedCostRead(ClaimedCost);
	if (uint16_t status = takeIoStatus(); status != 0) {
		Decision d{ Verdict::WrongOutputFormat, Reason::OutputReadFailed, 0, status };
		watch.decided(d, step);
		return d;
	}
	if (ClaimedCost == 0 && JuryCost == 0 && atEof(OutputFile))
		return decide(Verdict::Ok, Reason::ZeroShortcut, 0);
	if (ClaimedCost > JuryCost)
		return decide(Verdict::WrongAnswer, Reason::ClaimAboveJury, 0);

	Itinerary[0] = Leg{ 0, 0, 0 };
	Total = 0;
	for (int i = 0; i <= CityCount; i++)
		Visited[i] = false;

	const int legs = CityCount + 1;
	for (int k = 1; k <= legs; k++) {
		step = LegStep{};
		step.Number = k;
		Leg &prev = Itinerary[k - 1];
		step.From = prev.City;
		step.FromDay = prev.Day;
		step.Total = Total;

		if (atEof(OutputFile))
			return decide(Verdict::WrongOutputFormat, Reason::OutputTooShort, k);
		watch.legLineStarts(k);
		readLine(OutputFile, 255, LegLine);
		skipLine(OutputFile);

		int16_t day;
		Reason unusable = splitLegLine(&day, &step.NameBytes);
		if (unusable == Reason::NoDigit)
			return decide(Verdict::WrongOutputFormat, unusable, k);
		if (unusable == Reason::NameTooLong)
			return decide(Verdict::WrongFormat, unusable, k);
		step.Day = day;
		step.Weekday = weekday(day);

		int c = lookUpCity();
		if (c < 0)
			return decide(Verdict::WrongFormat, Reason::UnknownCity, k);
		step.City = (uint8_t)c;
		if (Visited[c])
			return decide(Verdict::WrongAnswer, Reason::CityTwice, k);
		Visited[c] = true;

		Itinerary[k] = Leg{ (uint8_t)c, day, 0 };
		prev.Stay = (uint8_t)((uint16_t)day - (uint16_t)prev.Day - 1u);
		step.Stay = prev.Stay;

		const RouteEntry &r = RouteTable[prev.City][c];
		step.FlightCost = r.Cost;
		if (r.Cost == NoFlight)
			return decide(Verdict::WrongAnswer, Reason::NoRoute, k);
		if (step.Weekday < 1 || !r.Days[step.Weekday])
			return decide(Verdict::WrongAnswer, Reason::NoFlightOnDay, k);

		step.DaysNeeded = countDaysNeeded(CityTable[prev.City].WorkDays, prev.Day);
		if (prev.Stay < step.DaysNeeded)
			return decide(Verdict::WrongAnswer, Reason::StayTooShort, k);

		// 32-bit arithmetic that wraps, through unsigned.
		uint32_t stayCost = (uint32_t)CityTable[prev.City].DayCost * prev.Stay;
		step.StayCost = (int32_t)stayCost;
		Total = (int32_t)((uint32_t)Total + (uint32_t)r.Cost + stayCost);
		step.Total = Total;
		watch.legReplayed(step);
	}

	if (Total == ClaimedCost)
		return decide(Verdict::Ok, Reason::CostMatches, 0);
	return decide(Verdict::WrongAnswer, Reason::CostDiffers, 0);
}

#endif
