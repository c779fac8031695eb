// tripexplain beside tripjudge on the same fixtures: the same code and
// message as the judge's res.out, the expected reason, and res.out never
// touched.

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

#include "support/harness.h"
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
	{ "worked_example_day_5", "the replayed cost is 2740, the claimed cost 220" },
	{ "day_5_at_its_own_cost", "the replayed cost 2740 equals the claimed cost" },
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
	{ "city_twice", "leg 2: A was named already, by leg 1" },
	{ "unknown_city", "line 2 (leg 1) names no city of the test: \"B\"" },
	{ "case_matters", "line 2 (leg 1) names no city of the test: \"alpha\"" },
	{ "no_flight_between", "leg 1: no flight from " + HomeUtf8 + " to " + HomeUtf8 + " at all" },
	{ "no_flight_on_weekday", "leg 2: no flight from A to " + HomeUtf8 + " on weekday 6 (it runs on 1, 2, 3, 4, 5)" },
	{ "flight_on_weekday_7_as_day_0", "the replayed cost 2 equals the claimed cost" },
	{ "stay_too_short", "leg 2: the stay in A is 1 day, 2 are needed (arrived on weekday 1)" },
	{ "weekend_needs_three_days", "leg 2: the stay in A is 2 days, 3 are needed (arrived on weekday 5; days 6 and 7 are days off)" },
	{ "weekend_three_days_suffice", "the replayed cost 3 equals the claimed cost" },
	{ "same_day_stays_255", "the replayed cost 2750 equals the claimed cost" },
	{ "earlier_day_wraps", "the replayed cost 253 equals the claimed cost" },
	{ "city_count_0", "the replayed cost 7 equals the claimed cost" },
	{ "city_count_0_without_home_flight", "leg 1: no flight from " + HomeUtf8 + " to " + HomeUtf8 + " at all" },
	{ "lines_after_last_leg_ignored", "the replayed cost 220 equals the claimed cost" },
	{ "home_first", "the replayed cost 118 equals the claimed cost" },
	{ "home_in_the_middle", "the replayed cost 171 equals the claimed cost" },
	{ "home_last", "the replayed cost 1135 equals the claimed cost" },
	{ "home_last_no_flight_on_weekday_5", "leg 3: no flight from B to " + HomeUtf8 + " on weekday 5 (it runs on 1, 3)" },
	{ "home_never_named", "leg 3: A was named already, by leg 1" },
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
	{ "day_32768_has_no_weekday", "leg 1: day 32768 is -32768 as a 16-bit number, which has no weekday" },
	{ "day_65535_has_no_weekday", "leg 1: day 65535 is -1 as a 16-bit number, which has no weekday" },
	{ "day_65529_is_minus_7_no_weekday", "leg 1: day 65529 is -7 as a 16-bit number, which has no weekday" },
	{ "day_65494_is_minus_42_no_weekday", "leg 1: day 65494 is -42 as a 16-bit number, which has no weekday" },
	{ "day_99999_wraps_to_minus_31073_no_weekday", "leg 1: day 34463 is -31073 as a 16-bit number, which has no weekday" },
	{ "day_65530_is_minus_6_no_weekday", "leg 1: day 65530 is -6 as a 16-bit number, which has no weekday" },
	{ "minus_7_decides_before_unknown_city", "leg 1: day 65529 is -7 as a 16-bit number, which has no weekday" },
	{ "minus_7_against_weekday_1_flight", "leg 1: day 65529 is -7 as a 16-bit number, which has no weekday" },
	{ "day_70_is_weekday_7", "the replayed cost 0 equals the claimed cost" },
	{ "answer_bad_first_token", "the answer file could not be read (code 106: its first token is no number)" },
	{ "answer_empty_is_zero", "the claimed cost and the jury's cost are both 0" },
	{ "answer_blanks_only_is_zero", "the claimed cost 1 is above the jury's 0" },
	{ "stay_cost_above_65535", "the replayed cost 76200 equals the claimed cost" },
	{ "negative_day_cost_and_claim", "the replayed cost -25400 equals the claimed cost, which is not above the jury's 0" },
	{ "claim_above_negative_jury_cost", "the claimed cost 220 is above the jury's -5" },
	{ "flight_priced_minus_5", "the replayed cost 5 equals the claimed cost" },
	{ "city_twice_with_flight_to_itself", "leg 2: A was named already, by leg 1" },
	{ "same_name_names_city_1", "the output ends before leg 2; the test needs 3 legs" },
	{ "same_name_never_names_city_2", "leg 1: no flight from " + HomeUtf8 + " to A at all" },
	{ "ten_cities", "the replayed cost 11 equals the claimed cost" },
	{ "ten_cities_with_negative_routes", "the replayed cost 11 equals the claimed cost" },
	{ "negative_route_is_no_flight_1_to_10", "leg 2: no flight from A to J at all" },
	{ "negative_route_is_no_flight_1_to_9", "leg 2: no flight from A to I at all" },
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
	EXPECT_EQ(b.explain.err, "");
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
		     { "absent", "output", "the answer file could not be read (code 103: it could not be opened)" },
		     { "answer", "absent", "the output file could not be opened (code 2)" },
		     { "answer", "dir", "the output file could not be opened (code 5)" },
		     { "answer", "nodir/output", "the output file could not be opened (code 3)" },
	     }) {
		dir.write("res.out", "earlier");
		Both b = runBoth(dir, row.answer, row.output, "problem");
		EXPECT_EQ(b.verdictFile, WrongOutputFormat);
		EXPECT_EQ(explainedVerdict(b.explain.out), WrongOutputFormat);
		EXPECT_EQ(b.explain.exitStatus, 2);
		EXPECT_NE(explainedReason(b.explain.out).find(row.reason), std::string::npos) << explainedReason(b.explain.out);
	}
}

TEST(TripExplain, BrokenProblemFileGivesTheJudgesRuntimeError)
{
	for (const std::string &problem : { std::string("1\r\nA 10 2\r\n0 1 x\r\n"), std::string("11\r\n"), std::string("1\nA 1 1\n") }) {
		TempDir dir;
		dir.write("problem", problem);
		dir.write("answer", J220);
		dir.write("output", "220");
		dir.write("res.out", "earlier\x1a");
		RunOptions o;
		o.cwd = dir.path();
		RunResult judge = runProgram({ Judge, "answer", "output", "problem" }, o);
		RunResult explain = runProgram({ Explain, "answer", "output", "problem" }, o);
		EXPECT_EQ(explain.exitStatus, judge.exitStatus);
		EXPECT_EQ(explain.out, judge.out);
		EXPECT_EQ(explain.out.rfind("Runtime error ", 0), 0u);
		EXPECT_EQ(readFile(dir.file("res.out")), "earlier\x1a");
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
	EXPECT_EQ(help.out.rfind("Usage: tripexplain ANSWER OUTPUT PROBLEM\n", 0), 0u) << help.out;
	EXPECT_EQ(help.err, "");
	RunResult version = runProgram({ Explain, "--version" });
	EXPECT_EQ(version.exitStatus, 0);
	EXPECT_EQ(version.out, std::string("tripexplain ") + JUDGES_VERSION + "\n");
	EXPECT_EQ(version.err, "");
}

}
