// A random well-formed test of the trip problem, the same bytes for the same
// seed and knobs on every machine: the random numbers come from a generator
// of our own, never from the library's distributions, whose results differ
// between implementations.
#ifndef JURY_MODEL_GENERATE_H
#define JURY_MODEL_GENERATE_H

#include <cstdint>
#include <string>

enum class NameScript : uint8_t { Latin, Cyrillic, Mixed };

struct Range {
	int32_t Low;
	int32_t High;
};

struct GenKnobs {
	uint64_t Seed = 0;
	int Cities = 5;			// besides the home city, 1 to 10
	int Density = 50;		// percent of the other pairs with a flight
	int FewDays = 30;		// percent of flights on 1 to 3 weekdays only
	Range Price{ 10, 1000 };
	Range DayCost{ 0, 100 };
	Range WorkDays{ 0, 5 };
	NameScript Names = NameScript::Mixed;
};

// The test in UTF-8 with LF line ends. It always has an itinerary: a
// random round trip through every city is among its flights.
std::string generateTest(const GenKnobs &knobs);

#endif
