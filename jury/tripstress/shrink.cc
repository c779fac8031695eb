#include "shrink.h"

#include <cstddef>
#include <cstdlib>

#include "process.h"

// The candidate fails the generated test of these options as it failed.
static bool
failsAgain(const StressSetup &setup, const GenOptions &gen, Outcome how, Trial &trial)
{
	std::string test, error;
	if (!generateTest(setup, gen, test, error))
		return false;
	trial = runTrial(setup, test);
	return trial.O == how;
}

static void
shrinkBySize(const StressSetup &setup, Shrunk &best, Outcome how)
{
	int cities = atoi(genOption(best.Gen, "--cities", "5").c_str());
	for (int c = 1; c < cities && !interrupted(); c++) {
		GenOptions gen = best.Gen;
		setGenOption(gen, "--cities", std::to_string(c));
		Trial t;
		if (failsAgain(setup, gen, how, t)) {
			best.Gen = gen;
			best.T = t;
			best.Smaller = true;
			break;
		}
	}
	int density = atoi(genOption(best.Gen, "--density", "50").c_str());
	for (int d : { 0, 10, 25, 50, 75 }) {
		if (d >= density || interrupted())
			break;
		GenOptions gen = best.Gen;
		setGenOption(gen, "--density", std::to_string(d));
		Trial t;
		if (failsAgain(setup, gen, how, t)) {
			best.Gen = gen;
			best.T = t;
			best.Smaller = true;
			break;
		}
	}
}

// The test's lines, each with its line end.
static std::vector<std::string>
linesOf(const std::string &test)
{
	std::vector<std::string> lines;
	size_t from = 0;
	while (from < test.size()) {
		size_t end = test.find('\n', from);
		end = end == std::string::npos ? test.size() : end + 1;
		lines.push_back(test.substr(from, end - from));
		from = end;
	}
	return lines;
}

static std::string
joined(const std::vector<std::string> &lines)
{
	std::string text;
	for (const std::string &l : lines)
		text += l;
	return text;
}

static void
shrinkByLines(const StressSetup &setup, Shrunk &best, Outcome how)
{
	std::vector<std::string> lines = linesOf(best.T.Test);
	if (lines.empty())
		return;
	size_t firstFlight = 1 + (size_t)atoi(lines[0].c_str());
	bool dropped = true;
	while (dropped && !interrupted()) {
		dropped = false;
		for (size_t i = lines.size(); i-- > firstFlight && !interrupted();) {
			std::vector<std::string> fewer = lines;
			fewer.erase(fewer.begin() + (ptrdiff_t)i);
			Trial t = runTrial(setup, joined(fewer));
			if (t.O != how)
				continue;
			lines = fewer;
			best.T = t;
			best.DroppedLines++;
			best.Smaller = true;
			dropped = true;
		}
	}
}

Shrunk
shrinkFailure(const StressSetup &setup, const GenOptions &gen, const Trial &failing)
{
	Shrunk best;
	best.Gen = gen;
	best.T = failing;
	shrinkBySize(setup, best, failing.O);
	if (failing.O != Outcome::TimedOut)
		shrinkByLines(setup, best, failing.O);
	return best;
}
