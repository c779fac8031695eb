// The exact solver of the trip problem: the cheapest itinerary over the
// tables that tripjudge's reader filled.
//
// A dynamic program over (cities visited, city, weekday of arrival). From a
// city reached on weekday w the next flight leaves after a stay of at least
// the days its working days need from w; a stay longer than that plus 6
// days reaches no weekday that a shorter one does not, and costs no less,
// so those seven stays are all the program tries.
#ifndef JURY_MODEL_SOLVE_H
#define JURY_MODEL_SOLVE_H

#include <cstdint>

#include "routenet.h"

struct PlannedLeg {
	uint8_t City;
	int16_t Day;		// the day the leg's flight arrives
};

struct TripPlan {
	bool Feasible;
	int64_t Cost;
	int Legs;		// CityCount + 1 when feasible
	PlannedLeg Leg[MaxCities + 1];
};

// The longest stay the solver may choose in a city with these working days:
// the most days they need, from any arrival weekday, plus 6.
int longestUsefulStay(uint8_t workDays);

// The cheapest itinerary of the test in CityCount, CityTable and RouteTable.
// It expects a well-formed test (tripcheck's rules): CityCount 0..10, day
// costs and prices not negative, every useful stay below 256 days, so that
// the judge charges each stay at its true length.
TripPlan solveTrip();

#endif
