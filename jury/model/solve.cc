// The dynamic program. Whatever tables the reader fills, a leg costs less
// than 2^24 in magnitude (prices and day costs are 16-bit, stays under 512
// days), so eleven legs sum safely in 32 bits.

#include "solve.h"

#include "itinerary.h"

static constexpr int MaxMasks = 1 << (MaxCities + 1);
static constexpr int32_t Unreached = INT32_MAX;

// Weekdays 1..7 are stored at 0..6. Of two ways of the same cost to a
// state the one of fewer days wins, so that the itinerary printed is the
// shortest of the cheapest.
static int32_t Best[MaxMasks][MaxCities + 1][7];
static int16_t Days[MaxMasks][MaxCities + 1][7];

// How a state was reached: the previous city and arrival weekday and the
// stay there, packed as city | weekday index << 4 | stay << 7.
static uint16_t Came[MaxMasks][MaxCities + 1][7];

// Worked out once a test: the stay in a city arrived at on weekday w that
// ends the day before weekday x (the least one that holds its working days),
// and the weekdays each flight runs on.
static int16_t StayUntil[MaxCities + 1][7][7];
static int32_t StayCost[MaxCities + 1][7][7];
namespace {
struct FlightDays {
	int Count;
	uint8_t Weekday[7];
};
} // namespace
static FlightDays Runs[MaxCities + 1][MaxCities + 1];

static int
daysNeeded(uint8_t workDays, int arrivalWeekday)
{
	// The judge's own count, from a day of that weekday.
	return countDaysNeeded(workDays, (int16_t)arrivalWeekday);
}

// A flight that leaves stay + 1 days after arrival leaves on weekday
// (w + stay) mod 7 + 1; of the seven stays from the need on, one leaves on
// each weekday.
static void
prepareTables(int cities)
{
	for (int c = 0; c < cities; c++) {
		for (int w = 1; w <= 7; w++) {
			int need = daysNeeded(CityTable[c].WorkDays, w);
			for (int stay = need; stay <= need + 6; stay++) {
				int x = (w + stay) % 7 + 1;
				StayUntil[c][w - 1][x - 1] = (int16_t)stay;
				StayCost[c][w - 1][x - 1] = CityTable[c].DayCost * stay;
			}
		}
		for (int to = 0; to < cities; to++) {
			FlightDays &f = Runs[c][to];
			f.Count = 0;
			if (RouteTable[c][to].Cost == NoFlight)
				continue;
			for (int x = 1; x <= 7; x++)
				if (RouteTable[c][to].Days[x])
					f.Weekday[f.Count++] = (uint8_t)x;
		}
	}
}

static void
relax(int mask, int city, int w, int32_t cost, int days, int from, int fromW, int stay)
{
	int32_t &best = Best[mask][city][w - 1];
	int16_t &bestDays = Days[mask][city][w - 1];
	if (cost < best || (cost == best && days < bestDays)) {
		best = cost;
		bestDays = (int16_t)days;
		Came[mask][city][w - 1] = (uint16_t)(from | (fromW - 1) << 4 | stay << 7);
	}
}

// Every flight out of a city reached with the cities of mask visited. The
// stay comes first: for each weekday of leaving, the cheapest of the
// arrivals with the stay that reaches it; then each flight leaves on its
// weekdays. In two steps the work is 7 x 7 + 7 x 11, not 7 x 7 x 11.
static void
expandCity(int mask, int city)
{
	int32_t leaveCost[7];
	int16_t leaveDays[7];
	int8_t arrivedOn[7];
	bool any = false;
	for (int x = 0; x < 7; x++) {
		leaveCost[x] = Unreached;
		leaveDays[x] = 0;
		arrivedOn[x] = 0;
		for (int w = 0; w < 7; w++) {
			if (Best[mask][city][w] == Unreached)
				continue;
			int32_t cost = Best[mask][city][w] + StayCost[city][w][x];
			int days = Days[mask][city][w] + StayUntil[city][w][x] + 1;
			if (cost < leaveCost[x] || (cost == leaveCost[x] && days < leaveDays[x])) {
				leaveCost[x] = cost;
				leaveDays[x] = (int16_t)days;
				arrivedOn[x] = (int8_t)(w + 1);
				any = true;
			}
		}
	}
	if (!any)
		return;
	for (int to = 0; to <= CityCount; to++) {
		if (mask >> to & 1)
			continue;
		const FlightDays &f = Runs[city][to];
		const int32_t price = RouteTable[city][to].Cost;
		for (int k = 0; k < f.Count; k++) {
			int x = f.Weekday[k];
			if (leaveCost[x - 1] == Unreached)
				continue;
			int w = arrivedOn[x - 1];
			relax(mask | 1 << to, to, x, leaveCost[x - 1] + price, leaveDays[x - 1], city, w, StayUntil[city][w - 1][x - 1]);
		}
	}
}

int
longestUsefulStay(uint8_t workDays)
{
	int most = 0;
	for (int w = 1; w <= 7; w++) {
		int need = daysNeeded(workDays, w);
		if (need > most)
			most = need;
	}
	return most + 6;
}

TripPlan
solveTrip()
{
	TripPlan plan{};
	if (CityCount < 0 || CityCount > MaxCities)
		return plan;
	const int cities = CityCount + 1;
	const int full = (1 << cities) - 1;
	prepareTables(cities);
	for (int mask = 0; mask <= full; mask++)
		for (int c = 0; c < cities; c++)
			for (int w = 0; w < 7; w++)
				Best[mask][c][w] = Unreached;

	// The trip starts at home on day 0, weekday 7; the home city is not
	// visited until a leg names it.
	Best[0][0][6] = 0;
	Days[0][0][6] = 0;
	for (int mask = 0; mask < full; mask++)
		for (int c = 0; c < cities; c++)
			if (mask >> c & 1 || (mask == 0 && c == 0))
				expandCity(mask, c);

	int endCity = -1, endW = 0;
	for (int c = 0; c < cities; c++)
		for (int w = 1; w <= 7; w++)
			if (Best[full][c][w - 1] != Unreached && (endCity < 0 || Best[full][c][w - 1] < Best[full][endCity][endW - 1]
			    || (Best[full][c][w - 1] == Best[full][endCity][endW - 1] && Days[full][c][w - 1] < Days[full][endCity][endW - 1]))) {
				endCity = c;
				endW = w;
			}
	if (endCity < 0)
		return plan;

	plan.Feasible = true;
	plan.Cost = Best[full][endCity][endW - 1];
	plan.Legs = cities;

	// Walk back to the start, keeping each leg's city and the stay before
	// its flight; then count the days forward from day 0.
	int stays[MaxCities + 1];
	int mask = full, city = endCity, w = endW;
	for (int k = cities - 1; k >= 0; k--) {
		uint16_t came = Came[mask][city][w - 1];
		plan.Leg[k].City = (uint8_t)city;
		stays[k] = came >> 7;
		mask &= ~(1 << city);
		city = came & 15;
		w = (came >> 4 & 7) + 1;
	}
	int day = 0;
	for (int k = 0; k < cities; k++) {
		day += stays[k] + 1;
		plan.Leg[k].Day = (int16_t)day;
	}
	return plan;
}
