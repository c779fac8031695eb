// plainjudge end to end: the built binary in a directory of its own, with
// fake diff programs on a PATH of the test's own, byte-exact results.

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "planted_verdict.h"
#include "support/full_disk.h"
#include "support/harness.h"

namespace {

const std::string Judge = PLAINJUDGE_PATH;
const std::string Accepted = "0\r\nOK\r\n";
const std::string Rejected = "2\r\nWrong answer\r\n";

// A judging directory with an answer, an output, and a bin directory that
// is the whole PATH.
struct Judging {
	TempDir dir;
	std::string bin = dir.file("bin");
	Judging()
	{
		mkdir(bin.c_str(), 0755);
		dir.write("answer", "1 2 3\n");
		dir.write("output", "1 2 3\n");
	}
	// A diff that logs its arguments, one a line, then runs body.
	void fakeDiff(const std::string &body, const std::string &where = "")
	{
		std::string d = where.empty() ? bin : where;
		std::string p = d + "/diff";
		writeFile(p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
		    dir.file("diff.log") + "'\n" + body + "\n");
		chmod(p.c_str(), 0755);
	}
	RunResult judge(std::vector<std::string> args, std::map<std::string, std::optional<std::string>> env = {},
	    bool unprivileged = false, unsigned hangGuardSeconds = 0)
	{
		args.insert(args.begin(), Judge);
		RunOptions o;
		o.unprivileged = unprivileged;
		o.hangGuardSeconds = hangGuardSeconds;
		o.cwd = dir.path();
		o.env = { { "PATH", bin } };
		for (auto &[k, v] : env)
			o.env[k] = v;
		return runProgram(args, o);
	}
	std::string verdict() const { return readFile(dir.file("res.out")); }
	bool diffRan() const { return fileExists(dir.file("diff.log")); }
	std::string diffArgs() const { return readFile(dir.file("diff.log")); }
};

struct OutcomeCase {
	const char *name;
	const char *diffBody;	// nullptr: no diff on PATH
	std::vector<std::string> args;
	std::string verdict;
	int status;
	std::string out;
};

// The case's name, where GoogleTest would print its bytes.
void
PrintTo(const OutcomeCase &c, std::ostream *os)
{
	*os << c.name;
}

class PlainOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(PlainOutcome, RecordsVerdictAndStatus)
{
	const OutcomeCase &c = GetParam();
	Judging j;
	if (c.diffBody != nullptr)
		j.fakeDiff(c.diffBody);
	RunResult r = j.judge(c.args);
	EXPECT_EQ(r.exitStatus, c.status);
	EXPECT_EQ(shown(j.verdict()), shown(c.verdict));
	EXPECT_EQ(shown(r.out), shown(c.out));
	EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, PlainOutcome, testing::Values(
	OutcomeCase{ "diff_exits_0", "exit 0", { "answer", "output" }, Accepted, 0, "" },
	OutcomeCase{ "diff_exits_1", "exit 1", { "answer", "output" }, Rejected, 2, "" },
	OutcomeCase{ "diff_exits_2", "exit 2", { "answer", "output" }, Rejected, 2, "" },
	OutcomeCase{ "diff_killed_by_signal", "kill -9 $$", { "answer", "output" }, Rejected, 2, "" },
	OutcomeCase{ "no_diff_on_path", nullptr, { "answer", "output" }, Rejected, 2, "" },
	OutcomeCase{ "missing_output", "exit 0", { "answer", "absent" }, "3", 3, "Wrong output format\r\n" },
	OutcomeCase{ "extra_words_ignored", "exit 0", { "answer", "output", "absent", "more" }, Accepted, 0, "" },
	OutcomeCase{ "missing_answer_left_to_diff", "exit 1", { "absent", "output" }, Rejected, 2, "" }),
	[](const auto &info) { return std::string(info.param.name); });

TEST(PlainJudge, MissingOutputDoesNotRunDiff)
{
	Judging j;
	j.fakeDiff("exit 0");
	j.judge({ "answer", "absent" });
	EXPECT_FALSE(j.diffRan());
}

TEST(PlainJudge, UsageLeavesEarlierVerdictByteForByte)
{
	for (std::vector<std::string> args : { std::vector<std::string>{}, std::vector<std::string>{ "answer" } }) {
		Judging j;
		j.fakeDiff("exit 0");
		j.dir.write("res.out", "earlier\x1a verdict");
		RunResult r = j.judge(args);
		EXPECT_EQ(r.exitStatus, 4);
		EXPECT_EQ(r.err, "Usage: " + Judge + " <answer file> <output file>\r\n");
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(j.verdict(), "earlier\x1a verdict");
		EXPECT_FALSE(j.diffRan());
	}
}

TEST(PlainJudge, UsageWithoutAnyProgramName)
{
	Judging j;
	RunOptions o;
	o.cwd = j.dir.path();
	o.argv0Absent = true;
	RunResult r = runProgram({ Judge }, o);
	EXPECT_EQ(r.exitStatus, 4);
	EXPECT_EQ(r.err, "Usage:  <answer file> <output file>\r\n");
	EXPECT_FALSE(fileExists(j.dir.file("res.out")));
}

TEST(PlainJudge, EarlierLongerVerdictIsCut)
{
	Judging j;
	j.fakeDiff("exit 0");
	j.dir.write("res.out", Rejected + "and a long tail of older bytes\r\n");
	j.judge({ "answer", "output" });
	EXPECT_EQ(j.verdict(), Accepted);
}

TEST(PlainJudge, DiffGetsItsFourWords)
{
	Judging j;
	j.fakeDiff("exit 0");
	j.judge({ "answer", "output" });
	EXPECT_EQ(j.diffArgs(), "-bBwq\nanswer\noutput\n");
}

// The verdict file's handle is not diff's to inherit.
TEST(PlainJudge, DiffDoesNotInheritTheVerdictFile)
{
	Judging j;
	j.fakeDiff("ls -l /proc/$$/fd | grep -c res.out > inherited.log; exit 0");
	RunResult r = j.judge({ "answer", "output" }, { { "PATH", j.bin + ":/usr/bin:/bin" } });
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(j.dir.file("inherited.log")), "0\n");
}

TEST(PlainJudge, OutputDirectoryCountsAsPresent)
{
	Judging j;
	j.fakeDiff("exit 1");
	mkdir(j.dir.file("outdir").c_str(), 0755);
	RunResult r = j.judge({ "answer", "outdir" });
	EXPECT_TRUE(j.diffRan());
	EXPECT_EQ(j.diffArgs(), "-bBwq\nanswer\noutdir\n");
	EXPECT_EQ(r.exitStatus, 2);
	EXPECT_EQ(j.verdict(), Rejected);
}

// "res.out" as the output path is emptied before it is tested, so diff sees
// an empty file; the verdict file stays empty while diff runs.
TEST(PlainJudge, OutputPathIsTheVerdictFile)
{
	Judging j;
	j.dir.write("res.out", "older verdict\r\n");
	j.fakeDiff("wc -c < res.out > size.log; exit 0");
	RunResult r = j.judge({ "answer", "res.out" }, { { "PATH", j.bin + ":/usr/bin:/bin" } });
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(readFile(j.dir.file("size.log")), "0\n");
	EXPECT_EQ(j.verdict(), Accepted);
}

// A contestant's program runs in the judging directory and may leave a diff
// there; it must not decide unless PATH names the directory.
TEST(PlainJudge, CurrentDirectoryOnlyWhenPathNamesIt)
{
	struct Row {
		std::string path;
		bool localRuns;
	};
	for (const Row &row : std::vector<Row>{ { "BIN", false }, { "/nowhere:BIN", false },
		     { "BIN:", false }, { ":BIN", true }, { ".:BIN", true }, { "/nowhere::BIN", true } }) {
		Judging j;
		j.fakeDiff("exit 1");
		j.fakeDiff(": > local.ran; exit 0", j.dir.path());
		std::string path = row.path;
		path.replace(path.find("BIN"), 3, j.bin);
		RunResult r = j.judge({ "answer", "output" }, { { "PATH", path } });
		EXPECT_EQ(fileExists(j.dir.file("local.ran")), row.localRuns) << row.path;
		EXPECT_EQ(r.exitStatus, row.localRuns ? 0 : 2) << row.path;
	}
}

TEST(PlainJudge, SearchSkipsWhatIsNotAnExecutableFile)
{
	Judging j;
	std::string first = j.dir.file("first");
	std::string second = j.dir.file("second");
	std::string third = j.dir.file("third");
	mkdir(first.c_str(), 0755);
	mkdir((first + "/diff").c_str(), 0755);	// a directory named diff
	mkdir(second.c_str(), 0755);
	writeFile(second + "/diff", "#!/bin/sh\nexit 1\n");	// not executable
	mkdir(third.c_str(), 0755);
	j.fakeDiff("exit 0", third);
	RunResult r = j.judge({ "answer", "output" }, { { "PATH", first + ":" + second + ":" + third } });
	EXPECT_EQ(r.exitStatus, 0);
}

// With PATH unset or empty the system's default path is searched, which
// finds the real diff and never the current directory.
TEST(PlainJudge, DefaultPathWhenPathUnsetOrEmpty)
{
	for (std::optional<std::string> path : { std::optional<std::string>{}, std::optional<std::string>{ "" } }) {
		Judging j;
		j.fakeDiff(": > local.ran; exit 1", j.dir.path());
		RunResult r = j.judge({ "answer", "output" }, { { "PATH", path } });
		EXPECT_EQ(r.exitStatus, 0);
		EXPECT_EQ(j.verdict(), Accepted);
		EXPECT_FALSE(fileExists(j.dir.file("local.ran")));
	}
}

TEST(PlainJudge, HostilePathsReachDiffUnchanged)
{
	Judging j;
	j.fakeDiff("exit 0");
	const std::vector<std::string> names = { "an swer; touch pwned1", "out \"put\" 'q' $(touch pwned2) `touch pwned3`",
		"-x\\y*?|&>z" };
	for (const std::string &answer : names) {
		for (const std::string &output : names) {
			j.dir.write(answer, "a");
			j.dir.write(output, "b");
			remove(j.dir.file("diff.log").c_str());
			RunResult r = j.judge({ answer, output });
			EXPECT_EQ(r.exitStatus, 0);
			EXPECT_EQ(j.diffArgs(), "-bBwq\n" + answer + "\n" + output + "\n");
		}
	}
	for (const char *p : { "pwned1", "pwned2", "pwned3" })
		EXPECT_FALSE(fileExists(j.dir.file(p))) << p;
}

TEST(PlainJudge, VerdictFileThatCannotBeCreated)
{
	Judging j;
	j.fakeDiff("exit 0");
	mkdir(j.dir.file("res.out").c_str(), 0755);
	RunResult r = j.judge({ "answer", "output" });
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, Judge + ": cannot create res.out: Is a directory\r\n");

	RunResult missing = j.judge({ "answer", "absent" });
	EXPECT_EQ(missing.exitStatus, 3);
	EXPECT_EQ(missing.out, "Wrong output format\r\n");
	EXPECT_NE(missing.err.find("cannot create res.out"), std::string::npos);
}

// A res.out that a contestant's program planted is never followed, waited
// on or cut: the judge says it cannot create the file and ends with the
// verdict's status; a free name or an earlier verdict gets the verdict.
class PlainPlanted : public testing::TestWithParam<planted::Case> {};

TEST_P(PlainPlanted, RefusedWithoutHarm)
{
	const planted::Case &c = GetParam();
	Judging j;
	j.fakeDiff("exit 0");
	planted::Planted p(j.dir, c.kind);
	RunResult r = j.judge({ "answer", "output" }, {}, false, 20);
	EXPECT_EQ(r.signal, 0) << "the judge did not end by itself";
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(r.out, "");
	EXPECT_TRUE(j.diffRan());
	EXPECT_EQ(p.harm(), "");
	if (c.refusal != nullptr) {
		EXPECT_EQ(r.err, Judge + ": cannot create res.out: " + c.refusal + "\r\n");
	} else {
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(shown(j.verdict()), shown(Accepted));
	}
}

INSTANTIATE_TEST_SUITE_P(Table, PlainPlanted, testing::ValuesIn(planted::cases()),
	[](const auto &info) { return std::string(info.param.name); });

// These run unprivileged: root writes everywhere.
TEST(PlainJudge, VerdictFileInUnwritableDirectory)
{
	if (std::string why = unprivilegedUnavailable(); !why.empty())
		GTEST_SKIP() << why;
	Judging j;
	j.dir.script("bin/diff", "exit 1\n");
	chmod(j.dir.path().c_str(), 0555);
	RunResult r = j.judge({ "answer", "output" }, {}, true);
	chmod(j.dir.path().c_str(), 0755);
	EXPECT_EQ(r.exitStatus, 2);
	EXPECT_EQ(r.err, Judge + ": cannot create res.out: Permission denied\r\n");
}

TEST(PlainJudge, ReadOnlyVerdictFile)
{
	if (std::string why = unprivilegedUnavailable(); !why.empty())
		GTEST_SKIP() << why;
	Judging j;
	j.dir.script("bin/diff", "exit 0\n");
	chmod(j.dir.path().c_str(), 0755);
	j.dir.write("res.out", "old");
	chmod(j.dir.file("res.out").c_str(), 0444);
	RunResult r = j.judge({ "answer", "output" }, {}, true);
	EXPECT_EQ(r.exitStatus, 0);
	EXPECT_EQ(j.verdict(), "old");
	EXPECT_EQ(r.err, Judge + ": cannot create res.out: Permission denied\r\n");
}

// A verdict file that cannot be written out (a file-size limit with SIGXFSZ
// ignored, then a full file system) changes neither the exit status nor the
// standard streams: the status carries the decision whatever happens to
// the file, which holds what reached it, the verdict's first bytes or none.
TEST(PlainJudge, VerdictFileCannotBeWrittenOut)
{
	struct Row {
		const char *name;
		rlim_t limit;
		const char *output;
		int status;
		std::string out;
		std::string verdict;
	};
	for (const Row &row : std::vector<Row>{
		     { "accepted_no_room", 0, "output", 0, "", "" },
		     { "accepted_cut", 3, "output", 0, "", "0\r\n" },
		     { "missing_output_no_room", 0, "absent", 3, "Wrong output format\r\n", "" },
	     }) {
		Judging j;
		j.dir.script("bin/diff", "exit 0\n");
		j.dir.write("res.out", "an earlier verdict, longer than any\r\n");
		RunResult r = fulldisk::runWithFileSizeLimit({ Judge, "answer", row.output }, j.dir.path(), row.limit, { { "PATH", j.bin } });
		EXPECT_EQ(r.exitStatus, row.status) << row.name;
		EXPECT_EQ(r.out, row.out) << row.name;
		EXPECT_EQ(r.err, "") << row.name;
		EXPECT_EQ(shown(j.verdict()), shown(row.verdict)) << row.name;
	}

	Judging j;
	j.dir.script("bin/diff", "exit 1\n");
	RunOptions o;
	o.env = { { "PATH", j.bin } };
	fulldisk::FullDiskRun run = fulldisk::runOnFullFileSystem(j.dir, { Judge, "../answer", "../output" }, o);
	if (!run.Skipped.empty())
		GTEST_SKIP() << run.Skipped;
	EXPECT_EQ(run.Result.exitStatus, 2) << run.Result.err;
	EXPECT_EQ(run.Result.out, "");
	EXPECT_EQ(run.Result.err, "");
	EXPECT_EQ(run.Verdict, std::optional<std::string>(""));
}

// The real diff: blanks, blank lines and CR LF make no difference.
TEST(PlainJudge, RealDiff)
{
	struct Row {
		const char *answer;
		const char *output;
		int status;
	};
	for (const Row &row : std::vector<Row>{
		     { "1 2 3\n4 5\n", "1   2\t3\r\n\r\n\n4 5  \r\n", 0 },
		     { "Alpha\n", "Alpha\n\n\n", 0 },
		     { "1 2 3\n", "1 2 4\n", 2 },
		     { "12\n", "1 2\n", 0 },	// -w: all white space is ignored
		     { "", "x", 2 } }) {
		Judging j;
		j.dir.write("answer", row.answer);
		j.dir.write("output", row.output);
		RunResult r = j.judge({ "answer", "output" }, { { "PATH", "/usr/bin:/bin" } });
		EXPECT_EQ(r.exitStatus, row.status) << shown(row.output);
		EXPECT_EQ(j.verdict(), row.status == 0 ? Accepted : Rejected);
	}
}

}
