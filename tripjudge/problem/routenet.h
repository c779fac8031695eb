// The test's route network: the cities with their day costs and working
// days, and the weekly flights between them, read once from the problem
// file and only read afterwards.
#ifndef TRIPJUDGE_PROBLEM_ROUTENET_H
#define TRIPJUDGE_PROBLEM_ROUTENET_H

#include <cstdint>

#include "bytestring.h"
#include "textfile.h"

constexpr int MaxCities = 10;		// besides the home city
constexpr int CityNameSize = 25;

struct CityEntry {
	ByteString<CityNameSize> Name;
	int32_t DayCost;
	uint8_t WorkDays;
};

struct RouteEntry {
	int32_t Cost;		// -1: no flight
	bool Days[8];		// Days[1..7], by weekday; Days[0] is never set
};

constexpr int32_t NoFlight = -1;

// The home city, "Новониколаевск" in code page 866.
constexpr uint8_t HomeCityName[] = { 0x8D, 0xAE, 0xA2, 0xAE, 0xAD, 0xA8, 0xAA,
	0xAE, 0xAB, 0xA0, 0xA5, 0xA2, 0xE1, 0xAA };

// Run-time errors of a problem file the tables cannot hold.
constexpr uint16_t ErrorCityLineCut = 100;	// the data ends inside a city line
constexpr uint16_t ErrorTooManyCities = 201;	// CityCount above 10

// A digit ends a city's name, in the problem file and in a leg line alike.
inline bool
isDecimalDigit(uint8_t c)
{
	return c >= '0' && c <= '9';
}

// The length of a name without the spaces at its end. Only spaces go: a
// tab before the number stays part of the name.
inline size_t
withoutTrailingSpaces(const uint8_t *bytes, size_t n)
{
	while (n > 0 && bytes[n - 1] == ' ')
		n--;
	return n;
}

extern int16_t CityCount;
extern CityEntry CityTable[MaxCities + 1];
extern RouteEntry RouteTable[MaxCities + 1][MaxCities + 1];
extern TextInput ProblemFile;

// Opens ProblemFile (bound by the caller), fills the tables and closes it.
// The first failure ends the program with a run-time error.
void readProblemFile();

// Clears the tables, as at program start.
void clearRouteNetwork();

#endif
