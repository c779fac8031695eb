// tripcheck end to end: for every rule of a well-formed test, the smallest
// file that breaks it, and what tripjudge's reader makes of faulty files.

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "support/harness.h"
#include "trip_cases.h"

namespace {

// Runs the tripcheck program as a child process on problem files written into a temporary
// directory and compares its exit status and output with fixed texts. Most tests go through
// check(), which writes the bytes to a file called "problem" and starts the program, and at(),
// which builds the report line expected for that same file, so the two must agree on the name. The
// statuses told apart are 0 for a valid test, 1 for an invalid one, 2 for input that cannot be
// read or a report that cannot be written, and 64 for wrong arguments. Tables of cases drive most
// of the tests, and a case's name goes into the failure message or the test's own name.
const std::string Checker = TRIPCHECK_PATH;
using namespace trip;

// A valid test with one city: home to A and back, every day.
const std::string Valid = "1\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n";

// One broken file and the one report line it must lead to. The finding is the bare text: at() puts
// the path and the line number before it, so neither belongs in the table.
struct FaultCase {
	const char *name;
	std::string problem;
	int line;		// 0: the file as a whole
	const char *finding;
	// Set for files in UTF-8 with LF line ends, which are checked with --text utf8. The default
	// leaves the option out, so those rows also test the program's default, cp866.
	bool utf8 = false;
};

// Writes the bytes as "problem" in dir and runs tripcheck on that path. A second call with the
// same dir replaces the file, which is fine as long as the first run's result has been taken. The
// caller keeps dir alive and judges the result; nothing is expected here.
RunResult
check(const TempDir &dir, const std::string &bytes, bool utf8 = false)
{
	std::string p = dir.write("problem", bytes);
	std::vector<std::string> args = { Checker };
	if (utf8) {
		args.push_back("--text");
		args.push_back("utf8");
	}
	args.push_back(p);
	return runProgram(args);
}

std::string
at(const TempDir &dir, int line, const std::string &text)
{
	return dir.file("problem") + (line > 0 ? ":" + std::to_string(line) : "") + ": " + text + "\n";
}

// The case's name, where GoogleTest would print its bytes.
void
PrintTo(const FaultCase &c, std::ostream *os)
{
	*os << c.name;
}

// Holds no state: it exists to hand a FaultCase to the parameterised test, which makes its own
// directory and so shares no files with other cases.
class Faults : public testing::TestWithParam<FaultCase> {};

// Looks for the finding anywhere in the report instead of comparing the whole, because one broken
// line can bring further faults or a note on what tripjudge reads. For the same reason the closing
// "invalid: " line is matched without its count.
TEST_P(Faults, AreFoundOnTheirLine)
{
	const FaultCase &c = GetParam();
	TempDir dir;
	RunResult r = check(dir, c.problem, c.utf8);
	EXPECT_EQ(r.exitStatus, 1) << r.out;
	EXPECT_NE(r.out.find(at(dir, c.line, c.finding)), std::string::npos) << r.out;
	EXPECT_NE(r.out.find(dir.file("problem") + ": invalid: "), std::string::npos) << r.out;
	// An invalid test is a result, not a failure of the program, so the faults belong on standard
	// output and standard error stays empty.
	EXPECT_EQ(r.err, "");
}

// The lambda at the end turns the name field into the test's name, so names must be unique and
// hold just letters, digits and underscores. Many rows keep the good lines beside the broken one,
// so that the fault named is the one under test. In the byte-order mark row the literal is split
// before the "1", since a hexadecimal escape would otherwise take that digit in. Name lengths
// count code page bytes: the 26 Cyrillic letters are 52 bytes in UTF-8 but are reported as 26.
INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::Values(
	// Bytes and lines.
	FaultCase{ "empty_file", "", 0, "the file is empty" },
	FaultCase{ "lf_alone", "1\nA 1 0\r\n0 1 1\r\n1 0 1\r\n", 1, "the line ends in LF alone: lines end in CR LF" },
	FaultCase{ "cr_alone", "1\rA 1 0\r\n0 1 1\r\n1 0 1\r\n", 1, "the line ends in CR alone: lines end in CR LF" },
	FaultCase{ "no_last_line_end", "1\r\nA 1 0\r\n0 1 1\r\n1 0 1", 4, "the last line has no line end: every line ends in CR LF" },
	FaultCase{ "end_of_text_byte", Valid + "\x1a", 5, "the byte 26, which ends the judge's data there" },
	FaultCase{ "tab", "1\r\nA\t1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "a tab" },
	FaultCase{ "blank_at_start", "1\r\n A 1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "a blank at the start of the line" },
	FaultCase{ "blank_at_end", "1\r\nA 1 0\r\n0 1 1 \r\n1 0 1\r\n", 3, "a blank at the end of the line" },
	FaultCase{ "empty_line", Valid + "\r\n", 5, "an empty line" },
	FaultCase{ "two_blanks", "1\r\nA 1 0\r\n0  1 1\r\n1 0 1\r\n", 3, "two blanks in a row: one blank separates the numbers" },
	// The city count.
	FaultCase{ "count_no_number", "x\r\n", 1, "the city count \"x\" is no number in decimal digits" },
	FaultCase{ "count_hexadecimal", "$1\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n", 1, "the city count \"$1\" is no number in decimal digits" },
	FaultCase{ "count_above_10", "11\r\n", 1, "the city count 11 is not 0 to 10" },
	FaultCase{ "count_negative", "-1\r\n", 1, "the city count -1 is not 0 to 10" },
	FaultCase{ "more_after_count", "1 2\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n", 1, "more than the city count on the first line" },
	FaultCase{ "too_few_city_lines", "2\r\nA 1 0\r\n", 0, "the file ends after 1 city line; the city count is 2" },
	// City lines.
	FaultCase{ "city_without_day_cost", "1\r\nA\r\n", 2, "city 1: no day cost: a city line is a name, its day cost and its working days" },
	FaultCase{ "no_blank_before_day_cost", "1\r\nA1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: no blank between the name and the day cost" },
	FaultCase{ "name_ends_in_blank", "1\r\nA  1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the name ends in a blank: one blank separates it from the day cost" },
	FaultCase{ "empty_name", "1\r\n1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the name is empty" },
	FaultCase{ "name_of_26_bytes", "1\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ 1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the name has 26 bytes; at most 25 fit" },
	FaultCase{ "name_with_control_byte", "1\r\nA\x01 1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the name holds the control byte 0x01" },
	FaultCase{ "name_of_home", "1\r\n" + Home + " 1 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the name is the home city's" },
	FaultCase{ "name_twice", "2\r\nA 1 0\r\nA 1 0\r\n0 1 1\r\n1 2 1\r\n2 0 1\r\n", 3, "city 2: the name of city 1 (line 2) again" },
	FaultCase{ "day_cost_no_number", "1\r\nA 1x 0\r\n0 1 1\r\n1 0 1\r\n", 2, "the day cost \"1x\" is no number in decimal digits" },
	FaultCase{ "day_cost_above_32767", "1\r\nA 32768 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the day cost 32768 is above 32767" },
	FaultCase{ "no_working_days", "1\r\nA 1\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: no working days after the day cost" },
	FaultCase{ "working_days_178", "1\r\nA 1 178\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: 178 working days: at most 177, so that no stay needs 256 days" },
	FaultCase{ "working_days_negative", "1\r\nA 1 -1\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: the working days -1 are below 0" },
	FaultCase{ "more_after_working_days", "1\r\nA 1 0 0\r\n0 1 1\r\n1 0 1\r\n", 2, "city 1: more after the working days" },
	// Route lines.
	FaultCase{ "route_too_short", "1\r\nA 1 0\r\n0 1\r\n", 3, "a route line is FROM TO PRICE and optional weekdays" },
	FaultCase{ "route_from_no_number", "1\r\nA 1 0\r\n+0 1 1\r\n1 0 1\r\n", 3, "the from \"+0\" is no number in decimal digits" },
	FaultCase{ "route_to_unknown_city", "1\r\nA 1 0\r\n0 2 1\r\n0 1 1\r\n1 0 1\r\n", 3, "the cities are 0 to 1: no city 2" },
	FaultCase{ "route_to_itself", "1\r\nA 1 0\r\n1 1 1\r\n0 1 1\r\n1 0 1\r\n", 3, "a flight from city 1 to itself" },
	FaultCase{ "price_above_32767", "1\r\nA 1 0\r\n0 1 32768\r\n1 0 1\r\n", 3, "the price 32768 is not 0 to 32767 or -1 (no flight)" },
	FaultCase{ "price_minus_2", "1\r\nA 1 0\r\n0 1 -2\r\n1 0 1\r\n", 3, "the price -2 is not 0 to 32767 or -1 (no flight)" },
	FaultCase{ "weekday_8", "1\r\nA 1 0\r\n0 1 1 8\r\n1 0 1\r\n", 3, "the weekday 8 is not 1 to 7" },
	FaultCase{ "weekday_0", "1\r\nA 1 0\r\n0 1 1 0\r\n1 0 1\r\n", 3, "the weekday 0 is not 1 to 7" },
	FaultCase{ "weekday_no_number", "1\r\nA 1 0\r\n0 1 1 x\r\n1 0 1\r\n", 3, "the weekday \"x\" is no number in decimal digits" },
	FaultCase{ "weekday_twice", "1\r\nA 1 0\r\n0 1 1 2 2\r\n1 0 1\r\n", 3, "the weekday 2 twice" },
	FaultCase{ "pair_twice", "1\r\nA 1 0\r\n0 1 1\r\n0 1 -1\r\n1 0 1\r\n", 4, "the flight from city 0 to city 1 was given on line 3" },
	// No itinerary.
	FaultCase{ "no_way_back", "1\r\nA 1 0\r\n0 1 1\r\n", 0, "no itinerary visits every city, the home city included, once" },
	FaultCase{ "no_flight_back", "1\r\nA 1 0\r\n0 1 1\r\n1 0 -1\r\n", 0, "no itinerary visits every city, the home city included, once" },
	FaultCase{ "no_city", "0\r\n", 0, "no itinerary exists: with no city besides the home city it would need a flight from home to home" },
	// UTF-8 with LF.
	FaultCase{ "utf8_cr", "1\r\nA 1 0\n0 1 1\n1 0 1\n", 1, "a CR: lines end in LF alone", true },
	FaultCase{ "utf8_not_utf8", "1\nA\xff 1 0\n0 1 1\n1 0 1\n", 2, "the byte 0xFF is no UTF-8", true },
	FaultCase{ "utf8_overlong", "1\nA\xc0\xa0 1 0\n0 1 1\n1 0 1\n", 2, "the byte 0xC0 is no UTF-8", true },
	FaultCase{ "utf8_not_in_code_page", "1\nA\xe2\x82\xac 1 0\n0 1 1\n1 0 1\n", 2, "the character U+20AC has no byte in code page 866, the judge's code page", true },
	FaultCase{ "utf8_byte_order_mark", "\xef\xbb\xbf" "1\nA 1 0\n0 1 1\n1 0 1\n", 1, "the file starts with a byte-order mark", true },
	FaultCase{ "utf8_no_last_line_end", "1\nA 1 0\n0 1 1\n1 0 1", 4, "the last line has no line end: every line ends in LF", true },
	FaultCase{ "utf8_name_of_home", "1\nНовониколаевск 1 0\n0 1 1\n1 0 1\n", 2, "city 1: the name is the home city's", true },
	FaultCase{ "utf8_name_of_26_letters", "1\nАбвгдежзийклмнопрстуфхцчшщ 1 0\n0 1 1\n1 0 1\n", 2, "city 1: the name has 26 bytes; at most 25 fit", true }),
	[](const auto &info) { return std::string(info.param.name); });

// In UTF-8 lines end at LF alone, in the scan of the bytes as in the rest of
// the check: a CR is a fault on the line it stands in, and no line end. A
// character cut by the file's end after the last line end is one fault, not
// also a last line without a line end and a malformed route line.
TEST(TripCheck, Utf8LinesEndAtLfAlone)
{
	struct Case {
		const char *name;
		std::string problem;
		// Line number and finding, in the order the report must list them. The size of this vector
		// is also the number expected in the closing line, so a fault left out here breaks two
		// expectations.
		std::vector<std::pair<int, const char *>> faults;	// every fault, in order
		const char *reads;	// what tripjudge makes of it, "" for nothing
	};
	const std::string valid = "1\nA 1 0\n0 1 1\n1 0 1\n";
	const Case cases[] = {
		{ "character_cut_after_the_last_line", valid + "\xd0", { { 5, "the file ends inside a UTF-8 character, after its byte 0xD0" } },
			"tripjudge stops with run-time error 106: a number it cannot read; it judges nothing" },
		{ "three_byte_character_cut", valid + "\xe2\x82", { { 5, "the file ends inside a UTF-8 character, after its bytes 0xE2 0x82" } },
			"tripjudge stops with run-time error 106: a number it cannot read; it judges nothing" },
		{ "cut_character_on_a_line_is_a_stray_byte", "1\nA 1 0\n0 1 1\n1 0 1\xd0",
			{ { 4, "the byte 0xD0 is no UTF-8" }, { 4, "the last line has no line end: every line ends in LF" },
				{ 4, "the price \"1\xe2\x95\xa8\" is no number in decimal digits" } },
			"tripjudge stops with run-time error 106: a number it cannot read; it judges nothing" },
		{ "cr_within_the_first_line", "1\rA\xff 1 0\n0 1 1\n1 0 1\n",
			{ { 1, "a CR: lines end in LF alone" }, { 1, "the byte 0xFF is no UTF-8" },
				{ 1, "the city count \"1A\xc2\xa0\" is no number in decimal digits" } },
			"" },
		{ "cr_lf_keeps_the_numbering", "1\r\nA\xff 1 0\n0 1 1\n1 0 1\n",
			{ { 1, "a CR: lines end in LF alone" }, { 2, "the byte 0xFF is no UTF-8" } }, "" },
	};
	for (const Case &c : cases) {
		TempDir dir;
		RunResult r = check(dir, c.problem, true);
		// The whole report is rebuilt and compared exactly, so an extra, missing or reordered line
		// fails the test. The order is the faults, then the note on tripjudge if there is one,
		// then the verdict.
		std::string expected;
		for (const auto &f : c.faults)
			expected += at(dir, f.first, f.second);
		if (*c.reads != '\0')
			expected += at(dir, 0, c.reads);
		// The noun follows the count: one entry gives "invalid: 1 fault", three give "invalid: 3
		// faults".
		expected += at(dir, 0, "invalid: " + std::to_string(c.faults.size()) + (c.faults.size() == 1 ? " fault" : " faults"));
		EXPECT_EQ(r.out, expected) << c.name;
		EXPECT_EQ(r.exitStatus, 1) << c.name;
	}
}

// What the judge's own reader makes of faulty files.
TEST(TripCheck, TellsWhatTripjudgeReads)
{
	struct Case {
		const char *name;
		std::string problem;
		int line;
		const char *reads;
	};
	const Case cases[] = {
		{ "blank_after_price_takes_next_line_as_weekdays", "1\r\nA 1 0\r\n0 1 1 \r\n1 0 1\r\n", 3,
			"tripjudge has from city 0 (\"Новониколаевск\") to city 1 (\"A\") a flight for 1 on weekday 1" },
		{ "swallowed_line_gives_no_flight", "1\r\nA 1 0\r\n0 1 1 \r\n1 0 1\r\n", 4,
			"tripjudge has from city 1 (\"A\") to city 0 (\"Новониколаевск\") no flight" },
		{ "empty_line_joins_the_name", "1\r\n\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n", 3,
			"tripjudge reads city 1 as \"\\x0D\\x0AA\", day cost 1, 0 working days" },
		{ "empty_last_line_is_a_flight_home_to_home", Valid + "\r\n", 0,
			"tripjudge has from city 0 (\"Новониколаевск\") to city 0 (\"Новониколаевск\") a flight for 0 every day, which no route line gives" },
		{ "lf_line_ends_stop_the_judge", "1\nA 1 0\n0 1 1\n1 0 1\n", 0,
			"tripjudge stops with run-time error 100: the data ends inside a city line, before its day cost; it judges nothing" },
		{ "bad_number_stops_the_judge", "1\r\nA 1 0\r\n0 1 1x\r\n1 0 1\r\n", 0,
			"tripjudge stops with run-time error 106: a number it cannot read; it judges nothing" },
		{ "eleven_cities_stop_the_judge", "11\r\n", 0,
			"tripjudge stops with run-time error 201: more than 10 cities; it judges nothing" },
		{ "city_count_with_a_sign", "+1\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n", 1, "the city count \"+1\" is no number in decimal digits" },
	};
	for (const Case &c : cases) {
		TempDir dir;
		RunResult r = check(dir, c.problem);
		EXPECT_EQ(r.exitStatus, 1) << c.name;
		// A search and not a comparison, because these files also have ordinary faults listed that
		// the table does not repeat.
		EXPECT_NE(r.out.find(at(dir, c.line, c.reads)), std::string::npos) << c.name << "\n" << r.out;
	}
}

TEST(TripCheck, ValidTests)
{
	struct Case {
		const char *name;
		std::string problem;
		bool utf8;
		const char *summary;
	};
	// The 885 of the Cyrillic case can be followed by hand. Arriving in city 1 on weekday 3 and
	// leaving on weekday 6 is a stay of 2 days for 20. City 2 needs 177 working days from weekday
	// 6 and its flight home runs on weekday 1, which makes 253 days at 3, or 759. With the
	// flights, 100 + 20 + 5 + 759 + 1 = 885. The route priced -1 is no flight, so four route lines
	// count as 3 flights. In the last case, arriving on weekday 7 and leaving on weekday 1 avoids
	// a paid day.
	const Case cases[] = {
		{ "one_city", Valid, false, "valid: 1 city besides the home city, 2 flights; a cheapest itinerary costs 2" },
		{ "worked_example", Example, false, "valid: 1 city besides the home city, 2 flights; a cheapest itinerary costs 220" },
		{ "no_flight_line", "2\r\nA 1 0\r\nB 1 0\r\n0 1 1\r\n1 2 1\r\n2 0 1\r\n0 2 -1\r\n", false,
			"valid: 2 cities besides the home city, 3 flights; a cheapest itinerary costs 3" },
		{ "utf8_cyrillic", "2\nОмск 10 2\nЁлкино 3 177\n0 1 100\n1 2 5 6 7\n2 0 1 1\n", true,
			"valid: 2 cities besides the home city, 3 flights; a cheapest itinerary costs 885" },
		{ "utf8_name_of_25_letters", "1\nАбвгдежзийклмнопрстуфхцч 1 0\n0 1 1\n1 0 1\n", true,
			"valid: 1 city besides the home city, 2 flights; a cheapest itinerary costs 2" },
		{ "weekdays_in_any_order", "1\r\nA 1 0\r\n0 1 1 7 3\r\n1 0 1 5 1\r\n", false,
			"valid: 1 city besides the home city, 2 flights; a cheapest itinerary costs 2" },
	};
	for (const Case &c : cases) {
		TempDir dir;
		RunResult r = check(dir, c.problem, c.utf8);
		EXPECT_EQ(r.exitStatus, 0) << c.name << "\n" << r.out;
		// Exact comparison: a valid test gets its summary line and nothing else, so a stray
		// warning fails here.
		EXPECT_EQ(r.out, at(dir, 0, c.summary)) << c.name;
	}
}

// With day cost and both prices 0 the trip is free. The warning comes before the summary and
// changes neither the word "valid" nor the status 0.
TEST(TripCheck, ZeroOptimumIsValidWithAWarning)
{
	TempDir dir;
	RunResult r = check(dir, "1\r\nA 0 0\r\n0 1 0\r\n1 0 0\r\n");
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(r.out, at(dir, 0, "warning: the cheapest itinerary costs 0: the output \"0\" alone is then accepted, with no itinerary")
	    + at(dir, 0, "valid: 1 city besides the home city, 2 flights; a cheapest itinerary costs 0"));
}

TEST(TripCheck, StandardInputAndUnreadableInput)
{
	TempDir dir;
	std::string p = dir.write("problem", Valid);
	RunOptions o;
	o.stdinFile = p;
	// No argument and "-" must behave alike. There is no path to show in either case, so the
	// report calls the input "(standard input)".
	for (const std::vector<std::string> &args : { std::vector<std::string>{ Checker }, std::vector<std::string>{ Checker, "-" } }) {
		RunResult r = runProgram(args, o);
		EXPECT_EQ(r.exitStatus, 0);
		EXPECT_EQ(r.out, "(standard input): valid: 1 city besides the home city, 2 flights; a cheapest itinerary costs 2\n");
	}
	struct Case {
		std::vector<std::string> args;
		int status;
		const char *err;
	};
	// The directory is listed twice because a row looks for one piece of text: first the general
	// message, then the system's reason. Status 2 means the input could not be read, 64 that the
	// command line was wrong.
	const Case cases[] = {
		{ { Checker, dir.file("absent") }, 2, "cannot read" },
		{ { Checker, dir.path() }, 2, "cannot read" },
		{ { Checker, dir.path() }, 2, "Is a directory" },
		{ { Checker, p, p }, 64, "one PROBLEM only" },
		{ { Checker, "--text", "latin1", p }, 64, "bad value for --text: latin1" },
		{ { Checker, "--fast", p }, 64, "unknown option --fast" },
	};
	for (const Case &c : cases) {
		RunResult r = runProgram(c.args);
		EXPECT_EQ(r.exitStatus, c.status) << c.args.back();
		// Without a check there is no report, so nothing may appear on standard output that could
		// be taken for a verdict.
		EXPECT_EQ(r.out, "");
		EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
	}
}

// No input makes tripcheck hold more than the bound of a test's size: a
// file above it is refused unread with its size, a stream that goes on past
// it once it has, each as an invalid test; one at the bound is read.
TEST(TripCheck, InputsFarBeyondATest)
{
	TempDir dir;
	std::string big = dir.file("big");
	writeFile(big, "");
	// Extends the empty file to 1073741824 bytes without writing them, so the size is real to the
	// program while the test writes no data. The 1LL keeps the shift in a 64-bit type.
	ASSERT_EQ(truncate(big.c_str(), 1LL << 30), 0);
	// 1048576 + 1 bytes, the smallest file over the bound. Together with the run on exactly
	// 1048576 bytes at the end, it pins the limit from both sides.
	std::string above = dir.write("above", std::string((1 << 20) + 1, 'x'));
	std::string fifo = dir.file("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string unread = "the file has 1073741824 bytes; a test has at most 1048576 bytes (1 MiB), so it is not read\n";
	// Used where no size is known beforehand: a device, a pipe and a fifo. The program has to
	// notice the excess while reading.
	const std::string onPast = "the input goes on past 1048576 bytes (1 MiB), the most a test has, so it is not read further\n";
	struct Case {
		const char *name;
		std::vector<std::string> args;
		std::string shown;	// the report's name of the input
		std::string finding;
	};
	// In the shell rows the first argument after the script becomes $0, which is how the checker's
	// path gets in without quoting trouble. The fifo's writer runs in the background because
	// opening a fifo waits for the other end; in the foreground the shell would block before
	// starting the checker.
	const Case cases[] = {
		{ "sparse_1_GiB", { Checker, big }, big, unread },
		{ "one_byte_above", { Checker, above }, above, "the file has 1048577 bytes; a test has at most 1048576 bytes (1 MiB), so it is not read\n" },
		{ "dev_zero", { Checker, "/dev/zero" }, "/dev/zero", onPast },
		{ "endless_pipe", { "/bin/sh", "-c", "yes | exec \"$0\"", Checker }, "(standard input)", onPast },
		{ "endless_fifo", { "/bin/sh", "-c", "yes > \"$1\" & exec \"$0\" \"$1\"", Checker, fifo }, fifo, onPast },
	};
	for (const Case &c : cases) {
		RunOptions o;
		// Some of these inputs have no end, so a program that kept reading would hang the test;
		// the guard puts a limit on the wait.
		o.hangGuardSeconds = 120;
		RunResult r = runProgram(c.args, o);
		EXPECT_EQ(r.exitStatus, 1) << c.name << "\n" << r.err;
		// The finding and the verdict are the whole report: for input that is not read through, no
		// further faults and no note on tripjudge may follow. The findings carry their own line
		// end, since at() is not used here.
		EXPECT_EQ(r.out, c.shown + ": " + c.finding + c.shown + ": invalid: 1 fault\n") << c.name;
	}
	// At the bound the file is read, and its faults are told.
	RunResult atBound = check(dir, std::string(1 << 20, 'x'));
	EXPECT_EQ(atBound.exitStatus, 1);
	// Shows that the content was looked at, as the finding is about the bytes and not the size.
	// The failure message is cut to 400 bytes to keep a long report out of the log.
	EXPECT_NE(atBound.out.find("the last line has no line end"), std::string::npos) << atBound.out.substr(0, 400);
}

// A fault on every line: the first 100 are listed, the others counted.
TEST(TripCheck, FaultsListedAreCapped)
{
	TempDir dir;
	std::string lines;
	for (int i = 0; i < 130; i++)
		lines += "\r\n";
	RunResult r = check(dir, "1\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n" + lines);
	EXPECT_EQ(r.exitStatus, 1);
	size_t listed = 0;
	// Counts the listed findings by stepping from match to match. The loop variable hides the
	// function at() inside the loop; after it the name means the function again.
	for (size_t at = r.out.find(": an empty line\n"); at != std::string::npos; at = r.out.find(": an empty line\n", at + 1))
		listed++;
	EXPECT_EQ(listed, 100u) << r.out;
	EXPECT_NE(r.out.find(at(dir, 104, "an empty line") + dir.file("problem") + ": ... and 30 more faults\n"), std::string::npos) << r.out;
	// The verdict counts all faults, those not listed included.
	EXPECT_NE(r.out.find(dir.file("problem") + ": invalid: 130 faults\n"), std::string::npos) << r.out;
	// One fault more than is listed is counted as one.
	RunResult one = check(dir, "1\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n" + lines.substr(0, 2 * 101));
	EXPECT_NE(one.out.find(": ... and 1 more fault\n"), std::string::npos) << one.out;
}

// A report that cannot be written is no check: exit 2, not the verdict.
TEST(TripCheck, ReportThatCannotBeWritten)
{
	TempDir dir;
	std::string p = dir.write("problem", Valid);
	// Writes to /dev/full fail as on a full disk. The shell does the redirection, and exec puts
	// the checker in its place so that the status is the checker's own. The input is valid, so a
	// write error that went unnoticed would show as status 0.
	RunResult r = runProgram({ "/bin/sh", "-c", "exec \"$0\" \"$1\" > /dev/full", Checker, p });
	EXPECT_EQ(r.exitStatus, 2);
	EXPECT_NE(r.err.find("tripcheck: cannot write the report: No space left on device"), std::string::npos) << r.err;
}

TEST(TripCheck, HelpAndVersion)
{
	RunResult help = runProgram({ Checker, "--help" });
	EXPECT_EQ(help.exitStatus, 0);
	// A search backwards from position 0 can match only at the very start, so this tests that the
	// help begins with the usage line and leaves the text after it free.
	EXPECT_EQ(help.out.rfind("Usage: tripcheck [--text utf8|cp866 (default cp866)] [PROBLEM]\n", 0), 0u);
	RunResult version = runProgram({ Checker, "--version" });
	EXPECT_EQ(version.out, std::string("tripcheck ") + JUDGES_VERSION + "\n");
}

} // namespace
