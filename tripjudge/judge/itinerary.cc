// The replay's pieces that do not depend on the observer.

#include "itinerary.h"

#include <cstring>

TextInput AnswerFile;
TextInput OutputFile;
TextOutput VerdictFile;
int32_t JuryCost;
int32_t ClaimedCost;
Leg Itinerary[MaxCities + 2];
bool Visited[MaxCities + 1];
int32_t Total;
LongString LegLine;
ByteString<CityNameSize> LegName;
uint8_t Weekday;
int16_t WorkLeft;
int16_t DaysNeeded;

void
clearItinerary()
{
	memset(&AnswerFile, 0, sizeof AnswerFile);
	memset(&OutputFile, 0, sizeof OutputFile);
	memset(&VerdictFile, 0, sizeof VerdictFile);
	JuryCost = ClaimedCost = Total = 0;
	memset(Itinerary, 0, sizeof Itinerary);
	memset(Visited, 0, sizeof Visited);
	memset(&LegLine, 0, sizeof LegLine);
	memset(&LegName, 0, sizeof LegName);
	Weekday = 0;
	WorkLeft = DaysNeeded = 0;
}

void
bindByArgument(TextFile &f, TripFile which)
{
	assignName(f, paramStr((int)which));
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
	WorkLeft = workDays;
	DaysNeeded = 0;
	Weekday = (uint8_t)weekday(arrivalDay);
	while (WorkLeft > 0) {
		if (++Weekday == 8)
			Weekday = 1;
		if (Weekday < 6)
			WorkLeft--;
		DaysNeeded++;
	}
	return DaysNeeded;
}

static bool
isDigit(uint8_t c)
{
	return c >= '0' && c <= '9';
}

Reason
splitLegLine(int16_t *day, int *nameBytes)
{
	int p = 0;
	while (p < LegLine.Length && !isDigit(LegLine.Bytes[p]))
		p++;
	if (p == LegLine.Length)
		return Reason::NoDigit;
	int q = p;
	while (q > 0 && LegLine.Bytes[q - 1] == ' ')
		q--;
	*nameBytes = q;
	if (q > CityNameSize)
		return Reason::NameTooLong;
	LegName.assign(LegLine.Bytes, (size_t)q);

	// The day number wraps modulo 65536.
	uint16_t d = (uint16_t)(LegLine.Bytes[p] - '0');
	while (p + 1 < LegLine.Length && isDigit(LegLine.Bytes[p + 1])) {
		p++;
		d = (uint16_t)(d * 10u + (unsigned)(LegLine.Bytes[p] - '0'));
	}
	*day = (int16_t)d;
	return Reason::CostMatches;
}

int
lookUpCity()
{
	for (int c = 0; c <= CityCount; c++)
		if (CityTable[c].Name == LegName)
			return c;
	return -1;
}
