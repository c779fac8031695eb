// The solver: against a brute force over every order of the cities and
// every stay on small generated tests, and end to end, the built tripsolve
// on fixtures and tripjudge accepting every itinerary it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "check.h"
#include "generate.h"
#include "problemload.h"
#include "routenet.h"
#include "solve.h"
#include "support/harness.h"
#include "trip_cases.h"

namespace {

const std::string Solver = TRIPSOLVE_PATH;
const std::string Judge = TRIPJUDGE_PATH;
const std::string Generator = TRIPGEN_PATH;
using namespace trip;

// The days a stay must last to hold a city's working days, arriving on
// weekday w: counted here on their own, day by day.
int
neededDays(int workDays, int w)
{
	int days = 0;
	while (workDays > 0) {
		days++;
		int d = (w - 1 + days) % 7 + 1;
		if (d <= 5)
			workDays--;
	}
	return days;
}

// The cheapest cost over every order of the cities 0..CityCount and, for
// each leg, every stay from 0 to 255 days, and of the itineraries of that
// cost the fewest days (the day of the last flight); a cost of LLONG_MAX
// when none is feasible.
struct Cheapest {
	long long cost = LLONG_MAX;
	long long days = LLONG_MAX;
	bool operator<(const Cheapest &o) const { return cost != o.cost ? cost < o.cost : days < o.days; }
};

Cheapest
bruteForceBest()
{
	std::vector<int> order;
	for (int c = 0; c <= CityCount; c++)
		order.push_back(c);
	Cheapest best;
	do {
		// reach[w]: the cheapest way to stand in the leg's city, arrived
		// on weekday w, and its fewest days.
		std::vector<Cheapest> reach(8);
		reach[7] = Cheapest{ 0, 0 };
		int at = 0;
		for (int to : order) {
			std::vector<Cheapest> next(8);
			const RouteEntry &r = RouteTable[at][to];
			for (int w = 1; w <= 7 && r.Cost != NoFlight; w++) {
				if (reach[w].cost == LLONG_MAX)
					continue;
				for (int stay = neededDays(CityTable[at].WorkDays, w); stay <= 255; stay++) {
					int departs = (w - 1 + stay + 1) % 7 + 1;
					if (!r.Days[departs])
						continue;
					Cheapest c{ reach[w].cost + r.Cost + (long long)CityTable[at].DayCost * stay, reach[w].days + stay + 1 };
					next[departs] = std::min(next[departs], c);
				}
			}
			reach = next;
			at = to;
		}
		for (int w = 1; w <= 7; w++)
			best = std::min(best, reach[w]);
	} while (std::next_permutation(order.begin(), order.end()));
	return best;
}

long long
bruteForce()
{
	return bruteForceBest().cost;
}

struct Knobs {
	int cities;
	int density;
	int fewDays;
	Range workDays;
	Range dayCost;
	Range price{ 10, 1000 };
};

// A case's name in the test's name and wherever GoogleTest prints it.
std::string
knobsName(const Knobs &k)
{
	auto range = [](const Range &r) { return std::to_string(r.Low) + "to" + std::to_string(r.High); };
	return std::to_string(k.cities) + "cities_density" + std::to_string(k.density) + "_fewdays" + std::to_string(k.fewDays)
	    + "_work" + range(k.workDays) + "_daycost" + range(k.dayCost) + "_price" + range(k.price);
}

void
PrintTo(const Knobs &k, std::ostream *os)
{
	*os << knobsName(k);
}

class AgainstBruteForce : public testing::TestWithParam<Knobs> {};

TEST_P(AgainstBruteForce, SameCostInTheFewestDays)
{
	const Knobs &k = GetParam();
	for (uint64_t seed = 1; seed <= 40; seed++) {
		GenKnobs g;
		g.Seed = seed;
		g.Cities = k.cities;
		g.Density = k.density;
		g.FewDays = k.fewDays;
		g.WorkDays = k.workDays;
		g.DayCost = k.dayCost;
		g.Price = k.price;
		std::string test = judgeTextOf(generateTest(g), TextForm::Utf8);
		ASSERT_FALSE(loadProblemBytes(test).Stopped);
		Cheapest expected = bruteForceBest();
		TripPlan plan = solveTrip();
		ASSERT_TRUE(plan.Feasible) << "seed " << seed;
		EXPECT_EQ(plan.Cost, expected.cost) << "seed " << seed << "\n" << shown(test);
		// The itinerary printed is one of the fewest days among the cheapest.
		EXPECT_EQ(plan.Leg[plan.Legs - 1].Day, expected.days) << "seed " << seed << "\n" << shown(test);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, AgainstBruteForce, testing::Values(
	Knobs{ 1, 50, 50, { 0, 5 }, { 0, 100 } },
	Knobs{ 2, 30, 90, { 0, 12 }, { 0, 100 } },
	Knobs{ 3, 60, 70, { 0, 8 }, { 50, 2000 } },
	Knobs{ 4, 40, 100, { 1, 20 }, { 0, 10 } },
	Knobs{ 5, 70, 50, { 0, 6 }, { 0, 300 } },
	Knobs{ 5, 100, 100, { 0, 177 }, { 0, 32767 } },
	// Ties: with one price for every flight and no day costs, many
	// itineraries are the cheapest, and the one printed must still be of
	// the fewest days among them.
	Knobs{ 4, 100, 30, { 0, 8 }, { 0, 0 }, { 100, 100 } },
	Knobs{ 5, 70, 80, { 0, 12 }, { 0, 0 }, { 7, 7 } },
	Knobs{ 5, 100, 60, { 0, 3 }, { 0, 0 }, { 1, 2 } }),
	[](const auto &info) { return knobsName(info.param); });

// Tests where the stays matter: a day off, a flight on one weekday only.
TEST(Solver, FixedCases)
{
	struct Case {
		const char *name;
		std::string problem;
		bool feasible;
	};
	const Case cases[] = {
		{ "worked_example", Example, true },
		{ "three_cities", ThreeCities, true },
		{ "no_way_back", "1\r\nA 1 0\r\n0 1 5\r\n", false },
		{ "one_weekday_each", "2\r\nA 7 1\r\nB 3 2\r\n0 1 10 6\r\n1 2 10 2\r\n2 0 10 5\r\n", true },
		{ "flight_on_no_weekday_it_can_take", "1\r\nA 0 0\r\n0 1 1 1 2 3 4 5 6 7\r\n1 0 1 8\r\n", false },
	};
	for (const Case &c : cases) {
		ASSERT_FALSE(loadProblemBytes(c.problem).Stopped) << c.name;
		TripPlan plan = solveTrip();
		long long expected = bruteForce();
		EXPECT_EQ(plan.Feasible, c.feasible) << c.name;
		if (c.feasible)
			EXPECT_EQ(plan.Cost, expected) << c.name;
		else
			EXPECT_EQ(expected, LLONG_MAX) << c.name;
	}
}

TEST(Solver, LongestUsefulStay)
{
	// Arriving on a Friday, a city with 1 working day takes Saturday,
	// Sunday and Monday; 5 working days take a whole week.
	EXPECT_EQ(longestUsefulStay(0), 6);
	EXPECT_EQ(longestUsefulStay(1), 3 + 6);
	EXPECT_EQ(longestUsefulStay(5), 7 + 6);
	for (int w = 0; w <= 255; w++) {
		int most = 0;
		for (int d = 1; d <= 7; d++)
			most = std::max(most, neededDays(w, d));
		EXPECT_EQ(longestUsefulStay((uint8_t)w), most + 6) << w;
	}
}

RunResult
run(const std::vector<std::string> &args, const RunOptions &o = {})
{
	return runProgram(args, o);
}

TEST(TripSolve, AnswerAndItineraryOfTheWorkedExample)
{
	TempDir dir;
	std::string p = dir.write("problem", Example);
	RunResult answer = run({ Solver, p });
	EXPECT_EQ(answer.exitStatus, 0);
	EXPECT_EQ(answer.out, "220\r\n");
	RunResult itinerary = run({ Solver, "--itinerary", p });
	EXPECT_EQ(itinerary.exitStatus, 0);
	EXPECT_EQ(shown(itinerary.out), shown(lines({ "220", "A 1", Home + " 4" })));
}

TEST(TripSolve, Utf8InAndOut)
{
	TempDir dir;
	std::string p = dir.write("problem", "1\nОмск 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n");
	RunResult r = run({ Solver, "--itinerary", "--text", "utf8", p });
	EXPECT_EQ(r.exitStatus, 0) << r.err;
	EXPECT_EQ(r.out, "220\nОмск 1\nНовониколаевск 4\n");
	RunResult judgeText = run({ Solver, "--itinerary", p });
	EXPECT_EQ(judgeText.exitStatus, 2) << "UTF-8 with LF is not the judge's text";
}

TEST(TripSolve, StandardInput)
{
	TempDir dir;
	std::string p = dir.write("problem", Example);
	RunOptions o;
	o.stdinFile = p;
	RunResult r = run({ Solver, "-" }, o);
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(r.out, "220\r\n");
}

TEST(TripSolve, ExitStatuses)
{
	TempDir dir;
	struct Case {
		const char *name;
		std::vector<std::string> args;
		int status;
		const char *err;
	};
	std::string infeasible = dir.write("infeasible", "1\r\nA 1 0\r\n0 1 5\r\n");
	std::string blank = dir.write("blank", "1\r\nA 1 0\r\n0 1 5 \r\n1 0 5\r\n");
	const Case cases[] = {
		{ "no_itinerary", { Solver, infeasible }, 1, "no itinerary" },
		{ "not_well_formed", { Solver, blank }, 2, "line 3: a blank at the end of the line" },
		{ "missing", { Solver, dir.file("absent") }, 2, "cannot read" },
		{ "directory", { Solver, dir.path() }, 2, "cannot read" },
		{ "no_problem", { Solver }, 64, "Usage: tripsolve" },
		{ "no_problem_named", { Solver }, 64, "tripsolve: no PROBLEM\n" },
		{ "two_problems", { Solver, infeasible, infeasible }, 64, "one PROBLEM" },
		{ "unknown_option", { Solver, "--fast", infeasible }, 64, "unknown option --fast" },
		{ "unknown_option_last", { Solver, infeasible, "--fast" }, 64, "unknown option --fast" },
		{ "bad_text_form", { Solver, "--text", "latin1", infeasible }, 64, "bad value for --text: latin1" },
	};
	for (const Case &c : cases) {
		RunResult r = run(c.args);
		EXPECT_EQ(r.exitStatus, c.status) << c.name;
		EXPECT_EQ(r.out, "") << c.name;
		EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
	}
}

// Inputs far beyond a test are refused, within the bound of a test's
// size, as no well-formed test.
TEST(TripSolve, InputsFarBeyondATest)
{
	TempDir dir;
	std::string big = dir.file("big");
	writeFile(big, "");
	ASSERT_EQ(truncate(big.c_str(), 1LL << 30), 0);
	std::string fifo = dir.file("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	struct Case {
		const char *name;
		std::vector<std::string> args;
		std::string err;
	};
	const Case cases[] = {
		{ "sparse_1_GiB", { Solver, big }, "tripsolve: " + big + " is not a well-formed test (tripcheck tells all): the file has 1073741824 bytes; a test has at most 1048576 bytes (1 MiB), so it is not read\n" },
		{ "dev_zero", { Solver, "/dev/zero" }, "tripsolve: /dev/zero is not a well-formed test (tripcheck tells all): the input goes on past 1048576 bytes (1 MiB), the most a test has, so it is not read further\n" },
		{ "endless_pipe", { "/bin/sh", "-c", "yes | exec \"$0\" -", Solver }, "tripsolve: - is not a well-formed test (tripcheck tells all): the input goes on past 1048576 bytes (1 MiB), the most a test has, so it is not read further\n" },
		{ "endless_fifo", { "/bin/sh", "-c", "yes > \"$1\" & exec \"$0\" \"$1\"", Solver, fifo }, "tripsolve: " + fifo + " is not a well-formed test (tripcheck tells all): the input goes on past 1048576 bytes (1 MiB), the most a test has, so it is not read further\n" },
		{ "directory", { Solver, dir.path() }, "tripsolve: cannot read " + dir.path() + ": Is a directory\n" },
	};
	for (const Case &c : cases) {
		RunOptions o;
		o.hangGuardSeconds = 120;
		RunResult r = run(c.args, o);
		EXPECT_EQ(r.exitStatus, 2) << c.name;
		EXPECT_EQ(r.out, "") << c.name;
		EXPECT_EQ(r.err, c.err) << c.name;
	}
}

// On a terminal the output stays the judge's bytes, with a hint on standard
// error when a name in code page 866 would show garbled; --text utf8, or an
// output with no such byte, has none.
TEST(TripSolve, HintOnATerminal)
{
	TempDir dir;
	std::string example = dir.write("problem", Example);
	std::string utf8 = dir.write("utf8", "1\nОмск 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n");
	RunOptions terminal;
	terminal.stdoutTerminal = true;
	RunResult itinerary = run({ Solver, "--itinerary", example }, terminal);
	EXPECT_EQ(itinerary.exitStatus, 0);
	EXPECT_EQ(shown(itinerary.out), shown(lines({ "220", "A 1", Home + " 4" })));
	EXPECT_EQ(itinerary.err.rfind("tripsolve: hint: ", 0), 0u) << itinerary.err;
	EXPECT_NE(itinerary.err.find("--text utf8"), std::string::npos) << itinerary.err;
	EXPECT_EQ(itinerary.err.find('\n'), itinerary.err.size() - 1) << "one line";
	struct Case {
		const char *name;
		std::vector<std::string> args;
		bool onTerminal;
	};
	const Case quiet[] = {
		{ "not_a_terminal", { Solver, "--itinerary", example }, false },
		{ "utf8", { Solver, "--itinerary", "--text", "utf8", utf8 }, true },
		{ "answer_alone", { Solver, example }, true },
	};
	for (const Case &c : quiet) {
		RunOptions o;
		o.stdoutTerminal = c.onTerminal;
		RunResult r = run(c.args, o);
		EXPECT_EQ(r.exitStatus, 0) << c.name;
		EXPECT_EQ(r.err, "") << c.name;
	}
}

TEST(TripSolve, HelpAndVersion)
{
	RunResult help = run({ Solver, "--help" });
	EXPECT_EQ(help.exitStatus, 0);
	EXPECT_EQ(help.out.rfind("Usage: tripsolve", 0), 0u);
	RunResult version = run({ Solver, "--version" });
	EXPECT_EQ(version.exitStatus, 0);
	EXPECT_EQ(version.out, std::string("tripsolve ") + JUDGES_VERSION + "\n");
}

// The acceptance test: on many generated tests of every size, tripjudge
// accepts the solver's itinerary against the solver's answer.
TEST(TripSolve, TripJudgeAcceptsEveryItinerary)
{
	TempDir dir;
	const std::string accepted = "0\r\nOK\r\n";
	for (int seed = 1; seed <= 200; seed++) {
		std::string cities = std::to_string(seed % 10 + 1);
		std::vector<std::string> gen = { Generator, "--seed", std::to_string(seed), "--cities", cities,
			"--few-days", std::to_string(seed % 101), "--density", std::to_string(seed * 7 % 101),
			"--work-days", seed % 3 == 0 ? "0-177" : "0-9", "--names", seed % 2 ? "cyrillic" : "latin" };
		RunResult test = run(gen);
		ASSERT_EQ(test.exitStatus, 0);
		std::string p = dir.write("problem", test.out);
		RunResult answer = run({ Solver, p });
		RunResult itinerary = run({ Solver, "--itinerary", p });
		ASSERT_EQ(answer.exitStatus, 0) << "seed " << seed << ": " << answer.err;
		ASSERT_EQ(itinerary.exitStatus, 0) << "seed " << seed;
		EXPECT_EQ(itinerary.out.substr(0, answer.out.size()), answer.out);
		dir.write("answer", answer.out);
		dir.write("output", itinerary.out);
		RunOptions o;
		o.cwd = dir.path();
		RunResult judged = run({ Judge, "answer", "output", "problem" }, o);
		EXPECT_EQ(judged.exitStatus, 0);
		EXPECT_EQ(shown(readFile(dir.file("res.out"))), shown(accepted)) << "seed " << seed << "\n" << shown(test.out) << "\n" << shown(itinerary.out);
	}
}

// One unit less than the optimum is rejected: the answer is no mere bound
// that a cheaper itinerary could undercut on the judge's own terms.
TEST(TripSolve, OneBelowTheAnswerIsRejected)
{
	TempDir dir;
	std::string p = dir.write("problem", Example);
	dir.write("answer", "219\r\n");
	dir.write("output", run({ Solver, "--itinerary", p }).out);
	RunOptions o;
	o.cwd = dir.path();
	run({ Judge, "answer", "output", "problem" }, o);
	EXPECT_EQ(readFile(dir.file("res.out")), WrongAnswer);
}

} // namespace
