// tripjudge end to end: the built binary on small fixtures in a directory of
// its own, byte-exact verdict files and exit statuses.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/harness.h"

namespace {

const std::string Judge = TRIPJUDGE_PATH;
const std::string Home = "\x8d\xae\xa2\xae\xad\xa8\xaa\xae\xab\xa0\xa5\xa2\xe1\xaa";

const std::string Ok = "0\r\nOK\r\n";
const std::string WrongAnswer = "1\r\nWrong answer\r\n";
const std::string WrongOutputFormat = "2\r\nWrong output format\r\n";
const std::string WrongFormat = "2\r\nWrong format\r\n";

// The worked example: city A costs 10 a day and needs 2 working days; home
// to A every day for 100, A to home on days 1 to 5 for 100.
const std::string Example = "1\r\nA 10 2\r\n0 1 100\r\n1 0 100 1 2 3 4 5\r\n";

// Home, A (1 a day, no working days) and B (5 a day, 1 working day):
// home -> A and A -> B every day, B -> home on weekdays 1 and 3, home -> home
// home -> B, A -> home every day.
const std::string ThreeCities = "2\r\nA 1 0\r\nB 5 1\r\n0 1 100\r\n1 2 10\r\n2 0 1000 1 3\r\n0 0 7\r\n1 0 50\r\n0 2 20\r\n";

std::string
lines(std::initializer_list<std::string> ls)
{
	std::string s;
	for (const std::string &l : ls)
		s += l + "\r\n";
	return s;
}

struct TripCase {
	const char *name;
	std::string problem;
	std::string answer;
	std::string output;
	std::string verdict;
};

RunResult
judgeIn(const TempDir &dir, std::vector<std::string> args, const RunOptions &base = {})
{
	args.insert(args.begin(), Judge);
	RunOptions o = base;
	o.cwd = dir.path();
	return runProgram(args, o);
}

class TripVerdicts : public testing::TestWithParam<TripCase> {};

TEST_P(TripVerdicts, RecordVerdict)
{
	const TripCase &c = GetParam();
	TempDir dir;
	dir.write("problem", c.problem);
	dir.write("answer", c.answer);
	dir.write("output", c.output);
	RunResult r = judgeIn(dir, { "answer", "output", "problem" });
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(shown(readFile(dir.file("res.out"))), shown(c.verdict));
}

const std::string J220 = "220\r\n";

INSTANTIATE_TEST_SUITE_P(Table, TripVerdicts, testing::Values(
	// The worked example and its variant.
	TripCase{ "worked_example", Example, J220, lines({ "220", "A 1", Home + " 4" }), Ok },
	TripCase{ "worked_example_day_5", Example, J220, lines({ "220", "A 5", Home + " 4" }), WrongAnswer },
	TripCase{ "day_5_at_its_own_cost", Example, "3000", lines({ "2740", "A 5", Home + " 4" }), Ok },
	// The early verdicts, in order.
	TripCase{ "empty_output", Example, J220, "", WrongOutputFormat },
	TripCase{ "only_blanks_in_output", Example, J220, "   ", WrongOutputFormat },
	TripCase{ "claim_above_jury_alone", Example, J220, "221", WrongAnswer },
	TripCase{ "claim_above_jury_before_itinerary", Example, J220, lines({ "300", "garbage" }), WrongAnswer },
	TripCase{ "zero_shortcut", Example, "0\r\n", "0\r\n", Ok },
	TripCase{ "zero_shortcut_without_line_end", Example, "0", "0", Ok },
	TripCase{ "zero_with_blank_line_after", Example, "0\r\n", "0\r\n\r\n", WrongOutputFormat },
	TripCase{ "zero_against_five", Example, "5\r\n", "0\r\n", WrongOutputFormat },
	TripCase{ "claim_below_jury_feasible", Example, "300\r\n", lines({ "220", "A 1", Home + " 4" }), Ok },
	TripCase{ "cost_one_less", Example, "300\r\n", lines({ "219", "A 1", Home + " 4" }), WrongAnswer },
	TripCase{ "cost_one_more", Example, "300\r\n", lines({ "221", "A 1", Home + " 4" }), WrongAnswer },
	TripCase{ "claim_rest_of_line_ignored", Example, "220 and more\r\n", lines({ "220 x y", "A 1", Home + " 4" }), Ok },
	TripCase{ "output_too_short", Example, J220, lines({ "220", "A 1" }), WrongOutputFormat },
	TripCase{ "output_ends_with_blank", Example, J220, lines({ "220", "A 1" }) + " ", WrongOutputFormat },
	// Legs.
	TripCase{ "city_twice", Example, "3000", lines({ "220", "A 1", "A 4" }), WrongAnswer },
	TripCase{ "unknown_city", Example, J220, lines({ "220", "B 1", Home + " 4" }), WrongFormat },
	TripCase{ "case_matters", "1\r\nAlpha 10 0\r\n0 1 5\r\n1 0 5\r\n", "99", lines({ "10", "alpha 1", Home + " 2" }), WrongFormat },
	TripCase{ "no_flight_between", Example, "3000", lines({ "220", Home + " 1", "A 4" }), WrongAnswer },
	TripCase{ "no_flight_on_weekday", Example, "3000", lines({ "230", "A 1", Home + " 6" }), WrongAnswer },
	TripCase{ "flight_on_weekday_7_as_day_0", "1\r\nA 0 0\r\n0 1 1 7\r\n1 0 1\r\n", "9", lines({ "2", "A 7", Home + " 8" }), Ok },
	TripCase{ "stay_too_short", Example, "3000", lines({ "210", "A 1", Home + " 3" }), WrongAnswer },
	TripCase{ "weekend_needs_three_days", "1\r\nA 1 1\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "2", "A 5", Home + " 8" }), WrongAnswer },
	TripCase{ "weekend_three_days_suffice", "1\r\nA 1 1\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "3", "A 5", Home + " 9" }), Ok },
	TripCase{ "same_day_stays_255", "1\r\nA 10 0\r\n0 1 100\r\n1 0 100\r\n", "9999", lines({ "2750", "A 1", Home + " 1" }), Ok },
	TripCase{ "earlier_day_wraps", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "9999", lines({ "253", "A 3", Home + " 1" }), Ok },
	TripCase{ "city_count_0", "0\r\n0 0 7\r\n", "9", lines({ "7", Home + " 3" }), Ok },
	TripCase{ "city_count_0_without_home_flight", "0\r\n", "9", lines({ "0", Home + " 3" }), WrongAnswer },
	TripCase{ "lines_after_last_leg_ignored", Example, J220, lines({ "220", "A 1", Home + " 4", "", "B x", "A 1" }), Ok },
	TripCase{ "home_first", ThreeCities, "9999", lines({ "118", Home + " 1", "A 2", "B 4" }), Ok },
	TripCase{ "home_in_the_middle", ThreeCities, "9999", lines({ "171", "A 1", Home + " 3", "B 4" }), Ok },
	TripCase{ "home_last", ThreeCities, "9999", lines({ "1135", "A 1", "B 2", Home + " 8" }), Ok },
	TripCase{ "home_last_no_flight_on_weekday_5", ThreeCities, "9999", lines({ "1110", "A 1", "B 2", Home + " 5" }), WrongAnswer },
	TripCase{ "home_never_named", ThreeCities, "9999", lines({ "110", "A 1", "B 2", "A 3" }), WrongAnswer },
	// Lines split at the first digit.
	TripCase{ "split_trailing_garbage", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A 12x", Home + " 30" }), Ok },
	TripCase{ "split_trailing_spaces", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A   12", Home + " 30" }), Ok },
	TripCase{ "split_leading_space", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", " A 12", Home + " 30" }), WrongFormat },
	TripCase{ "split_leading_space_named", "1\r\n A 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", " A 12", Home + " 30" }), Ok },
	TripCase{ "split_tab", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A\t12", Home + " 30" }), WrongFormat },
	TripCase{ "split_tab_named", "1\r\nA\t1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "17", "A\t12", Home + " 30" }), Ok },
	TripCase{ "split_second_number_ignored", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "22", "A 7 9", Home + " 30" }), Ok },
	TripCase{ "day_wraps_at_65536", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 65537", Home + " 30" }), Ok },
	TripCase{ "long_leg_line_cut_at_255", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 1" + std::string(300, 'x'), Home + " 30" }), Ok },
	TripCase{ "lf_only_output", Example, J220, "220\nA 1\n" + Home + " 4\n", WrongOutputFormat },
	TripCase{ "cr_only_output", Example, J220, "220\rA 1\r" + Home + " 4\r", Ok },
	// Mends: garbage where the claimed cost goes.
	TripCase{ "claim_not_a_number_jury_0", Example, "0\r\n", "abc\r\n", WrongOutputFormat },
	TripCase{ "claim_not_a_number_jury_220", Example, J220, lines({ "22O", "A 1", Home + " 4" }), WrongOutputFormat },
	TripCase{ "claim_out_of_range", Example, J220, lines({ "99999999999", "A 1", Home + " 4" }), WrongOutputFormat },
	// Mends: a leg line without a digit, a name over 25 bytes, a day of
	// 32768 or more.
	TripCase{ "leg_without_digit", Example, J220, lines({ "220", "A one", Home + " 4" }), WrongOutputFormat },
	TripCase{ "empty_leg_line", Example, J220, lines({ "220", "", Home + " 4" }), WrongOutputFormat },
	TripCase{ "leg_name_over_25_bytes", Example, J220, lines({ "220", std::string(26, 'A') + " 1", Home + " 4" }), WrongFormat },
	TripCase{ "leg_name_25_bytes_named", "1\r\n" + std::string(25, 'L') + " 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", std::string(25, 'L') + "   1", Home + " 30" }), Ok },
	TripCase{ "city_name_over_25_never_matches_26", "1\r\n" + std::string(26, 'L') + " 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", std::string(26, 'L') + " 1", Home + " 30" }), WrongFormat },
	TripCase{ "day_32768_has_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 32768", Home + " 30" }), WrongAnswer },
	TripCase{ "day_65535_has_no_weekday", "1\r\nA 1 0\r\n0 1 0\r\n1 0 0\r\n", "99", lines({ "28", "A 65535", Home + " 30" }), WrongAnswer },
	// The answer file.
	TripCase{ "answer_bad_first_token", Example, "x220\r\n", lines({ "220", "A 1", Home + " 4" }), WrongOutputFormat },
	TripCase{ "answer_empty_is_zero", Example, "", "0", Ok },
	TripCase{ "answer_blanks_only_is_zero", Example, " \r\n\r\n", lines({ "1", "A 1", Home + " 4" }), WrongAnswer }),
	[](const auto &info) { return std::string(info.param.name); });

TEST(TripJudge, AnswerFileMissing)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("output", "0");
	RunResult r = judgeIn(dir, { "absent", "output", "problem" });
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(dir.file("res.out")), WrongOutputFormat);
}

TEST(TripJudge, OutputFileMissingOrADirectory)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", "0");
	mkdir(dir.file("outdir").c_str(), 0755);
	for (const char *output : { "absent", "outdir" }) {
		dir.write("res.out", "stale");
		RunResult r = judgeIn(dir, { "answer", output, "problem" });
		EXPECT_EQ(r.exitStatus, 0) << output;
		EXPECT_EQ(readFile(dir.file("res.out")), WrongOutputFormat) << output;
	}
}

// These run unprivileged: root reads and writes everywhere.
TEST(TripJudge, OutputFileUnreadable)
{
	TempDir dir;
	chmod(dir.path().c_str(), 0777);
	dir.write("problem", Example);
	dir.write("answer", "0");
	dir.write("output", "0");
	chmod(dir.file("output").c_str(), 0);
	RunOptions o;
	o.unprivileged = true;
	RunResult r = judgeIn(dir, { "answer", "output", "problem" }, o);
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(dir.file("res.out")), WrongOutputFormat);
}

// A broken problem file stops the judge before the verdict file is touched.
TEST(TripJudge, BrokenProblemFileLeavesEarlierVerdict)
{
	struct Row {
		std::string problem;	// empty: no such file
		std::string path;
		int status;
		std::string message;
	};
	for (const Row &row : std::vector<Row>{
		     { "", "absent", 2, "Runtime error 002 at 0A3C:0012.\r\n" },
		     { "", "nodir/problem", 3, "Runtime error 003 at 0A3C:0012.\r\n" },
		     { "", ".", 5, "Runtime error 005 at 0A3C:0012.\r\n" },
		     { "1\r\nA 10 2\r\n0 1 x\r\n", "problem", 106, "Runtime error 106 at 0A3C:0222.\r\n" },
		     { "12\r\n", "problem", 201, "Runtime error 201 at 0A3C:0047.\r\n" },
		     { "1\nA 10 2\n", "problem", 100, "Runtime error 100 at 0A3C:00B9.\r\n" },
	     }) {
		TempDir dir;
		if (!row.problem.empty())
			dir.write("problem", row.problem);
		dir.write("answer", "220");
		dir.write("output", "220");
		dir.write("res.out", "earlier\r\nverdict\x1a");
		RunResult r = judgeIn(dir, { "answer", "output", row.path });
		EXPECT_EQ(r.exitStatus, row.status) << row.path;
		EXPECT_EQ(r.out, row.message) << row.path;
		EXPECT_EQ(readFile(dir.file("res.out")), "earlier\r\nverdict\x1a") << row.path;
	}
}

TEST(TripJudge, EarlierLongerVerdictIsCut)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 1", Home + " 4" }));
	dir.write("res.out", WrongOutputFormat + "and more\r\n");
	judgeIn(dir, { "answer", "output", "problem" });
	EXPECT_EQ(readFile(dir.file("res.out")), Ok);
}

// A verdict file that cannot be created is a run-time error with the
// create's code, never an exit status of 0 without a verdict.
TEST(TripJudge, VerdictFileCannotBeCreated)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 1", Home + " 4" }));
	mkdir(dir.file("res.out").c_str(), 0755);
	RunResult r = judgeIn(dir, { "answer", "output", "problem" });
	EXPECT_EQ(r.exitStatus, 5);
	EXPECT_EQ(r.out, "Runtime error 005 at 0B11:00D4.\r\n");

	// The answer file's own failure is no stop of its own, and the create's
	// code is the one reported.
	RunResult missing = judgeIn(dir, { "absent", "output", "problem" });
	EXPECT_EQ(missing.exitStatus, 5);
	EXPECT_EQ(missing.out, "Runtime error 005 at 0B11:00D4.\r\n");
}

TEST(TripJudge, VerdictFileInUnwritableDirectory)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", "220");
	chmod(dir.path().c_str(), 0555);
	RunOptions o;
	o.unprivileged = true;
	RunResult r = judgeIn(dir, { "answer", "output", "problem" }, o);
	chmod(dir.path().c_str(), 0755);
	EXPECT_EQ(r.exitStatus, 5);
	EXPECT_EQ(r.out, "Runtime error 005 at 0B11:00D4.\r\n");
	EXPECT_FALSE(fileExists(dir.file("res.out")));
}

// Missing arguments read standard input, each file through its own buffer
// of 128-byte reads: an end-of-text byte ends each one's data.
TEST(TripJudge, AllThreeFilesFromStandardInput)
{
	auto block = [](std::string s) {
		s += '\x1a';
		s.resize(128, ' ');
		return s;
	};
	TempDir dir;
	std::string input = block(Example) + block("220\r\n") + lines({ "220", "A 1", Home + " 4" });
	RunOptions o;
	o.stdinFile = dir.write("stdin", input);
	RunResult r = judgeIn(dir, {}, o);
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(dir.file("res.out")), Ok);

	// Only the problem file from standard input.
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 5", Home + " 4" }));
	o.stdinFile = dir.write("stdin", Example);
	r = judgeIn(dir, { "answer", "output" }, o);
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(dir.file("res.out")), WrongAnswer);
}

// Arguments are divided at blanks, so a path with one names two files.
TEST(TripJudge, ArgumentsSplitAtBlanks)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 1", Home + " 4" }));
	RunResult r = judgeIn(dir, { "answer output", "problem" });
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(dir.file("res.out")), Ok);
}

TEST(TripJudge, ConsoleBreakEndsWith255)
{
	TempDir dir;
	writeFile(dir.file("problem"), Example);
	mkfifo(dir.file("fifo").c_str(), 0644);
	pid_t pid = fork();
	if (pid == 0) {
		chdir(dir.path().c_str());
		execl(Judge.c_str(), Judge.c_str(), "fifo", "x", "problem", (char *)nullptr);
		_exit(99);
	}
	// The judge blocks opening the answer fifo; then it gets the break.
	int fd = open(dir.file("fifo").c_str(), O_WRONLY);
	usleep(50000);
	kill(pid, SIGINT);
	int status;
	waitpid(pid, &status, 0);
	close(fd);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 255);
	EXPECT_FALSE(fileExists(dir.file("res.out")));
}

}
