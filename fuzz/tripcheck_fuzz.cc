// Runs tripcheck's whole check on arbitrary bytes, in either text form (the
// first byte chooses). Every run must end with a report, and a test it calls
// valid must come with an itinerary that names every city exactly once on
// increasing days.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "check.h"
#include "routenet.h"

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0)
		return 0;
	TextForm form = data[0] & 1 ? TextForm::Utf8 : TextForm::Judge;
	std::string bytes((const char *)data + 1, size - 1);
	CheckReport r = checkProblem(bytes, form);
	if (!r.valid())
		return 0;
	const TripPlan &plan = r.Plan;
	if (!plan.Feasible || plan.Legs != CityCount + 1 || plan.Cost < 0)
		abort();
	bool seen[MaxCities + 1] = {};
	int16_t day = 0;
	for (int k = 0; k < plan.Legs; k++) {
		if (plan.Leg[k].City > CityCount || seen[plan.Leg[k].City] || plan.Leg[k].Day <= day)
			abort();
		seen[plan.Leg[k].City] = true;
		day = plan.Leg[k].Day;
	}
	return 0;
}
