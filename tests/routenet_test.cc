// readProblemFile on small problem files: the tables it fills, and the
// run-time errors of a broken file, caught through the frame's end hook.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "program.h"
#include "routenet.h"
#include "support/harness.h"
#include "support/program_end.h"

namespace {

// What one run of the reader left behind. The status means something only when stopped is true;
// message holds all that reached descriptor 1 during the run, and is empty when nothing was
// printed.
struct Loaded {
	bool stopped = false;
	int status = 0;
	std::string message;
};

// Runs the reader on a file, with standard output caught for the message.
Loaded
loadPath(const TempDir &dir, const std::string &path)
{
	// The tables and the text layer are global, so they are cleared first; NegativeCityCount loads
	// twice in one test and relies on it to find no trace of its first file.
	clearTextLayer();
	clearRouteNetwork();
	// The hook has to be in place before the reader starts, or a broken file would end the whole
	// test process. It is taken out again once the run is over.
	catchProgramEnds();
	assignName(ProblemFile, path.c_str());
	std::string outPath = dir.file("stdout");
	// Test output still waiting in the stdio buffer must go to the real standard output before
	// descriptor 1 is switched, or it would land in the caught message.
	fflush(stdout);
	int saved = dup(1);
	int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	dup2(fd, 1);
	close(fd);
	Loaded r;
	try {
		readProblemFile();
	} catch (const ProgramEnded &e) {
		r.stopped = true;
		r.status = e.status;
	}
	dup2(saved, 1);
	close(saved);
	setProgramEndHook(nullptr);
	r.message = readFile(outPath);
	return r;
}

Loaded
load(const std::string &bytes)
{
	// The directory has to outlive loadPath, which reads the caught output from it before
	// returning.
	TempDir dir;
	return loadPath(dir, dir.write("problem", bytes));
}

std::string
name(int i)
{
	// The stored length is used instead of looking for a terminator, so bytes such as 0x1A or 0x80
	// in a name are compared too.
	return std::string((const char *)CityTable[i].Name.Bytes, CityTable[i].Name.Length);
}

// The weekdays of a route as digits, "-" for no flight: "500:1234567".
std::string
route(int from, int to)
{
	// A pair flown at 300 on days 1, 3 and 5 gives "300:135". The reader's mark for a pair with no
	// route gives "-1:", and an entry it never set gives "0:".
	const RouteEntry &r = RouteTable[from][to];
	std::string s = std::to_string(r.Cost) + ":";
	for (int d = 1; d <= 7; d++)
		if (r.Days[d])
			s += (char)('0' + d);
	return s;
}

// Walks the whole square 0..n, so a route written to a wrong pair fails as well as a missing one.
// Pairs not listed must read "-1:"; entries outside the square are not looked at.
void
expectOnlyRoutes(const std::map<std::pair<int, int>, std::string> &routes, int n)
{
	for (int from = 0; from <= n; from++)
		for (int to = 0; to <= n; to++) {
			auto it = routes.find({ from, to });
			EXPECT_EQ(route(from, to), it == routes.end() ? "-1:" : it->second) << from << "->" << to;
		}
}

TEST(RouteNetwork, SixLineExample)
{
	Loaded r = load("2\r\nAlpha 120 3\r\nBeta 80 2\r\n0 1 500\r\n1 2 300 1 3 5\r\n2 0 450 7\r\n");
	ASSERT_FALSE(r.stopped) << r.message;
	EXPECT_EQ(CityCount, 2);
	// City 0 is not in the file: the reader supplies it, with zero day cost and work days.
	EXPECT_EQ(name(0), std::string((const char *)HomeCityName, sizeof HomeCityName));
	EXPECT_EQ(CityTable[0].DayCost, 0);
	EXPECT_EQ(CityTable[0].WorkDays, 0);
	EXPECT_EQ(name(1), "Alpha");
	EXPECT_EQ(CityTable[1].DayCost, 120);
	EXPECT_EQ(CityTable[1].WorkDays, 3);
	EXPECT_EQ(name(2), "Beta");
	EXPECT_EQ(CityTable[2].DayCost, 80);
	EXPECT_EQ(CityTable[2].WorkDays, 2);
	expectOnlyRoutes({ { { 0, 1 }, "500:1234567" }, { { 1, 2 }, "300:135" }, { { 2, 0 }, "450:7" } }, 2);
	EXPECT_EQ(route(3, 3), "0:") << "outside the square nothing is set";
	EXPECT_EQ(r.message, "");
}

TEST(RouteNetwork, CrOnlyLineEndsReadTheSame)
{
	Loaded r = load("2\rAlpha 120 3\rBeta 80 2\r0 1 500\r1 2 300 1 3 5\r2 0 450 7\r");
	ASSERT_FALSE(r.stopped);
	EXPECT_EQ(name(2), "Beta");
	expectOnlyRoutes({ { { 0, 1 }, "500:1234567" }, { { 1, 2 }, "300:135" }, { { 2, 0 }, "450:7" } }, 2);
}

// Files that hold one city, Alpha, and then the given route lines.
struct RouteCase {
	// Also becomes the end of the generated test's name, so it must be unique in its table and use
	// only letters, digits and underscores.
	const char *name;
	const char *routes;
	std::map<std::pair<int, int>, std::string> expected;
};

// GoogleTest finds this through the argument's namespace; failure messages then show the case name
// instead of a dump of the struct.
void
PrintTo(const RouteCase &c, std::ostream *os)
{
	*os << c.name;
}

class RouteLines : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteLines, FillTheTable)
{
	const RouteCase &c = GetParam();
	Loaded r = load(std::string("1\r\nAlpha 10 1\r\n") + c.routes);
	ASSERT_FALSE(r.stopped) << r.message;
	expectOnlyRoutes(c.expected, 1);
}

// A blank before the line end keeps the weekday list open into the next line. In blank_after_cost
// the second line, 1 0 300 1, is thus read as weekdays: 1 counts, 0 and 300 are out of range, and
// the second 1 changes nothing, which gives "500:1". An empty last line reads as zeros, so 0 to 0
// gets cost 0 on all days. Costs wrap to 16 signed bits: 65540 - 65536 = 4.
INSTANTIATE_TEST_SUITE_P(Table, RouteLines, testing::Values(
	// The end of the file.
	RouteCase{ "empty_last_line", "0 1 5 2\r\n\r\n", { { { 0, 1 }, "5:2" }, { { 0, 0 }, "0:1234567" } } },
	RouteCase{ "blanks_after_last_line_end", "0 1 5 2\r\n  ", { { { 0, 1 }, "5:2" }, { { 0, 0 }, "0:1234567" } } },
	RouteCase{ "end_of_text_after_last_line_end", "0 1 5 2\r\n\x1a", { { { 0, 1 }, "5:2" } } },
	RouteCase{ "end_of_text_then_more", "0 1 5 2\r\n\x1a" "1 0 7\r\n", { { { 0, 1 }, "5:2" } } },
	RouteCase{ "last_line_without_line_end", "0 1 5 2\r\n1 0 6 4", { { { 0, 1 }, "5:2" }, { { 1, 0 }, "6:4" } } },
	RouteCase{ "cut_after_to", "0 1", { { { 0, 1 }, "0:1234567" } } },
	RouteCase{ "cut_after_from", "1", { { { 1, 0 }, "0:1234567" } } },
	RouteCase{ "no_routes", "", {} },
	// Blanks before the line end: the next lines give weekdays.
	RouteCase{ "blank_after_cost", "0 1 500 \r\n1 0 300 1\r\n0 0 9\r\n",
		{ { { 0, 1 }, "500:1" }, { { 0, 0 }, "9:1234567" } } },
	RouteCase{ "tab_after_cost", "0 1 500\t\r\n3\r\n", { { { 0, 1 }, "500:3" } } },
	RouteCase{ "tab_after_last_weekday", "0 1 300 1 3\t\r\n2 0 450 7\r\n1 0 8\r\n",
		{ { { 0, 1 }, "300:1237" }, { { 1, 0 }, "8:1234567" } } },
	RouteCase{ "trailing_blank_on_last_line", "0 1 5 2 ", { { { 0, 1 }, "5:2" } } },
	RouteCase{ "trailing_blank_after_cost_at_end", "0 1 5 ", { { { 0, 1 }, "5:" } } },
	// Pairs, weekdays, costs.
	RouteCase{ "later_line_replaces_days_with_all", "0 1 500 1 2\r\n0 1 300\r\n", { { { 0, 1 }, "300:1234567" } } },
	RouteCase{ "later_line_clears_other_days", "0 1 500\r\n0 1 300 3\r\n", { { { 0, 1 }, "300:3" } } },
	RouteCase{ "weekday_twice", "0 1 5 3 3\r\n", { { { 0, 1 }, "5:3" } } },
	RouteCase{ "weekdays_out_of_range_ignored", "0 1 5 0 8 -3 65538 2\r\n", { { { 0, 1 }, "5:2" } } },
	RouteCase{ "cost_minus_one", "0 1 -1 2\r\n", { { { 0, 1 }, "-1:2" } } },
	RouteCase{ "cost_65540_is_4", "0 1 65540\r\n", { { { 0, 1 }, "4:1234567" } } },
	RouteCase{ "cost_65535_is_no_flight", "0 1 65535\r\n", { { { 0, 1 }, "-1:1234567" } } },
	RouteCase{ "hex_and_signs", "+0 $1 -$2 $7\r\n", { { { 0, 1 }, "-2:7" } } },
	RouteCase{ "blank_lines_between_routes", "\r\n\r\n0 1 5\r\n\r\n \r\n1 0 6\r\n", { { { 0, 1 }, "5:1234567" }, { { 1, 0 }, "6:1234567" } } },
	RouteCase{ "pair_outside_table_is_read_and_dropped", "0 11 70 2\r\n-1 0 5\r\n1 0 6\r\n", { { { 1, 0 }, "6:1234567" } } }),
	[](const auto &info) { return std::string(info.param.name); });

TEST(RouteNetwork, PairBeyondCountIsKeptOutsideTheSquare)
{
	// The table reaches index 10 whatever the count, so both pairs are kept, while the square for
	// one city stays without routes. Index 11 is dropped, as
	// pair_outside_table_is_read_and_dropped shows.
	Loaded r = load("1\r\nAlpha 10 1\r\n0 5 70 2\r\n10 10 1\r\n");
	ASSERT_FALSE(r.stopped);
	EXPECT_EQ(route(0, 5), "70:2");
	EXPECT_EQ(route(10, 10), "1:1234567");
	expectOnlyRoutes({}, 1);
}

struct CityCase {
	const char *name;
	const char *cityLines;	// after a first line "1"
	std::string cityName;
	int32_t dayCost;
	int workDays;
	std::map<std::pair<int, int>, std::string> routes;
};

void
PrintTo(const CityCase &c, std::ostream *os)
{
	*os << c.name;
}

class CityLines : public testing::TestWithParam<CityCase> {};

TEST_P(CityLines, FillTheCity)
{
	const CityCase &c = GetParam();
	Loaded r = load(std::string("1\r\n") + c.cityLines);
	ASSERT_FALSE(r.stopped) << r.message;
	// Both sides go through shown so that control and code page bytes are legible when the names
	// differ.
	EXPECT_EQ(shown(name(1)), shown(c.cityName));
	EXPECT_EQ(CityTable[1].DayCost, c.dayCost);
	EXPECT_EQ(CityTable[1].WorkDays, c.workDays);
	expectOnlyRoutes(c.routes, 1);
}

// The name runs up to the first digit, is cut to 25 bytes, and only then loses its trailing
// spaces. In name_over_25_bytes the first 25 are 24 letters and one space, so 24 remain. The day
// cost wraps to 16 signed bits (32768 gives -32768) and the work days to one byte (300 - 256 =
// 44). A line end after the day cost lets the work days come from the next line.
INSTANTIATE_TEST_SUITE_P(Table, CityLines, testing::Values(
	CityCase{ "plain", "Alpha 5 1\r\n", "Alpha", 5, 1, {} },
	CityCase{ "empty_line_before", "\r\nAlpha 5 1\r\n", "\r\nAlpha", 5, 1, {} },
	CityCase{ "leading_blanks_and_tabs_kept", " \tAlpha\t 5 1\r\n", " \tAlpha\t", 5, 1, {} },
	CityCase{ "only_spaces_trimmed", "Alpha  \t  5 1\r\n", "Alpha  \t", 5, 1, {} },
	CityCase{ "empty_name", "5 1\r\n", "", 5, 1, {} },
	CityCase{ "spaces_only_name", "   5 1\r\n", "", 5, 1, {} },
	CityCase{ "digit_inside_name", "R2D2 5 1\r\n", "R", 2, 2, {} },
	CityCase{ "sign_joins_name", "Alpha -5 1\r\n", "Alpha -", 5, 1, {} },
	CityCase{ "day_cost_then_line_end", "Alpha 5\r\n3 0 1 0\r\n0 1 9\r\n", "Alpha", 5, 3, { { { 0, 1 }, "9:1234567" } } },
	CityCase{ "text_after_numbers", "Alpha 5 1 and 7 more\r\n", "Alpha", 5, 1, {} },
	CityCase{ "end_of_text_byte_inside_name", "Al\x1apha 5 1\r\n", "Al\x1apha", 5, 1, {} },
	CityCase{ "two_end_of_text_bytes_inside_name", "Al\x1a\x1apha 5 1\r\n", "Al\x1a\x1apha", 5, 1, {} },
	CityCase{ "code_page_866_name", "\x80\xa0\xe1 5 1\r\n", "\x80\xa0\xe1", 5, 1, {} },
	CityCase{ "day_cost_32767", "A 32767 1\r\n", "A", 32767, 1, {} },
	CityCase{ "day_cost_32768", "A 32768 1\r\n", "A", -32768, 1, {} },
	CityCase{ "day_cost_65535", "A 65535 1\r\n", "A", -1, 1, {} },
	CityCase{ "day_cost_65536", "A 65536 1\r\n", "A", 0, 1, {} },
	CityCase{ "day_cost_65537", "A 65537 1\r\n", "A", 1, 1, {} },
	CityCase{ "day_cost_long_run", "A 0000000000000000000000000000000000000012 1\r\n", "A", 12, 1, {} },
	CityCase{ "work_days_300", "A 5 300\r\n", "A", 5, 44, {} },
	CityCase{ "work_days_negative", "A 5 -1\r\n", "A", 5, 255, {} },
	CityCase{ "name_over_25_bytes", "ABCDEFGHIJKLMNOPQRSTUVWX  Z 5 1\r\n", "ABCDEFGHIJKLMNOPQRSTUVWX", 5, 1, {} },
	CityCase{ "name_of_40_bytes", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn 5 1\r\n", "abcdefghijklmnopqrstuvwxy", 5, 1, {} }),
	[](const auto &info) { return std::string(info.param.name); });

TEST(RouteNetwork, CityCountZero)
{
	Loaded r = load("0\r\n0 1 5\r\n");
	ASSERT_FALSE(r.stopped);
	EXPECT_EQ(CityCount, 0);
	EXPECT_EQ(route(0, 0), "-1:");
	EXPECT_EQ(route(0, 1), "5:1234567") << "route lines are still read";
}

TEST(RouteNetwork, NegativeCityCount)
{
	// With a count of -1 the range 0..count is empty, so the table keeps its cleared zeros.
	Loaded r = load("-1\r\n");
	ASSERT_FALSE(r.stopped) << r.message;
	EXPECT_EQ(CityCount, -1);
	EXPECT_EQ(route(0, 0), "0:") << "no pair set to -1";
	r = load("-1\r\n0 1 5 2\r\n");
	ASSERT_FALSE(r.stopped);
	EXPECT_EQ(name(1), "");
	EXPECT_EQ(route(0, 1), "5:2");
	EXPECT_EQ(route(0, 0), "0:");
}

TEST(RouteNetwork, CityCountWraps)
{
	// 65536 wraps to 0 in 16 bits, so no city line is expected and the second line is read as a
	// route.
	Loaded r = load("65536\r\n0 0 5\r\n");
	ASSERT_FALSE(r.stopped);
	EXPECT_EQ(CityCount, 0);
	EXPECT_EQ(route(0, 0), "5:1234567");
}

struct BrokenCase {
	const char *name;
	const char *bytes;
	int status;
	const char *message;
};

void
PrintTo(const BrokenCase &c, std::ostream *os)
{
	*os << c.name;
}

class BrokenFiles : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFiles, StopWithRuntimeError)
{
	const BrokenCase &c = GetParam();
	Loaded r = load(c.bytes);
	EXPECT_TRUE(r.stopped);
	EXPECT_EQ(r.status, c.status);
	EXPECT_EQ(r.message, c.message);
}

// The address in the message depends on the read that failed, so a row pins down the place too:
// 0209 for a route's target, 0222 for its cost, 02C3 for a weekday. The 106 rows have text where a
// number belongs, the 201 rows a count above 10, and the 100 rows run out of data before a city's
// first digit. An LF alone does not end a line, so lf_only_file has no second one.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, testing::Values(
	BrokenCase{ "bad_city_count", "2x\r\n", 106, "Runtime error 106 at 0A3C:0031.\r\n" },
	BrokenCase{ "name_where_work_days_go", "1\r\nAlpha 5\r\nBeta 3 1\r\n", 106, "Runtime error 106 at 0A3C:0160.\r\n" },
	BrokenCase{ "bad_route_to", "1\r\nA 5 1\r\n0 x 5\r\n", 106, "Runtime error 106 at 0A3C:0209.\r\n" },
	BrokenCase{ "bad_route_cost", "1\r\nA 5 1\r\n0 1 5.0\r\n", 106, "Runtime error 106 at 0A3C:0222.\r\n" },
	BrokenCase{ "bad_weekday", "1\r\nA 5 1\r\n0 1 5 Mon\r\n", 106, "Runtime error 106 at 0A3C:02C3.\r\n" },
	// With a negative count a city line is read as a route: no city line is read.
	BrokenCase{ "negative_count_then_city_line", "-1\r\nAlpha 5 1\r\n", 106, "Runtime error 106 at 0A3C:01F0.\r\n" },
	BrokenCase{ "city_count_11", "11\r\n", 201, "Runtime error 201 at 0A3C:0047.\r\n" },
	BrokenCase{ "city_count_32767", "32767\r\nA 1 1\r\n", 201, "Runtime error 201 at 0A3C:0047.\r\n" },
	BrokenCase{ "lf_only_file", "1\nAlpha 5 1\n0 1 5\n", 100, "Runtime error 100 at 0A3C:00B9.\r\n" },
	BrokenCase{ "data_ends_in_city_name", "2\r\nAlpha 5 1\r\nBeta", 100, "Runtime error 100 at 0A3C:00B9.\r\n" },
	BrokenCase{ "empty_file_with_one_city", "1", 100, "Runtime error 100 at 0A3C:00B9.\r\n" },
	BrokenCase{ "end_of_text_before_digit", "1\r\nAlpha\x1a", 100, "Runtime error 100 at 0A3C:00B9.\r\n" }),
	[](const auto &info) { return std::string(info.param.name); });

TEST(RouteNetwork, FilesThatCannotBeOpened)
{
	TempDir dir;
	mkdir(dir.file("sub").c_str(), 0755);
	struct Row {
		std::string path;
		int status;
		const char *message;
	};
	for (const Row &row : std::vector<Row>{
		     { dir.file("absent"), 2, "Runtime error 002 at 0A3C:0012.\r\n" },
		     { dir.file("nodir/problem"), 3, "Runtime error 003 at 0A3C:0012.\r\n" },
		     { dir.file("sub"), 5, "Runtime error 005 at 0A3C:0012.\r\n" },
	     }) {
		// The rows catch their output in the same file in dir; it is truncated at every run, so no
		// message carries over.
		Loaded r = loadPath(dir, row.path);
		EXPECT_TRUE(r.stopped) << row.path;
		EXPECT_EQ(r.status, row.status) << row.path;
		EXPECT_EQ(r.message, row.message) << row.path;
	}
}

}
