// tripjudge end to end: the built binary on small fixtures in a directory of
// its own, byte-exact verdict files and exit statuses.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "planted_verdict.h"
#include "support/full_disk.h"
#include "support/harness.h"
#include "trip_cases.h"

namespace {

const std::string Judge = TRIPJUDGE_PATH;
using namespace trip;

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

INSTANTIATE_TEST_SUITE_P(Table, TripVerdicts, testing::ValuesIn(tripCases()),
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
	if (std::string why = unprivilegedUnavailable(); !why.empty())
		GTEST_SKIP() << why;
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
	if (std::string why = unprivilegedUnavailable(); !why.empty())
		GTEST_SKIP() << why;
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

// A verdict that does not reach res.out whole is the run-time error of the
// failure (101 for a full disk), never status 0 over an empty or cut file.
// A file-size limit with SIGXFSZ ignored stands in for a full disk: a write
// past it fails (EFBIG) or comes back short. The check is the verdict
// file's alone: a missing output's close (103) or an answer file's failure
// changes nothing, and where the verdict fits, it is recorded as ever.
TEST(TripJudge, VerdictFileCannotBeWrittenOut)
{
	const std::string DiskFull = "Runtime error 101 at 0B11:0152.\r\n";
	struct Row {
		const char *name;
		rlim_t limit;
		std::vector<std::string> args;
		int status;
		std::string out;
		std::string verdict;	// res.out after the run
	};
	for (const Row &row : std::vector<Row>{
		     { "ok_no_room", 0, { "answer", "ok", "problem" }, 101, DiskFull, "" },
		     { "ok_cut", 6, { "answer", "ok", "problem" }, 101, DiskFull, "0\r\nOK\r" },
		     { "ok_just_fits", 7, { "answer", "ok", "problem" }, 0, "", Ok },
		     { "wrong_answer_no_room", 0, { "answer", "wrong", "problem" }, 101, DiskFull, "" },
		     { "missing_output_no_room", 0, { "answer", "absent", "problem" }, 101, DiskFull, "" },
		     { "missing_output_fits", 64, { "answer", "absent", "problem" }, 0, "", WrongOutputFormat },
		     { "missing_answer_no_room", 0, { "absent", "ok", "problem" }, 101, DiskFull, "" },
		     { "missing_answer_fits", 64, { "absent", "ok", "problem" }, 0, "", WrongOutputFormat },
	     }) {
		TempDir dir;
		dir.write("problem", Example);
		dir.write("answer", J220);
		dir.write("ok", lines({ "220", "A 1", Home + " 4" }));
		dir.write("wrong", lines({ "220", "A 5", Home + " 4" }));
		dir.write("res.out", WrongOutputFormat + "an earlier, longer verdict\r\n");
		std::vector<std::string> args = row.args;
		args.insert(args.begin(), Judge);
		RunResult r = fulldisk::runWithFileSizeLimit(args, dir.path(), row.limit);
		EXPECT_EQ(r.exitStatus, row.status) << row.name;
		EXPECT_EQ(r.out, row.out) << row.name;
		EXPECT_EQ(r.err, "") << row.name;
		EXPECT_EQ(shown(readFile(dir.file("res.out"))), shown(row.verdict)) << row.name;
	}
}

// The same on a full file system: the write fails with ENOSPC.
TEST(TripJudge, VerdictFileOnFullFileSystem)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 1", Home + " 4" }));
	fulldisk::FullDiskRun run = fulldisk::runOnFullFileSystem(dir, { Judge, "../answer", "../output", "../problem" });
	if (!run.Skipped.empty())
		GTEST_SKIP() << run.Skipped;
	EXPECT_EQ(run.Result.exitStatus, 101) << run.Result.err;
	EXPECT_EQ(run.Result.out, "Runtime error 101 at 0B11:0152.\r\n");
	EXPECT_EQ(run.Result.err, "");
	EXPECT_EQ(run.Verdict, std::optional<std::string>(""));
}

// A res.out that a contestant's program planted is never followed, waited
// on or cut: it is a verdict file that cannot be created, the run-time
// error with access denied (5); a free name or an earlier verdict gets the
// verdict.
class TripPlanted : public testing::TestWithParam<planted::Case> {};

TEST_P(TripPlanted, RefusedWithoutHarm)
{
	const planted::Case &c = GetParam();
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", J220);
	dir.write("output", lines({ "220", "A 1", Home + " 4" }));
	planted::Planted p(dir, c.kind);
	RunOptions o;
	o.hangGuardSeconds = 20;
	RunResult r = judgeIn(dir, { "answer", "output", "problem" }, o);
	EXPECT_EQ(r.signal, 0) << "the judge did not end by itself";
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(p.harm(), "");
	if (c.refusal != nullptr) {
		EXPECT_EQ(r.exitStatus, 5);
		EXPECT_EQ(r.out, "Runtime error 005 at 0B11:00D4.\r\n");
	} else {
		EXPECT_EQ(r.exitStatus, 0);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(shown(readFile(dir.file("res.out"))), shown(Ok));
	}
}

INSTANTIATE_TEST_SUITE_P(Table, TripPlanted, testing::ValuesIn(planted::cases()),
	[](const auto &info) { return std::string(info.param.name); });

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
