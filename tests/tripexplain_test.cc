// tripexplain beside tripjudge on the same fixtures: the same code and
// message as the judge's res.out, the expected reason, and res.out never
// touched.

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cp866.h"
#include "support/harness.h"
#include "support/xmlread.h"
#include "trip_cases.h"

namespace {

using namespace trip;

const std::string Judge = TRIPJUDGE_PATH;
const std::string Explain = TRIPEXPLAIN_PATH;
const std::string HomeUtf8 = "Новониколаевск";

std::string
repeat(const std::string &s, int times)
{
	std::string r;
	for (int i = 0; i < times; i++)
		r += s;
	return r;
}

// The reason each case of the judge's table must give.
const std::map<std::string, std::string> Reasons = {
	{ "worked_example", "the replayed cost 220 equals the claimed cost, which is not above the jury's 220" },
	{ "worked_example_day_5", "the replayed cost is 2740, the claimed cost 220; the day went back at leg 2 (line 3, day 4), before leg 1's day 5: the stay in A, 4 - 5 - 1 = -2 days, is counted modulo 256 as 254 days and costs 2540" },
	{ "day_5_at_its_own_cost", "the replayed cost 2740 equals the claimed cost, which is not above the jury's 3000; the day went back at leg 2 (line 3, day 4), before leg 1's day 5: the stay in A, 4 - 5 - 1 = -2 days, is counted modulo 256 as 254 days and costs 2540" },
	{ "empty_output", "the output file holds nothing to read" },
	{ "only_blanks_in_output", "the output ends before leg 1; the test needs 2 legs" },
	{ "claim_above_jury_alone", "the claimed cost 221 is above the jury's 220" },
	{ "claim_above_jury_before_itinerary", "the claimed cost 300 is above the jury's 220" },
	{ "zero_shortcut", "the claimed cost and the jury's cost are both 0 and nothing follows" },
	{ "zero_shortcut_without_line_end", "the claimed cost and the jury's cost are both 0 and nothing follows" },
	{ "zero_with_blank_line_after", "line 2 (leg 1) holds no day number: \"\"" },
	{ "zero_against_five", "the output ends before leg 1" },
	{ "claim_below_jury_feasible", "the replayed cost 220 equals the claimed cost, which is not above the jury's 300" },
	{ "cost_one_less", "the replayed cost is 220, the claimed cost 219" },
	{ "cost_one_more", "the replayed cost is 220, the claimed cost 221" },
	{ "claim_rest_of_line_ignored", "the replayed cost 220 equals the claimed cost" },
	{ "output_too_short", "the output ends before leg 2; the test needs 2 legs" },
	{ "output_ends_with_blank", "line 3 (leg 2) holds no day number: \" \"" },
	{ "city_twice", "leg 2 (line 3, day 4): A was named already, by leg 1" },
	{ "unknown_city", "line 2 (leg 1) names no city of the test: \"B\"" },
	{ "case_matters", "line 2 (leg 1) names no city of the test: \"alpha\"" },
	{ "no_flight_between", "leg 1 (line 2, day 1): no flight from " + HomeUtf8 + " to " + HomeUtf8 + " at all" },
	{ "no_flight_on_weekday", "leg 2 (line 3, day 6): no flight from A to " + HomeUtf8 + " on weekday 6 (it runs on 1, 2, 3, 4, 5)" },
	{ "flight_on_weekday_7_as_day_0", "the replayed cost 2 equals the claimed cost" },
	{ "stay_too_short", "leg 2 (line 3, day 3): the stay in A is 1 day, 2 are needed (arrived on day 1, weekday 1)" },
	{ "weekend_needs_three_days", "leg 2 (line 3, day 8): the stay in A is 2 days, 3 are needed (arrived on day 5, weekday 5; days 6 and 7 are days off)" },
	{ "weekend_three_days_suffice", "the replayed cost 3 equals the claimed cost" },
	{ "same_day_stays_255", "the replayed cost 2750 equals the claimed cost, which is not above the jury's 9999; the day stood still at leg 2 (line 3, day 1), on leg 1's day 1: the stay in A, 1 - 1 - 1 = -1 days, is counted modulo 256 as 255 days and costs 2550" },
	{ "earlier_day_wraps", "the replayed cost 253 equals the claimed cost, which is not above the jury's 9999; the day went back at leg 2 (line 3, day 1), before leg 1's day 3: the stay in A, 1 - 3 - 1 = -3 days, is counted modulo 256 as 253 days and costs 253" },
	{ "city_count_0", "the replayed cost 7 equals the claimed cost" },
	{ "city_count_0_without_home_flight", "leg 1 (line 2, day 3): no flight from " + HomeUtf8 + " to " + HomeUtf8 + " at all" },
	{ "lines_after_last_leg_ignored", "the replayed cost 220 equals the claimed cost" },
	{ "home_first", "the replayed cost 118 equals the claimed cost" },
	{ "home_in_the_middle", "the replayed cost 171 equals the claimed cost" },
	{ "home_last", "the replayed cost 1135 equals the claimed cost" },
	{ "home_last_no_flight_on_weekday_5", "leg 3 (line 4, day 5): no flight from B to " + HomeUtf8 + " on weekday 5 (it runs on 1, 3)" },
	{ "home_never_named", "leg 3 (line 4, day 3): A was named already, by leg 1" },
	{ "split_trailing_garbage", "the replayed cost 17 equals the claimed cost" },
	{ "split_trailing_spaces", "the replayed cost 17 equals the claimed cost" },
	{ "split_leading_space", "line 2 (leg 1) names no city of the test: \" A\"" },
	{ "split_leading_space_named", "the replayed cost 17 equals the claimed cost" },
	{ "split_tab", "line 2 (leg 1) names no city of the test: \"A\\x09\"" },
	{ "split_tab_named", "the replayed cost 17 equals the claimed cost" },
	{ "split_second_number_ignored", "the replayed cost 22 equals the claimed cost" },
	{ "day_wraps_at_65536", "the replayed cost 28 equals the claimed cost" },
	{ "long_leg_line_cut_at_255", "the replayed cost 28 equals the claimed cost" },
	{ "lf_only_output", "the output ends before leg 1" },
	{ "cr_only_output", "the replayed cost 220 equals the claimed cost" },
	{ "claim_not_a_number_jury_0", "the first token of the output file is no valid number (code 106)" },
	{ "claim_not_a_number_jury_220", "the first token of the output file is no valid number (code 106)" },
	{ "claim_out_of_range", "the first token of the output file is no valid number (code 106)" },
	{ "leg_without_digit", "line 2 (leg 1) holds no day number: \"A one\"" },
	{ "empty_leg_line", "line 2 (leg 1) holds no day number: \"\"" },
	{ "leg_name_over_25_bytes", "line 2 (leg 1) names no city of the test: its name part has 26 bytes" },
	{ "leg_name_25_bytes_named", "the replayed cost 28 equals the claimed cost" },
	{ "city_name_over_25_never_matches_26", "its name part has 26 bytes" },
	{ "day_32768_has_no_weekday", "leg 1 (line 2): day 32768 is -32768 as a 16-bit number, which has no weekday" },
	{ "day_65535_has_no_weekday", "leg 1 (line 2): day 65535 is -1 as a 16-bit number, which has no weekday" },
	{ "day_65529_is_minus_7_no_weekday", "leg 1 (line 2): day 65529 is -7 as a 16-bit number, which has no weekday" },
	{ "day_65494_is_minus_42_no_weekday", "leg 1 (line 2): day 65494 is -42 as a 16-bit number, which has no weekday" },
	{ "day_99999_wraps_to_minus_31073_no_weekday", "leg 1 (line 2): day 34463 is -31073 as a 16-bit number, which has no weekday" },
	{ "day_65530_is_minus_6_no_weekday", "leg 1 (line 2): day 65530 is -6 as a 16-bit number, which has no weekday" },
	{ "minus_7_decides_before_unknown_city", "leg 1 (line 2): day 65529 is -7 as a 16-bit number, which has no weekday" },
	{ "minus_7_against_weekday_1_flight", "leg 1 (line 2): day 65529 is -7 as a 16-bit number, which has no weekday" },
	{ "day_70_is_weekday_7", "the replayed cost 0 equals the claimed cost" },
	{ "answer_bad_first_token", "the answer file could not be read (code 106: its first token is no number)" },
	{ "answer_empty_is_zero", "the claimed cost and the jury's cost are both 0" },
	{ "answer_blanks_only_is_zero", "the claimed cost 1 is above the jury's 0" },
	{ "stay_cost_above_65535", "the replayed cost 76200 equals the claimed cost" },
	{ "negative_day_cost_and_claim", "the replayed cost -25400 equals the claimed cost, which is not above the jury's 0" },
	{ "claim_above_negative_jury_cost", "the claimed cost 220 is above the jury's -5" },
	{ "flight_priced_minus_5", "the replayed cost 5 equals the claimed cost" },
	{ "city_twice_with_flight_to_itself", "leg 2 (line 3, day 2): A was named already, by leg 1" },
	{ "same_name_names_city_1", "the output ends before leg 2; the test needs 3 legs" },
	{ "same_name_never_names_city_2", "leg 1 (line 2, day 1): no flight from " + HomeUtf8 + " to A at all" },
	{ "ten_cities", "the replayed cost 11 equals the claimed cost" },
	{ "ten_cities_with_negative_routes", "the replayed cost 11 equals the claimed cost" },
	{ "negative_route_is_no_flight_1_to_10", "leg 2 (line 3, day 2): no flight from A to J at all" },
	{ "negative_route_is_no_flight_1_to_9", "leg 2 (line 3, day 2): no flight from A to I at all" },
	{ "leg_line_past_first_buffers", "line 4 (leg 3) holds no day number: \"B\"" },
};

struct Both {
	RunResult judge;
	std::string verdictFile;
	RunResult explain;
};

// Runs the judge, then the explainer in the same directory over the
// judge's res.out, which the explainer must leave as it is.
Both
runBoth(const TempDir &dir, const std::string &answer, const std::string &output, const std::string &problem)
{
	Both b;
	RunOptions o;
	o.cwd = dir.path();
	b.judge = runProgram({ Judge, answer, output, problem }, o);
	b.verdictFile = readFile(dir.file("res.out"));
	b.explain = runProgram({ Explain, answer, output, problem }, o);
	EXPECT_EQ(readFile(dir.file("res.out")), b.verdictFile) << "the explainer touched res.out";
	return b;
}

// Writes the three files of a judging into dir as "problem", "answer" and
// "output" and runs the explainer on them there.
RunResult
explainIn(const TempDir &dir, const std::string &problem, const std::string &answer, const std::string &output)
{
	dir.write("problem", problem);
	dir.write("answer", answer);
	dir.write("output", output);
	RunOptions o;
	o.cwd = dir.path();
	return runProgram({ Explain, "answer", "output", "problem" }, o);
}

// The row of the legs table that begins with start, or "" when none does.
std::string
legRow(const std::string &out, const std::string &start)
{
	size_t at = out.find(start, out.find("Legs ("));
	return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// "Verdict: C MESSAGE" of the explanation, as res.out would hold it.
std::string
explainedVerdict(const std::string &out)
{
	size_t at = out.find("\nVerdict: ");
	if (at == std::string::npos)
		return "(no verdict line)";
	size_t end = out.find('\n', at + 1);
	std::string line = out.substr(at + 10, end - at - 10);
	size_t space = line.find(' ');
	return line.substr(0, space) + "\r\n" + line.substr(space + 1) + "\r\n";
}

std::string
explainedReason(const std::string &out)
{
	size_t at = out.find("\nWhy: ");
	if (at == std::string::npos)
		return "(no reason line)";
	return out.substr(at + 6, out.find('\n', at + 1) - at - 6);
}

class ExplainAgrees : public testing::TestWithParam<TripCase> {};

TEST_P(ExplainAgrees, WithTheJudge)
{
	const TripCase &c = GetParam();
	TempDir dir;
	dir.write("problem", c.problem);
	dir.write("answer", c.answer);
	dir.write("output", c.output);
	Both b = runBoth(dir, "answer", "output", "problem");
	ASSERT_EQ(b.verdictFile, c.verdict);
	EXPECT_EQ(shown(explainedVerdict(b.explain.out)), shown(b.verdictFile));
	EXPECT_EQ(b.explain.exitStatus, b.verdictFile[0] - '0');
	auto reason = Reasons.find(c.name);
	ASSERT_NE(reason, Reasons.end()) << "no expected reason for " << c.name;
	EXPECT_NE(explainedReason(b.explain.out).find(reason->second), std::string::npos)
	    << "reason: " << explainedReason(b.explain.out) << "\nexpected: " << reason->second;
	// A file of LF line ends and no CR gets the hint that names the
	// option; nothing else is said on standard error.
	std::string hints;
	for (const auto &[file, bytes] : { std::pair{ "problem", c.problem }, { "answer", c.answer }, { "output", c.output } })
		if (bytes.find('\n') != std::string::npos && bytes.find('\r') == std::string::npos)
			hints += file;
	if (hints.empty()) {
		EXPECT_EQ(b.explain.err, "");
	} else {
		EXPECT_EQ(hints, "output");
		EXPECT_EQ(b.explain.err.rfind("tripexplain: hint: the output file has LF line ends and no CR", 0), 0u) << b.explain.err;
		EXPECT_NE(b.explain.err.find("give --text utf8\n"), std::string::npos) << b.explain.err;
	}
}

INSTANTIATE_TEST_SUITE_P(Table, ExplainAgrees, testing::ValuesIn(tripCases()),
	[](const auto &info) { return std::string(info.param.name); });

TEST(TripExplain, FilesThatCannotBeRead)
{
	struct Row {
		std::string answer, output;
		std::string reason;
	};
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 1", Home + " 4" }));
	mkdir(dir.file("dir").c_str(), 0755);
	for (const Row &row : std::vector<Row>{
		     { "absent", "output", "the answer file could not be opened: No such file or directory" },
		     { "answer", "absent", "the output file could not be opened: No such file or directory" },
		     { "answer", "dir", "the output file could not be opened: Is a directory" },
		     { "answer", "nodir/output", "the output file could not be opened: No such file or directory" },
	     }) {
		dir.write("res.out", "earlier");
		Both b = runBoth(dir, row.answer, row.output, "problem");
		EXPECT_EQ(b.verdictFile, WrongOutputFormat);
		EXPECT_EQ(explainedVerdict(b.explain.out), WrongOutputFormat);
		EXPECT_EQ(b.explain.exitStatus, 2);
		EXPECT_NE(explainedReason(b.explain.out).find(row.reason), std::string::npos) << explainedReason(b.explain.out);
	}
}

// A problem file the judge stops on: the judge's run-time error line on
// standard output as tripjudge prints it, the file and the cause on
// standard error, and status 3, which no verdict has (the judge's own
// status is its error's number, and 2 is also a verdict).
TEST(TripExplain, BrokenProblemFileGivesTheJudgesRuntimeError)
{
	struct Row {
		std::string problem;
		const char *path;
		int judgeStatus;
		const char *cause;
	};
	for (const Row &row : std::vector<Row>{
		     { "1\r\nA 10 2\r\n0 1 x\r\n", "problem", 106, "a number the test needs cannot be read there (invalid numeric format)" },
		     { "11\r\n", "problem", 201, "it has more than 10 cities besides the home city" },
		     { "1\nA 1 1\n", "problem", 100, "the data ends inside a city line" },
		     { "", "absent", 2, "cannot be opened: No such file or directory" },
		     { "", "nodir/absent", 3, "cannot be opened: No such file or directory" },
		     { "", ".", 5, "cannot be opened: Is a directory" },
	     }) {
		TempDir dir;
		dir.write("problem", row.problem);
		dir.write("answer", J220);
		dir.write("output", "220");
		dir.write("res.out", "earlier\x1a");
		RunOptions o;
		o.cwd = dir.path();
		RunResult judge = runProgram({ Judge, "answer", "output", row.path }, o);
		RunResult explain = runProgram({ Explain, "answer", "output", row.path }, o);
		EXPECT_EQ(judge.exitStatus, row.judgeStatus) << row.path << " " << row.cause;
		EXPECT_EQ(explain.exitStatus, 3) << row.cause;
		EXPECT_EQ(explain.out, judge.out);
		EXPECT_EQ(explain.out.rfind("Runtime error ", 0), 0u);
		char code[8];
		snprintf(code, sizeof code, "%d", row.judgeStatus);
		EXPECT_EQ(explain.err.rfind(std::string("tripexplain: the problem file ") + row.path + ": " + row.cause +
				      "; tripjudge stops there with run-time error " + code + " and gives no verdict\n",
			      0),
		    0u)
		    << explain.err;
		EXPECT_EQ(readFile(dir.file("res.out")), "earlier\x1a");
		// The problem file of LF line ends is told how it is read.
		bool lfOnly = row.problem.find('\r') == std::string::npos && row.problem.find('\n') != std::string::npos;
		EXPECT_EQ(explain.err.find("tripexplain: hint: the problem file has LF line ends") != std::string::npos, lfOnly) << explain.err;
	}
}

TEST(TripExplain, NeverCreatesResOut)
{
	TempDir dir;
	RunResult r = explainIn(dir, Example, J220, lines({ "220", "A 1", Home + " 4" }));
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_FALSE(fileExists(dir.file("res.out")));
}

// The explainer takes each path whole: blanks and more than 79 bytes.
TEST(TripExplain, PathsAsTheyStand)
{
	TempDir dir;
	std::string sub = dir.file(std::string(90, 'd'));
	mkdir(sub.c_str(), 0755);
	std::string problem = sub + "/the problem file";
	writeFile(problem, Example);
	std::string answer = dir.write("jury answer", J220);
	std::string output = dir.write("out put", lines({ "220", "A 5", Home + " 4" }));
	RunOptions o;
	o.cwd = dir.path();
	RunResult r = runProgram({ Explain, answer, output, problem }, o);
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_NE(r.out.find("the replayed cost is 2740, the claimed cost 220"), std::string::npos) << r.out;
}

// Line numbers count every CR the output holds before the leg, across the
// large blocks a regular file is read in and across a CR LF that straddles
// two of them: an LF alone ends no line, a CR alone does.
TEST(TripExplain, LineNumbersCountEveryLineEnd)
{
	struct Row {
		std::string before;	// line ends and blanks before the cost
		int legLine;
	};
	const Row rows[] = {
		{ "", 2 },
		{ std::string(32767, ' ') + "\r\n", 3 },
		{ std::string(131071, ' ') + "\r\n", 3 },
		{ repeat("\r\n", 50000) + repeat("\r", 30000) + repeat("\n", 20000), 80002 },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.legLine);
		TempDir dir;
		RunResult r = explainIn(dir, Example, J220, row.before + lines({ "220", "B 1", Home + " 4" }));
		EXPECT_EQ(r.exitStatus, 2) << r.out;
		std::string why = "line " + std::to_string(row.legLine) + " (leg 1) names no city of the test: \"B\"";
		EXPECT_NE(r.out.find(why), std::string::npos) << r.out;
	}
}

// Names in code page 866 print as UTF-8; bytes that stand for no printable
// character print as escapes.
TEST(TripExplain, NamesPrintAsUtf8)
{
	TempDir dir;
	// The end-of-text byte is a byte of a name in the problem file, but it
	// ends a line of the output, so that city cannot be named there.
	RunResult r = explainIn(dir, "3\r\n\x80\xa0\xe1 5 0\r\nX\x07Y\\Z 3 0\r\nEnd\x1a 1 0\r\n0 1 1\r\n1 2 1\r\n2 0 1\r\n", "99", lines({ "3", "\x80\xa0\xe1 1", "X\x07Y\\Z 2", Home + " 3" }));
	EXPECT_EQ(r.exitStatus, 2) << r.out;
	EXPECT_NE(r.out.find("Аас"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("X\\x07Y\\x5CZ"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("End\\x1A"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("Why: the output ends before leg 4; the test needs 4 legs"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find(HomeUtf8), std::string::npos) << r.out;
}

// Every part of the upper half of the code page prints as its character
// (letters, shades, box drawing, the signs of the last row), and 127 as an
// escape, with the program's own table and no converter of the system.
TEST(TripExplain, UpperHalfPrintsAsUnicode)
{
	struct Row {
		const char *cp866;
		const char *shown;
	};
	const Row rows[] = {
		{ "\x80\x9f\xa0\xaf\xe0\xef", "АЯапря" },
		{ "\xb0\xb1\xb2\xb3\xc5\xcd\xdb\xdf", "░▒▓│┼═█▀" },
		{ "\xf0\xf1\xf6\xf7", "ЁёЎў" },
		{ "\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff", "°∙·√№¤■\u00a0" },
		{ "A\x7f", "A\\x7F" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.shown);
		TempDir dir;
		RunResult r = explainIn(dir, std::string("1\r\n") + row.cp866 + " 5 0\r\n0 1 1\r\n1 0 1\r\n", "99", "");
		EXPECT_EQ(r.exitStatus, 2) << r.out;
		EXPECT_NE(r.out.find(std::string("     1  ") + row.shown + " "), std::string::npos) << r.out;
	}
}

TEST(TripExplain, ShowsTheTestAndEachLeg)
{
	TempDir dir;
	// Alpha on day 1 (weekday 1), Beta on day 5, home on day 14.
	RunResult r = explainIn(dir, "2\r\nAlpha 120 3\r\nBeta 80 2\r\n0 1 500\r\n1 2 300 1 3 5\r\n2 0 450 7\r\n", "5000", lines({ "2250", "Alpha 1", "Beta 5", Home + " 14" }));
	EXPECT_EQ(r.exitStatus, 0) << r.out;
	for (const char *part : { "The test: 2 cities besides the home city", "The jury's cost: 5000", "The claimed cost: 2250" })
		EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
	// A flight row: price and weekday marks, days off after the bar.
	EXPECT_NE(r.out.find("300  x . x . x | . ."), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("450  . . . . . | . x"), std::string::npos) << r.out;
	// Leg rows: number, city, day, weekday, stay, needed, flight, stay cost, total.
	auto row = [&](const std::string &start) { return legRow(r.out, start); };
	auto fields = [](const std::string &s) {
		std::vector<std::string> f;
		size_t i = 0;
		while (i < s.size()) {
			while (i < s.size() && s[i] == ' ')
				i++;
			size_t j = s.find(' ', i);
			if (j == std::string::npos)
				j = s.size();
			if (j > i)
				f.push_back(s.substr(i, j - i));
			i = j;
		}
		return f;
	};
	EXPECT_EQ(fields(row("    1  Alpha")), (std::vector<std::string>{ "1", "Alpha", "1", "1", "0", "0", "500", "0", "500" }));
	EXPECT_EQ(fields(row("    2  Beta")), (std::vector<std::string>{ "2", "Beta", "5", "5", "3", "3", "300", "360", "1160" }));
	EXPECT_EQ(fields(row("    3  " + HomeUtf8)), (std::vector<std::string>{ "3", HomeUtf8, "14", "7", "8", "4", "450", "640", "2250" }));
}

// A leg on a negative day shows no weekday in its row, even when the day is
// a multiple of 7.
TEST(TripExplain, NegativeDayRowHasNoWeekday)
{
	TempDir dir;
	RunResult r = explainIn(dir, "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "999", lines({ "36", "A 65529", Home + " 30" }));
	EXPECT_EQ(r.exitStatus, 1) << r.out;
	std::string row = legRow(r.out, "    1  A");
	ASSERT_NE(row, "") << r.out;
	EXPECT_NE(row.find(" -7 "), std::string::npos) << row;
	EXPECT_NE(row.find("none"), std::string::npos) << row;
}

TEST(TripExplain, Usage)
{
	RunResult r = runProgram({ Explain, "a", "b" });
	EXPECT_EQ(r.exitStatus, 64);
	EXPECT_NE(r.err.find("Usage: "), std::string::npos);
}

// --help and --version answer on standard output and end with status 0.
TEST(TripExplain, HelpAndVersion)
{
	RunResult help = runProgram({ Explain, "--help" });
	EXPECT_EQ(help.exitStatus, 0);
	EXPECT_EQ(help.out.rfind("Usage: tripexplain [--text utf8|cp866 (default cp866)] [--svg FILE] [--html FILE]\n"
				 "                   ANSWER OUTPUT PROBLEM\n",
			  0),
	    0u)
	    << help.out;
	EXPECT_EQ(help.err, "");
	RunResult version = runProgram({ Explain, "--version" });
	EXPECT_EQ(version.exitStatus, 0);
	EXPECT_EQ(version.out, std::string("tripexplain ") + JUDGES_VERSION + "\n");
	EXPECT_EQ(version.err, "");
}


// --text utf8: the files as contest systems keep them (UTF-8, LF line ends,
// a byte-order mark perhaps) are converted as judgebridge converts them, so
// the explanation is the one of the same files in code page 866 with CR LF,
// byte for byte.
std::string
asUtf8(const std::string &cp866)
{
	std::string s;
	for (size_t i = 0; i < cp866.size(); i++) {
		uint8_t b = (uint8_t)cp866[i];
		if (b == '\r' && i + 1 < cp866.size() && cp866[i + 1] == '\n')
			continue;
		char utf8[3];
		s.append(utf8, cp866ToUtf8(b, utf8));
	}
	return s;
}

// Whether every CR of the text begins a CR LF and every LF ends one: the
// texts whose UTF-8 form with LF line ends converts back to them.
bool
lineEndsAreCrLf(const std::string &s)
{
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))
			return false;
		if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
			return false;
	}
	return true;
}

TEST_P(ExplainAgrees, InUtf8)
{
	const TripCase &c = GetParam();
	if (!lineEndsAreCrLf(c.problem) || !lineEndsAreCrLf(c.answer) || !lineEndsAreCrLf(c.output))
		GTEST_SKIP() << "its line ends are no CR LF, so it has no UTF-8 form with LF line ends";
	TempDir dir;
	dir.write("problem", c.problem);
	dir.write("answer", c.answer);
	dir.write("output", c.output);
	dir.write("problem.txt", "\xef\xbb\xbf" + asUtf8(c.problem));
	dir.write("answer.txt", asUtf8(c.answer));
	dir.write("output.txt", asUtf8(c.output));
	RunOptions o;
	o.cwd = dir.path();
	RunResult plain = runProgram({ Explain, "answer", "output", "problem" }, o);
	RunResult utf8 = runProgram({ Explain, "--text", "utf8", "answer.txt", "output.txt", "problem.txt" }, o);
	EXPECT_EQ(utf8.exitStatus, plain.exitStatus);
	EXPECT_EQ(utf8.out, plain.out);
	EXPECT_EQ(utf8.err, "");
}

// A UTF-8 output of LF line ends that is longer than the conversion's
// pieces: the line numbers count the converted line ends.
TEST(TripExplain, Utf8LineNumbersAcrossPieces)
{
	TempDir dir;
	dir.write("problem", asUtf8(Example));
	dir.write("answer", "220\n");
	dir.write("output", std::string(40000, ' ') + "\n" + repeat("\n", 70000) + "220\nB 1\n" + asUtf8(Home) + " 4\n");
	RunOptions o;
	o.cwd = dir.path();
	RunResult r = runProgram({ Explain, "--text", "utf8", "answer", "output", "problem" }, o);
	EXPECT_EQ(r.exitStatus, 2) << r.out;
	EXPECT_NE(r.out.find("Why: line 70003 (leg 1) names no city of the test: \"B\""), std::string::npos) << r.out;
}

// After a claim above the jury's cost the verdict is the claim's, but the
// replay goes on: the table shows the trip's legs and the reason what the
// trip itself came to.
TEST(TripExplain, ReplayGoesOnPastAClaimAboveTheJurys)
{
	struct Row {
		std::string output;
		std::string trip;	// the reason's part for the trip
		std::string lastRow;	// the start of the table's last leg row
	};
	const Row rows[] = {
		{ lines({ "300", "A 1", Home + " 4" }),
			"; the trip itself: every city is named once, every flight runs and every stay is long enough, and it costs 220",
			"    2  " + HomeUtf8 },
		{ lines({ "300", "A 1", Home + " 3" }), "; the trip itself: leg 2 (line 3, day 3): the stay in A is 1 day, 2 are needed",
			"    2  " + HomeUtf8 },
		{ "221", "; the trip itself: the output ends before leg 1; the test needs 2 legs", "" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.output);
		TempDir dir;
		dir.write("problem", Example);
		dir.write("answer", J220);
		dir.write("output", row.output);
		Both b = runBoth(dir, "answer", "output", "problem");
		EXPECT_EQ(b.verdictFile, WrongAnswer);
		EXPECT_EQ(explainedVerdict(b.explain.out), WrongAnswer);
		EXPECT_EQ(b.explain.exitStatus, 1);
		std::string why = explainedReason(b.explain.out);
		EXPECT_EQ(why.rfind("the claimed cost " + row.output.substr(0, 3) + " is above the jury's 220; ", 0), 0u) << why;
		EXPECT_NE(why.find(row.trip), std::string::npos) << why;
		if (!row.lastRow.empty()) {
			EXPECT_NE(legRow(b.explain.out, row.lastRow), "") << b.explain.out;
		}
	}
	TempDir dir;
	RunResult r = explainIn(dir, Example, J220, lines({ "300", "A 1", Home + " 4" }));
	EXPECT_NE(legRow(r.out, "    2  " + HomeUtf8).find(" 220"), std::string::npos) << r.out;
}

// Writes the worked example's problem and answer and the output into dir,
// for a run there.
RunOptions
inExample(const TempDir &dir, const std::string &output)
{
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", output);
	RunOptions o;
	o.cwd = dir.path();
	return o;
}

// --svg and --html write the picture and the page, and only them; the
// table on standard output stays as it is.
TEST(TripExplain, WritesThePictureAndThePage)
{
	TempDir dir;
	RunOptions o = inExample(dir, lines({ "220", "A 1", Home + " 3" }));
	RunResult plain = runProgram({ Explain, "answer", "output", "problem" }, o);
	RunResult r = runProgram({ Explain, "--svg", "trip.svg", "--html", "trip.html", "answer", "output", "problem" }, o);
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_EQ(r.out, plain.out);
	EXPECT_EQ(r.err, "");
	EXPECT_FALSE(fileExists(dir.file("res.out")));

	std::string error;
	std::string svg = readFile(dir.file("trip.svg"));
	auto root = readXml(svg, &error);
	ASSERT_NE(root, nullptr) << error;
	auto flights = root->all("g", "flight");
	ASSERT_EQ(flights.size(), 2u);
	EXPECT_EQ(flights[1]->attr("data-rejected"), "1");
	EXPECT_EQ(flights[1]->attr("data-city"), HomeUtf8);
	EXPECT_EQ(flights[1]->attr("data-day"), "3");
	EXPECT_EQ(root->all("text", "reason")[0]->attr("data-reason"), explainedReason(r.out));

	std::string page = readFile(dir.file("trip.html"));
	EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
	EXPECT_NE(page.find(svg.substr(svg.find("<svg"))), std::string::npos) << "the page holds the picture";
	EXPECT_NE(page.find("Verdict: 1 Wrong answer\nWhy: leg 2 (line 3, day 3): the stay in A is 1 day"), std::string::npos);
	EXPECT_NE(page.find("The jury&apos;s cost: 220"), std::string::npos);
	for (const char *external : { "src=", "href=", "url(", "<script", "<link", "@import" })
		EXPECT_EQ(page.find(external), std::string::npos) << external;
}

// Files that are pipes are read once, by the replay: the picture does not
// wait for them again, and says what it cannot show.
TEST(TripExplain, PictureOfFilesFromPipes)
{
	TempDir dir;
	RunOptions o = inExample(dir, "");
	o.hangGuardSeconds = 60;
	o.env["EXPLAIN"] = Explain;
	struct Row {
		const char *name;
		std::string command;
		int status;
		std::string element, cls, attr, value;
	};
	const Row rows[] = {
		{ "answer from a pipe", "\"$EXPLAIN\" --svg trip.svg <(printf '220\\r\\nA 1\\r\\n') <(printf '230\\r\\nA 1\\r\\n') problem", 1,
		    "text", "jurytrip", "data-found", "not-read" },
		{ "output from a pipe", "\"$EXPLAIN\" --svg trip.svg answer <(printf 'x\\r\\n') problem", 2, "g", "excerpt", "data-read", "0" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		RunResult r = runProgram({ "/bin/bash", "-c", row.command }, o);
		ASSERT_EQ(r.exitStatus, row.status) << r.err;
		std::string error;
		auto root = readXml(readFile(dir.file("trip.svg")), &error);
		ASSERT_NE(root, nullptr) << error;
		auto marks = root->all(row.element, row.cls);
		ASSERT_EQ(marks.size(), 1u);
		EXPECT_EQ(marks[0]->attr(row.attr), row.value);
	}
}

// "-" is standard output for --svg and --html, as "-" is standard input to
// the tools that read: standard output then holds the picture or the page
// alone, the same bytes as the file, and the status is the verdict's.
TEST(TripExplain, PictureOnStandardOutput)
{
	TempDir dir;
	RunOptions o = inExample(dir, lines({ "220", "A 1", Home + " 3" }));
	RunResult files = runProgram({ Explain, "--svg", "trip.svg", "--html", "trip.html", "answer", "output", "problem" }, o);
	ASSERT_EQ(files.exitStatus, 1) << files.err;
	for (const char *option : { "--svg", "--html" }) {
		RunResult r = runProgram({ Explain, option, "-", "answer", "output", "problem" }, o);
		EXPECT_EQ(r.exitStatus, 1) << option;
		EXPECT_EQ(r.out, readFile(dir.file(std::string(option) == "--svg" ? "trip.svg" : "trip.html"))) << option;
		EXPECT_EQ(r.err, "") << option;
		EXPECT_FALSE(fileExists(dir.file("-"))) << option;
	}
	RunResult both = runProgram({ Explain, "--svg=-", "--html=-", "answer", "output", "problem" }, o);
	EXPECT_EQ(both.exitStatus, 64);
	EXPECT_EQ(both.err.rfind("tripexplain: --svg and --html cannot both write to standard output\nUsage: ", 0), 0u) << both.err;
}

// A test of no city besides the home city says so in words.
TEST(TripExplain, TestWithoutCitiesSaysNoCity)
{
	TempDir dir;
	dir.write("problem", "0\r\n");
	dir.write("answer", "0\r\n");
	dir.write("output", "0\r\n");
	RunOptions o;
	o.cwd = dir.path();
	RunResult r = runProgram({ Explain, "answer", "output", "problem" }, o);
	EXPECT_EQ(r.exitStatus, 0) << r.err;
	EXPECT_EQ(r.out.rfind("The test: no city besides the home city\n", 0), 0u) << r.out;
	EXPECT_EQ(r.out.find("0 cities"), std::string::npos) << r.out;
}

TEST(TripExplain, PictureThatCannotBeWritten)
{
	TempDir dir;
	RunOptions o = inExample(dir, lines({ "220", "A 1", Home + " 4" }));
	for (const char *option : { "--svg", "--html" }) {
		RunResult r = runProgram({ Explain, option, "nodir/trip", "answer", "output", "problem" }, o);
		EXPECT_EQ(r.exitStatus, 73) << option;
		EXPECT_EQ(r.err, "tripexplain: nodir/trip: No such file or directory\n") << option;
	}
}

// A picture asked for over one of the three files (by its name, a link or
// a hard link to it) is refused before anything is read: the file stays.
TEST(TripExplain, PictureNeverOverwritesAFileItReads)
{
	TempDir dir;
	RunOptions o = inExample(dir, lines({ "220", "A 1", Home + " 4" }));
	const char *names[] = { "answer", "output", "problem" };
	const char *words[] = { "the answer file", "the output file", "the problem file" };
	for (const char *option : { "--svg", "--html" }) {
		for (int i = 0; i < 3; i++) {
			std::string before = readFile(dir.file(names[i]));
			unlink(dir.file("link").c_str());
			unlink(dir.file("hard").c_str());
			ASSERT_EQ(symlink(names[i], dir.file("link").c_str()), 0);
			ASSERT_EQ(link(dir.file(names[i]).c_str(), dir.file("hard").c_str()), 0);
			for (const char *picture : { names[i], "link", "hard" }) {
				RunResult r = runProgram({ Explain, option, picture, "answer", "output", "problem" }, o);
				EXPECT_EQ(r.exitStatus, 64) << option << " " << picture;
				EXPECT_NE(r.err.find(std::string(option) + " " + picture + " is " + words[i] + ", which tripexplain reads"), std::string::npos)
				    << r.err;
				EXPECT_EQ(r.out, "") << option << " " << picture;
				EXPECT_EQ(readFile(dir.file(names[i])), before) << option << " " << picture;
			}
		}
	}
}

TEST(TripExplain, BadOptions)
{
	for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
		     { "--text", "latin1", "a", "b", "c" }, { "--text" }, { "--colour", "a", "b", "c" }, { "a", "b", "c", "d" } }) {
		std::vector<std::string> argv = { Explain };
		argv.insert(argv.end(), args.begin(), args.end());
		RunResult r = runProgram(argv);
		EXPECT_EQ(r.exitStatus, 64) << args[0];
		EXPECT_NE(r.err.find("Usage: tripexplain"), std::string::npos) << r.err;
	}
}

// The picture as a browser draws it: headless Chromium renders the SVG of
// an accepted and of a rejected trip to PNG at the picture's own size.
std::string
findInPath(const std::vector<std::string> &names)
{
	const char *path = getenv("PATH");
	std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		for (const std::string &n : names) {
			std::string candidate = dirs.substr(start, end - start) + "/" + n;
			if (access(candidate.c_str(), X_OK) == 0)
				return candidate;
		}
		start = end + 1;
	}
	return "";
}

uint32_t
bigEndian32(const std::string &s, size_t at)
{
	return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 | (uint8_t)s[at + 3];
}

TEST(TripExplainPicture, RendersInHeadlessChromium)
{
	std::string chromium = findInPath({ "chromium", "chromium-browser" });
	if (chromium.empty())
		GTEST_SKIP() << "Chromium is not installed (on Debian: apt-get install chromium)";
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	std::string pngs[2];
	int i = 0;
	for (const std::string &output : { lines({ "220", "A 1", Home + " 4" }), lines({ "220", "A 1", Home + " 3" }) }) {
		SCOPED_TRACE(i);
		dir.write("output", output);
		RunOptions o;
		o.cwd = dir.path();
		RunResult r = runProgram({ Explain, "--svg", "trip.svg", "answer", "output", "problem" }, o);
		ASSERT_EQ(r.exitStatus, i);
		std::string error;
		auto root = readXml(readFile(dir.file("trip.svg")), &error);
		ASSERT_NE(root, nullptr) << error;
		std::string width = root->attr("width"), height = root->attr("height");
		std::string png = dir.file("trip" + std::to_string(i) + ".png");
		o.env["HOME"] = dir.path();
		o.hangGuardSeconds = 120;
		RunResult shot = runProgram({ chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
						"--screenshot=" + png, "--window-size=" + width + "," + height, "file://" + dir.file("trip.svg") },
		    o);
		ASSERT_EQ(shot.exitStatus, 0) << shot.err;
		pngs[i] = readFile(png);
		ASSERT_GT(pngs[i].size(), 24u);
		EXPECT_EQ(pngs[i].substr(0, 8), "\x89PNG\r\n\x1a\n");
		EXPECT_EQ(pngs[i].substr(12, 4), "IHDR");
		EXPECT_EQ(std::to_string(bigEndian32(pngs[i], 16)), width);
		EXPECT_EQ(std::to_string(bigEndian32(pngs[i], 20)), height);
		i++;
	}
	EXPECT_NE(pngs[0], pngs[1]);
}


// The README's pictures are made by scripts/readme-images from the bundled
// examples, an SVG kept beside each PNG: each kept SVG must be what
// tripexplain draws from the same files today, each PNG the SVG's size, and
// no picture in docs/images comes from anywhere else.
TEST(TripExplainPicture, ReadmePicturesMatchARun)
{
	const std::string top = SOURCE_DIR;
	std::istringstream script(readFile(top + "/scripts/readme-images"));
	std::vector<std::pair<std::string, std::string>> drawn;	// name, output file
	for (std::string line; std::getline(script, line);) {
		std::istringstream words(line);
		std::string draw, name, output;
		if (words >> draw >> name >> output && draw == "draw")
			drawn.push_back({ name, output });
	}
	ASSERT_FALSE(drawn.empty());
	TempDir dir;
	for (const char *f : { "trip.in", "trip.ans" })
		dir.write(f, readFile(top + "/examples/trip/" + f));
	std::string readme = readFile(top + "/README.md");
	for (const auto &[name, output] : drawn) {
		SCOPED_TRACE(name);
		dir.write(output, readFile(top + "/examples/trip/" + output));
		RunOptions o;
		o.cwd = dir.path();
		RunResult r = runProgram({ Explain, "--svg", "now.svg", "trip.ans", output, "trip.in" }, o);
		ASSERT_LE(r.exitStatus, 2) << r.err;
		std::string now = readFile(dir.file("now.svg"));
		std::string kept = readFile(top + "/docs/images/" + name + ".svg");
		EXPECT_TRUE(now == kept) << "docs/images/" << name << ".svg is not what tripexplain draws today: run scripts/readme-images";
		std::string error;
		auto root = readXml(kept, &error);
		ASSERT_NE(root, nullptr) << error;
		std::string png = readFile(top + "/docs/images/" + name + ".png");
		ASSERT_GT(png.size(), 24u);
		EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
		EXPECT_EQ(std::to_string(bigEndian32(png, 16)), root->attr("width"));
		EXPECT_EQ(std::to_string(bigEndian32(png, 20)), root->attr("height"));
		EXPECT_NE(readme.find("docs/images/" + name + ".png"), std::string::npos) << "the README shows every picture made";
	}
	DIR *images = opendir((top + "/docs/images").c_str());
	ASSERT_NE(images, nullptr);
	while (const dirent *e = readdir(images)) {
		std::string file = e->d_name;
		if (file == "." || file == "..")
			continue;
		std::string name = file.substr(0, file.rfind('.'));
		bool made = false;
		for (const auto &d : drawn)
			made = made || d.first == name;
		EXPECT_TRUE(made) << "docs/images/" << file << " is not made by scripts/readme-images";
	}
	closedir(images);
}

}
