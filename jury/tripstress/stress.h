// One stress run: the tools it starts, a test from tripgen's options, and
// what the candidate made of it.
#ifndef TRIPSTRESS_STRESS_H
#define TRIPSTRESS_STRESS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct StressTools {
	std::string Gen, Solve, Bridge, Explain;
};

struct StressSetup {
	StressTools Tools;
	std::vector<std::string> Candidate;
	bool Utf8 = true;		// tests in UTF-8 with LF, else code page 866 with CR LF
	double TimeLimit = 2;		// seconds of wall-clock time per run of the candidate
	std::string Scratch;		// where each try's files are written
};

// tripgen's options for one test, in the order given; a later one of a
// name replaces an earlier one, as tripgen takes them.
using GenOptions = std::vector<std::pair<std::string, std::string>>;

void setGenOption(GenOptions &options, const std::string &name, const std::string &value);
// The option's value, or fallback when it is not among them.
std::string genOption(const GenOptions &options, const std::string &name, const std::string &fallback);
// The tripgen command line of a test, as the jury would type it.
std::string genCommand(const GenOptions &options, bool utf8);

enum class Outcome { Passed, Rejected, Crashed, TimedOut, NoOutput, ToolFailed };

// One test and the candidate's run on it.
struct Trial {
	Outcome O = Outcome::ToolFailed;
	std::string Test;	// the problem file's bytes
	std::string Answer;	// tripsolve's answer: the jury's cost
	std::string Output;	// what the candidate wrote
	std::string Reason;	// the judge's message, how the run ended, or the tool's fault
};

// Writes the test to the scratch directory, has tripsolve answer it and the
// candidate run on it, and judges the output. A test that tripsolve finds
// no itinerary for (a shrinking step's) is ToolFailed, as its other faults.
Trial runTrial(const StressSetup &setup, const std::string &test);
// tripgen's test for these options; false and the reason when it fails,
// with refused set when tripgen refused its command line (a usage status,
// or a value it calls bad).
bool generateTest(const StressSetup &setup, const GenOptions &options, std::string &test, std::string &error,
    bool *refused = nullptr);
// tripexplain's "Why:" line for a rejection (empty for another outcome),
// or a note of why it cannot say.
std::string explainTrial(const StressSetup &setup, const Trial &trial);
// Whether the candidate's output was rejected with a claimed cost above
// the jury's: the judge rejects such a claim whatever the trip is, and the
// jury wants to see the cheaper trip.
bool claimAboveJury(const Trial &trial);
// tripsolve's itinerary for the trial's test (its output with --itinerary,
// in the tests' text), or a note in parentheses of why there is none.
std::string juryItinerary(const StressSetup &setup, const Trial &trial);
// What a failing outcome is, in words.
std::string outcomeText(const Trial &trial);

#endif
