// The judge's steps and the replay's pieces that do not depend on the
// observer.

#include "itinerary.h"

#include <cstring>

#include "program.h"

// Holds the judge's shared state and the steps around and inside the replay. startTripRun clears
// everything first, then bindTripFiles names the inputs, and readJuryCost must run before
// judgeOutput, which compares the claim with JuryCost. For each leg judgeOutput splits the line,
// looks the city up and counts the days needed; verdictCode and verdictMessage turn its outcome
// into what is reported.
TextInput AnswerFile;
TextInput OutputFile;
TextOutput VerdictFile;
int32_t JuryCost;
int32_t ClaimedCost;
Leg Itinerary[MaxCities + 2];
bool Visited[MaxCities + 1];
int32_t Total;

void
startTripRun()
{
	startProgram();
	clearRouteNetwork();
	// Zeroing the file records also wipes any binding, so this has to come before bindTripFiles.
	memset(&AnswerFile, 0, sizeof AnswerFile);
	memset(&OutputFile, 0, sizeof OutputFile);
	memset(&VerdictFile, 0, sizeof VerdictFile);
	JuryCost = ClaimedCost = Total = 0;
	memset(Itinerary, 0, sizeof Itinerary);
	memset(Visited, 0, sizeof Visited);
}

void
bindTripFiles(void (*bind)(TextFile &, TripFile))
{
	bind(ProblemFile, TripFile::Problem);
	bind(AnswerFile, TripFile::Answer);
	bind(OutputFile, TripFile::Output);
}

void
bindByArgument(TextFile &f, TripFile which)
{
	assignName(f, paramStr((int)which));
}

int32_t
readJuryCost()
{
	openRead(AnswerFile);
	int32_t cost = readNumber(AnswerFile);
	skipLine(AnswerFile);
	closeFile(AnswerFile);
	return cost;
}

uint8_t
verdictCode(Verdict v)
{
	switch (v) {
	case Verdict::Ok:
		return 0;
	case Verdict::WrongAnswer:
		return 1;
	default:
		return 2;
	}
}

const char *
verdictMessage(Verdict v)
{
	switch (v) {
	case Verdict::Ok:
		return "OK";
	case Verdict::WrongAnswer:
		return "Wrong answer";
	case Verdict::WrongOutputFormat:
		return "Wrong output format";
	default:
		return "Wrong format";
	}
}

int
weekday(int16_t day)
{
	// A negative day comes before the trip's start and has no weekday,
	// whatever its remainder: -7 is not a Sunday.
	if (day < 0)
		return 0;
	int r = day % 7;
	return r == 0 ? 7 : r;
}

int16_t
countDaysNeeded(uint8_t workDays, int16_t arrivalDay)
{
	int16_t workLeft = workDays;
	int16_t daysNeeded = 0;
	// Arrival on day 5 with one working day: 6 and 7 pass, 8 becomes 1 and uses it up, so 3 is
	// returned. A negative arrival day starts from 0, so the count begins at weekday 1.
	uint8_t day = (uint8_t)weekday(arrivalDay);
	while (workLeft > 0) {
		if (++day == 8)
			day = 1;
		if (day < 6)
			workLeft--;
		daysNeeded++;
	}
	return daysNeeded;
}

LegSplit
splitLegLine(const LongString &line, CityName &name)
{
	int p = 0;
	while (p < line.Length && !isDecimalDigit(line.Bytes[p]))
		p++;
	if (p == line.Length)
		return LegSplit{ LegLineUse::NoDigit, 0, 0 };
	int nameBytes = (int)withoutTrailingSpaces(line.Bytes, (size_t)p);
	if (nameBytes > CityNameSize)
		return LegSplit{ LegLineUse::NameTooLong, 0, nameBytes };
	name.assign(line.Bytes, (size_t)nameBytes);

	// The day number wraps modulo 65536.
	uint16_t d = (uint16_t)(line.Bytes[p] - '0');
	while (p + 1 < line.Length && isDecimalDigit(line.Bytes[p + 1])) {
		p++;
		d = (uint16_t)(d * 10u + (unsigned)(line.Bytes[p] - '0'));
	}
	// A number from 32768 to 65535 turns negative here: 40000 becomes -25536, for which weekday
	// gives 0.
	return LegSplit{ LegLineUse::Usable, (int16_t)d, nameBytes };
}

int
lookUpCity(const CityName &name)
{
	// Index 0 is the home city, so a leg can name it as well.
	for (int c = 0; c <= CityCount; c++)
		if (CityTable[c].Name == name)
			return c;
	return -1;
}
