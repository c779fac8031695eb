#include "shrink.h"

#include <cstddef>
#include <cstdlib>

#include "process.h"

// Whether test a is smaller than b: fewer lines, or as many and fewer
// bytes. A lower option that makes the same test (a lower density where
// every flight is needed) shrinks nothing.
static bool
smallerTest(const std::string &a, const std::string &b)
{
	size_t linesA = 0, linesB = 0;
	for (char c : a)
		linesA += c == '\n';
	for (char c : b)
		linesB += c == '\n';
	return linesA < linesB || (linesA == linesB && a.size() < b.size());
}

// Tries the option at each value, smallest first, below the value it has
// (fallback: tripgen's default), and keeps the first on which the
// candidate fails the generated test as it failed.
static void
lowerOption(const StressSetup &setup, Shrunk &best, Outcome how, const char *name, const char *fallback,
    const std::vector<int> &values)
{
	int current = atoi(genOption(best.Gen, name, fallback).c_str());
	for (int v : values) {
		if (v >= current || interrupted())
			return;
		GenOptions gen = best.Gen;
		setGenOption(gen, name, std::to_string(v));
		std::string test, error;
		if (!generateTest(setup, gen, test, error))
			continue;
		if (!smallerTest(test, best.T.Test))
			continue;
		Trial t = runTrial(setup, test);
		if (t.O == how) {
			best.Gen = gen;
			best.T = t;
			best.Smaller = true;
			return;
		}
	}
}

static void
shrinkBySize(const StressSetup &setup, Shrunk &best, Outcome how)
{
	// The density is tried on the number of cities found here, not on the original one.
	lowerOption(setup, best, how, "--cities", "5", { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
	lowerOption(setup, best, how, "--density", "50", { 0, 10, 25, 50, 75 });
}

// The test's lines, each with its line end.
static std::vector<std::string>
linesOf(const std::string &test)
{
	std::vector<std::string> lines;
	size_t from = 0;
	while (from < test.size()) {
		size_t end = test.find('\n', from);
		// A last line without a line end is kept as it is, so joined gives back the same bytes.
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
	// Dropping one line can make another one superfluous, so passes repeat until one drops
	// nothing.
	while (dropped && !interrupted()) {
		dropped = false;
		// Going from the end, an erased line does not move those still to be tried. With 8 lines
		// and firstFlight 4, i takes 7, 6, 5, 4.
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
