// The rules of a well-formed test of the trip problem, and the check of a
// problem file against them.
//
// The file is scanned line by line for the faults a jury never means, and
// it is also read by tripjudge's own reader: wherever the judge's tables
// differ from what the lines say, the report tells what the judge would
// make of them. A test is valid when it has no fault and at least one
// itinerary visits every city.
#ifndef JURY_MODEL_CHECK_H
#define JURY_MODEL_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "judgetext.h"
#include "solve.h"

// One finding, tied to a line of the file (from 1), or to the whole file
// (line 0).
struct Finding {
	int Line;
	std::string Text;
};

// The most faults a report lists; the others are counted. A broken file
// can have a fault on every line, and a jury reads the first ones.
constexpr size_t ListedFaults = 100;

struct CheckReport {
	std::vector<Finding> Faults;	// the first ListedFaults faults
	size_t FaultCount = 0;		// all of them
	std::vector<Finding> Warnings;
	std::vector<Finding> JudgeReads;	// what tripjudge makes of the file
	bool WellFormed = false;	// no fault but, perhaps, that no itinerary exists
	bool Feasible = false;
	int64_t Optimum = 0;
	int Cities = 0;
	int Flights = 0;
	TripPlan Plan{};		// a cheapest itinerary, when one exists

	bool valid() const { return FaultCount == 0; }
};

// The most working days a city may have: with more, a stay that a cheapest
// itinerary may need would reach 256 days, which the judge charges modulo
// 256.
int mostWorkDays();

// The most that a price or a day cost may be.
constexpr int32_t MostCost = 32767;

// Checks a problem file in either form. On a valid test the tables of
// routenet.h hold it afterwards, as tripjudge reads it.
CheckReport checkProblem(const std::string &bytes, TextForm form);

#endif
