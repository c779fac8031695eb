// Reading the problem file. Every statement, open, close and end test is
// followed by checkIo, so the first failure stops the judge before any of
// its other files is touched. The reader stores nothing outside the tables
// and always ends, whatever the file holds.

#include "routenet.h"

#include <cstring>

#include "program.h"

int16_t CityCount;
CityEntry CityTable[MaxCities + 1];
RouteEntry RouteTable[MaxCities + 1][MaxCities + 1];
TextInput ProblemFile;

void
clearRouteNetwork()
{
	CityCount = 0;
	memset(CityTable, 0, sizeof CityTable);
	memset(RouteTable, 0, sizeof RouteTable);
	memset(&ProblemFile, 0, sizeof ProblemFile);
}

// Each check site has its own location.
static constexpr uint16_t ReaderSegment = 0x0A3C;
static constexpr CodeLocation AtOpen{ ReaderSegment, 0x0012 };
static constexpr CodeLocation AtCityCount{ ReaderSegment, 0x0031 };
static constexpr CodeLocation AtTooManyCities{ ReaderSegment, 0x0047 };
static constexpr CodeLocation AtNameChar{ ReaderSegment, 0x00A5 };
static constexpr CodeLocation AtNameEnd{ ReaderSegment, 0x00B9 };
static constexpr CodeLocation AtCostDigit{ ReaderSegment, 0x011E };
static constexpr CodeLocation AtWorkDays{ ReaderSegment, 0x0160 };
static constexpr CodeLocation AtRoutesEnd{ ReaderSegment, 0x01D2 };
static constexpr CodeLocation AtRouteFrom{ ReaderSegment, 0x01F0 };
static constexpr CodeLocation AtRouteTo{ ReaderSegment, 0x0209 };
static constexpr CodeLocation AtRouteCost{ ReaderSegment, 0x0222 };
static constexpr CodeLocation AtCostLineEnd{ ReaderSegment, 0x0257 };
static constexpr CodeLocation AtDaysLineEnd{ ReaderSegment, 0x02A4 };
static constexpr CodeLocation AtWeekday{ ReaderSegment, 0x02C3 };
static constexpr CodeLocation AtRouteSkip{ ReaderSegment, 0x0301 };
static constexpr CodeLocation AtClose{ ReaderSegment, 0x0318 };

// The low 16 bits of a number, read as signed.
static int16_t
low16(int32_t v)
{
	return (int16_t)(uint16_t)(uint32_t)v;
}

// One read or test of the problem file and its check at a location of its
// own, so that the first failure stops the judge there.
template <class T>
static T
checked(T (*read)(TextInput &), CodeLocation where)
{
	T value = read(ProblemFile);
	checkIo(where);
	return value;
}

// The name is every byte up to the first digit, the CR LF of an empty line
// before the city line included; the first 25 are kept, and only spaces at
// the end are trimmed. Returns the digit that ended it.
static uint8_t
readCityName(CityEntry &city)
{
	city.Name.Length = 0;
	uint8_t ch = checked(readChar, AtNameChar);
	while (!isDecimalDigit(ch)) {
		// readChar gives 26 for ever once the data has ended, so the
		// name would never end: stop instead.
		if (ch == EndOfText && checked(atEndOfData, AtNameEnd))
			runtimeError(ErrorCityLineCut, AtNameEnd);
		city.Name.append(ch);
		ch = checked(readChar, AtNameChar);
	}
	city.Name.Length = (uint8_t)withoutTrailingSpaces(city.Name.Bytes, city.Name.Length);
	return ch;
}

// The day cost is the run of digits that ended the name, modulo 65536,
// read as signed. The byte after the digits is consumed with them.
static int32_t
readDayCost(uint8_t firstDigit)
{
	uint16_t v = (uint16_t)(firstDigit - '0');
	for (;;) {
		uint8_t ch = checked(readChar, AtCostDigit);
		if (!isDecimalDigit(ch))
			break;
		v = (uint16_t)(v * 10u + (unsigned)(ch - '0'));
	}
	return (int16_t)v;
}

static void
readCity(CityEntry &city)
{
	uint8_t digit = readCityName(city);
	city.DayCost = readDayCost(digit);
	city.WorkDays = (uint8_t)(uint32_t)readNumber(ProblemFile);
	skipLine(ProblemFile);
	checkIo(AtWorkDays);
}

// A line that ends right after the cost runs on every weekday; otherwise the
// numbers up to the line end are its weekdays. Weekdays outside 1..7 have no
// flag and are passed over.
static void
readWeekdays(RouteEntry &route)
{
	bool everyDay = checked(atEoln, AtCostLineEnd);
	for (int d = 1; d <= 7; d++)
		route.Days[d] = everyDay;
	if (everyDay)
		return;
	while (!checked(atEoln, AtDaysLineEnd)) {
		int16_t d = low16(checked(readNumber, AtWeekday));
		if (d >= 1 && d <= 7)
			route.Days[d] = true;
	}
}

// A route writes its whole entry, so a later line for the same pair replaces
// an earlier one. A pair outside the table is read all the same and kept
// nowhere.
static void
readRoute()
{
	int16_t from = low16(checked(readNumber, AtRouteFrom));
	int16_t to = low16(checked(readNumber, AtRouteTo));
	int16_t cost = low16(checked(readNumber, AtRouteCost));
	RouteEntry unkept;
	bool kept = from >= 0 && from <= MaxCities && to >= 0 && to <= MaxCities;
	RouteEntry &route = kept ? RouteTable[from][to] : unkept;
	route.Cost = cost;
	readWeekdays(route);
	skipLine(ProblemFile);
	checkIo(AtRouteSkip);
}

void
readProblemFile()
{
	openRead(ProblemFile);
	checkIo(AtOpen);

	CityCount = low16(readNumber(ProblemFile));
	skipLine(ProblemFile);
	checkIo(AtCityCount);
	if (CityCount > MaxCities)
		runtimeError(ErrorTooManyCities, AtTooManyCities);

	CityTable[0].Name.assign(HomeCityName, sizeof HomeCityName);
	CityTable[0].DayCost = 0;

	for (int i = 1; i <= CityCount; i++)
		readCity(CityTable[i]);

	for (int from = 0; from <= CityCount; from++)
		for (int to = 0; to <= CityCount; to++)
			RouteTable[from][to].Cost = NoFlight;

	while (!checked(atEof, AtRoutesEnd))
		readRoute();

	closeFile(ProblemFile);
	checkIo(AtClose);
}
