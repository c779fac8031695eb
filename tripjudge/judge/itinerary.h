// The itinerary judge: the jury's cost, the contestant's claimed cost and
// the replay of the itinerary leg by leg against the route network.
//
// Judging the output is one template over an observer that is told what
// each step saw. The judge's own observer is empty, so it costs nothing; an
// explaining tool watches the very same replay and never disagrees with a
// verdict.
#ifndef TRIPJUDGE_JUDGE_ITINERARY_H
#define TRIPJUDGE_JUDGE_ITINERARY_H

#include <cstdint>
#include <type_traits>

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
	AnswerFailed,		// the answer file failed to open or read
	OutputOpenFailed,	// the output file could not be opened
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

using CityName = ByteString<CityNameSize>;

// What one leg of the replay saw, for an observer.
struct LegStep {
	int Number;		// 1 up to CityCount + 1
	uint8_t From;		// the previous leg's city
	uint8_t City;		// the city named, when there is one
	int16_t FromDay;
	int16_t Day;
	int NameBytes;		// the leg line's name part, trailing spaces trimmed
	int Weekday;		// weekday of Day; 0 for no weekday
	uint8_t Stay;		// days in From between the two flights
	int16_t DaysNeeded;
	int32_t FlightCost;
	int32_t StayCost;
	int32_t Total;		// after this leg
	const LongString *Line;	// the leg line as read, once there is one
	const CityName *Name;	// its name part, once the line was split
};

struct Decision {
	Verdict V;
	Reason Why;
	int LegNumber;		// the leg that decided, 0 when none did
	uint16_t Status;	// the failed file's code, for the three failures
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

// The start that tripjudge and tripexplain share: the program frame, then
// the tables and the judge's variables cleared.
void startTripRun();

// Names each input file by the binding, before any is opened.
void bindTripFiles(void (*bind)(TextFile &, TripFile));

// The judge's own binding: argument n of the command tail.
void bindByArgument(TextFile &f, TripFile which);

// Reads the jury's cost, the answer file's first number. A failure only
// latches: it stays pending until the output file is opened, so that it is
// reported as the answer file's failure.
int32_t readJuryCost();

// weekday(x): x modulo 7, 0 taken as 7, for a day of 0 or more; 0 (no
// weekday) for a negative day, one whose 16-bit value is 32768 or more.
int weekday(int16_t day);

// Calendar days from the day after arrival up to the last working day that
// the city requires.
int16_t countDaysNeeded(uint8_t workDays, int16_t arrivalDay);

// Whether a leg line can name a leg, and what it holds when it can.
enum class LegLineUse : uint8_t {
	Usable,
	NoDigit,	// no day number
	NameTooLong,	// the name part has more than 25 bytes
};

struct LegSplit {
	LegLineUse Use;
	int16_t Day;		// when Usable
	int NameBytes;		// the name part's length, trailing spaces trimmed
};

// Splits a leg line at its first digit into the name part, stored in name
// when it fits, and the day number.
LegSplit splitLegLine(const LongString &line, CityName &name);

// The lowest city index whose name equals name, or -1.
int lookUpCity(const CityName &name);

// An observer that watches nothing.
//
// An observer whose type says `static constexpr bool ReplaysPastClaim =
// true` is shown the rest of the replay after a claim above the jury's
// cost: the legs, then the trip's own outcome through tripDecided. The
// decision stays the claim's; the observer only learns whether the trip
// itself was valid and what it costs. Any other observer (the judge's) is
// left at the claim, so judging costs nothing more.
//
// Written without C++20's requires-expression: the judge's sources also go
// into the problem package's accepted submission, which contest systems
// compile with their compiler's default standard (C++17 for g++ 12).
template <class Observer, class = void>
struct ReplaysPastClaimOf : std::false_type {};
template <class Observer>
struct ReplaysPastClaimOf<Observer, std::void_t<decltype(Observer::ReplaysPastClaim)>>
	: std::bool_constant<Observer::ReplaysPastClaim> {};
template <class Observer>
constexpr bool replaysPastClaim = ReplaysPastClaimOf<Observer>::value;

struct QuietObserver {
	void testRead() {}
	void juryCostRead(int32_t) {}
	void claimedCostRead(int32_t) {}
	void legLineStarts(int) {}
	void legReplayed(const LegStep &) {}
	void decided(const Decision &, const LegStep &) {}
};

// Judges the output file against the tables and JuryCost, telling the
// observer each step, and returns the decision. Every decision is made by
// one rule: a failure still latched when it is made is the decision's. It
// is the answer file's or the output's open failure where those decide;
// anywhere else it is a read of the output that failed, a format error
// whatever the step found. Taking it clears the latch, so that the verdict
// can be written.
template <class Observer>
Decision
judgeOutput(Observer &watch)
{
	LegStep step{};
	bool pastClaim = false;
	Decision claimDecision{};
	auto decide = [&](Verdict v, Reason why, int leg) {
		Decision d{ v, why, leg, takeIoStatus() };
		bool fileFailed = why == Reason::AnswerFailed || why == Reason::OutputOpenFailed;
		if (d.Status != 0 && !fileFailed) {
			d.V = Verdict::WrongOutputFormat;
			d.Why = Reason::OutputReadFailed;
		}
		if constexpr (replaysPastClaim<Observer>) {
			if (pastClaim) {
				watch.tripDecided(d, step);
				return claimDecision;
			}
		}
		watch.decided(d, step);
		return d;
	};

	openRead(OutputFile);
	if (OutputFile.Mode != ModeInput)
		return decide(Verdict::WrongOutputFormat, Reason::OutputOpenFailed, 0);
	if (ioStatus != 0)
		return decide(Verdict::WrongOutputFormat, Reason::AnswerFailed, 0);
	if (atEof(OutputFile))
		return decide(Verdict::WrongOutputFormat, Reason::OutputEmpty, 0);

	ClaimedCost = readNumber(OutputFile);
	skipLine(OutputFile);
	watch.claimedCostRead(ClaimedCost);
	if (ioStatus != 0)
		return decide(Verdict::WrongOutputFormat, Reason::OutputReadFailed, 0);
	if (ClaimedCost == 0 && JuryCost == 0 && atEof(OutputFile))
		return decide(Verdict::Ok, Reason::ZeroShortcut, 0);
	if (ClaimedCost > JuryCost) {
		claimDecision = decide(Verdict::WrongAnswer, Reason::ClaimAboveJury, 0);
		if constexpr (!replaysPastClaim<Observer>)
			return claimDecision;
		pastClaim = true;
	}

	Itinerary[0] = Leg{ 0, 0, 0 };
	Total = 0;
	for (int i = 0; i <= CityCount; i++)
		Visited[i] = false;

	LongString line{};
	CityName name{};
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
		readLine(OutputFile, 255, line);
		skipLine(OutputFile);
		step.Line = &line;

		LegSplit split = splitLegLine(line, name);
		step.NameBytes = split.NameBytes;
		if (split.Use == LegLineUse::NoDigit)
			return decide(Verdict::WrongOutputFormat, Reason::NoDigit, k);
		if (split.Use == LegLineUse::NameTooLong)
			return decide(Verdict::WrongFormat, Reason::NameTooLong, k);
		step.Name = &name;
		step.Day = split.Day;
		step.Weekday = weekday(split.Day);

		int c = lookUpCity(name);
		if (c < 0)
			return decide(Verdict::WrongFormat, Reason::UnknownCity, k);
		step.City = (uint8_t)c;
		if (Visited[c])
			return decide(Verdict::WrongAnswer, Reason::CityTwice, k);
		Visited[c] = true;

		Itinerary[k] = Leg{ (uint8_t)c, split.Day, 0 };
		prev.Stay = (uint8_t)((uint16_t)split.Day - (uint16_t)prev.Day - 1u);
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

// The judging's steps in their order, written once for tripjudge's run and
// for every replay (tripreplay, tripexplain): the program frame and the
// tables, the files named by bind, the problem file (a broken one ends the
// program here with the judge's run-time error, before any other file is
// touched), the jury's cost, then the output judged. Beside judgeOutput's
// calls the observer is told testRead() once the problem file is read and
// juryCostRead(cost) once the jury's cost is: tripjudge creates its verdict
// file there, tripexplain shows the test and the cost.
template <class Observer>
Decision
judgeSteps(void (*bind)(TextFile &, TripFile), Observer &watch)
{
	startTripRun();
	bindTripFiles(bind);
	readProblemFile();
	watch.testRead();
	JuryCost = readJuryCost();
	watch.juryCostRead(JuryCost);
	return judgeOutput(watch);
}

#endif
