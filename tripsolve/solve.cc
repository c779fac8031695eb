// The dynamic program. Costs are summed in 64 bits; on a well-formed test
// the optimum stays far below the judge's 32-bit limit.

#include "solve.h"

#include <cstring>

#include "itinerary.h"

namespace {

constexpr int MaxMasks = 1 << (MaxCities + 1);
constexpr int64_t Unreached = INT64_MAX;

// Weekdays 1..7 are stored at 0..6. Of two ways of the same cost to a
// state the one of fewer days wins, so that the itinerary printed is the
// shortest of the cheapest.
int64_t Best[MaxMasks][MaxCities + 1][7];
int16_t Days[MaxMasks][MaxCities + 1][7];

// How a state was reached: the previous city and arrival weekday and the
// stay there, packed as city | weekday index << 4 | stay << 7.
uint16_t Came[MaxMasks][MaxCities + 1][7];

// The weekday of the day that lies days after a day of weekday w.
int
weekdayAfter(int w, int days)
{
	return (w - 1 + days) % 7 + 1;
}

int
daysNeeded(uint8_t workDays, int arrivalWeekday)
{
	// The judge's own count, from a day of that weekday.
	return countDaysNeeded(workDays, (int16_t)arrivalWeekday);
}

void
relax(int mask, int city, int w, int64_t cost, int days, int from, int fromW, int stay)
{
	int64_t &best = Best[mask][city][w - 1];
	int16_t &bestDays = Days[mask][city][w - 1];
	if (cost < best || (cost == best && days < bestDays)) {
		best = cost;
		bestDays = (int16_t)days;
		Came[mask][city][w - 1] = (uint16_t)(from | (fromW - 1) << 4 | stay << 7);
	}
}

// Every flight out of one state, after each of the seven useful stays.
void
expand(int mask, int city, int w, int64_t cost, int days)
{
	const CityEntry &here = CityTable[city];
	int need = daysNeeded(here.WorkDays, w);
	for (int stay = need; stay <= need + 6; stay++) {
		int departs = weekdayAfter(w, stay + 1);
		int64_t stayCost = (int64_t)here.DayCost * stay;
		for (int to = 0; to <= CityCount; to++) {
			const RouteEntry &r = RouteTable[city][to];
			if (mask >> to & 1 || r.Cost == NoFlight || !r.Days[departs])
				continue;
			relax(mask | 1 << to, to, departs, cost + stayCost + r.Cost, days + stay + 1, city, w, stay);
		}
	}
}

} // namespace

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
			for (int w = 1; w <= 7; w++)
				if (Best[mask][c][w - 1] != Unreached)
					expand(mask, c, w, Best[mask][c][w - 1], Days[mask][c][w - 1]);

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
