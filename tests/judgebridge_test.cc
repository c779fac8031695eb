// judgebridge end to end with the real judges built beside it, and with
// fake judges beside a copy of it for the ways a judge can fail.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/harness.h"
#include "trip_cases.h"

namespace {

using namespace trip;

const std::string Bridge = JUDGEBRIDGE_PATH;

// The jury's reasons for the rejected fixtures below, as the bridge adds
// them to the verdict (RejectionReasons checks that they are tripexplain's
// "Why:" line and plainjudge's first differing line).
const std::string WaWhy = "the replayed cost is 2740, the claimed cost 220";
const std::string WofWhy = "the output file holds nothing to read";
const std::string WfWhy = "line 2 (leg 1) names no city of the test: \"B\"";
const std::string PlainWhy = "line 1: expected \"1 2 3\", got \"1 2 4\"";

// A judging directory with the trip example's files, the plain judge's
// files, and a TMPDIR of its own to see the bridge's private directories.
struct Judging {
	TempDir dir;
	std::string tmp = dir.file("tmp");
	std::string feedback = dir.file("feedback");
	Judging()
	{
		mkdir(tmp.c_str(), 0755);
		mkdir(feedback.c_str(), 0755);
		dir.write("trip.in", Example);
		dir.write("trip.ans", J220);
		dir.write("ok.out", lines({ "220", "A 1", Home + " 4" }));
		dir.write("wa.out", lines({ "220", "A 5", Home + " 4" }));
		dir.write("wof.out", "");
		dir.write("wf.out", lines({ "220", "B 1", Home + " 4" }));
		dir.write("broken.in", "1\r\nA 10 x\r\n");
		dir.write("plain.ans", "1 2 3\n");
		dir.write("plain-ok.out", "1  2 3\r\n\r\n");
		dir.write("plain-wa.out", "1 2 4\n");
	}
	RunResult bridge(std::vector<std::string> args, const std::string &stdinFile = "", const std::string &program = Bridge)
	{
		args.insert(args.begin(), program);
		RunOptions o;
		o.cwd = dir.path();
		o.env = { { "TMPDIR", tmp } };
		if (!stdinFile.empty())
			o.stdinFile = dir.file(stdinFile);
		return runProgram(args, o);
	}
	std::string feedbackText() const { return readFile(feedback + "/judgemessage.txt"); }
	// A copy of the bridge in bin/, where fake judges can stand beside it;
	// gives the folder.
	std::string bridgeCopy()
	{
		std::string bin = dir.file("bin");
		mkdir(bin.c_str(), 0755);
		writeFile(bin + "/judgebridge", readFile(Bridge));
		chmod((bin + "/judgebridge").c_str(), 0755);
		return bin;
	}
	// Nothing of the bridge's stays behind: TMPDIR is empty and the
	// feedback directory holds judgemessage.txt at most.
	bool nothingLeft() const { return entries(tmp).empty() && (entries(feedback).empty() || entries(feedback) == std::vector<std::string>{ "judgemessage.txt" }); }
	static std::vector<std::string> entries(const std::string &path)
	{
		std::vector<std::string> names;
		if (DIR *d = opendir(path.c_str())) {
			while (dirent *e = readdir(d))
				if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
					names.push_back(e->d_name);
			closedir(d);
		}
		return names;
	}
};

// Each judge result under each protocol: exit status, files and messages.
struct VerdictCase {
	const char *name;
	const char *judge;
	const char *input;
	const char *answer;
	const char *output;
	int packageStatus;	// 0: not through package (no output on standard input)
	std::string message;
	int testlibStatus;
	std::string testlibLine;
	int ejudgeStatus;
	std::string cmsScore;
	std::string cmsLine;
	std::string why = "";	// the jury's reason of a rejection
};

// The case's name, where GoogleTest would print its bytes.
void
PrintTo(const VerdictCase &c, std::ostream *os)
{
	*os << c.name;
}

class BridgeVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(BridgeVerdicts, UnderEveryProtocol)
{
	const VerdictCase &c = GetParam();
	Judging s;
	if (c.packageStatus != 0) {
		// The validator flags after the feedback directory change nothing
		// but are named for the jury.
		RunResult r = s.bridge({ "package", c.judge, c.input, c.answer, s.feedback, "case_sensitive", "float_tolerance", "1e-6" }, c.output);
		EXPECT_EQ(r.exitStatus, c.packageStatus) << r.err;
		const std::string reason = c.why.empty() ? "" : c.why + "\n";
		EXPECT_EQ(s.feedbackText(), c.message + "\n" + reason + "judgebridge ignored the validator flags: case_sensitive float_tolerance 1e-6\n");
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, "");
		RunResult plain = s.bridge({ "package", c.judge, c.input, c.answer, s.feedback }, c.output);
		EXPECT_EQ(plain.exitStatus, c.packageStatus) << plain.err;
		EXPECT_EQ(s.feedbackText(), c.message + "\n" + reason);
		EXPECT_FALSE(fileExists(s.feedback + "/teammessage.txt")) << "a team message unasked for";
	}
	// testlib and ejudge: the reason after the verdict; CMS: nothing new to
	// the contestant, and with --admin-message the reason as its message for
	// the administrators.
	const std::string testlibWhy = c.why.empty() ? "" : ": " + c.why;
	RunResult t = s.bridge({ "testlib", c.judge, c.input, c.output, c.answer });
	EXPECT_EQ(t.exitStatus, c.testlibStatus);
	EXPECT_EQ(t.err, c.testlibLine + testlibWhy + "\n");
	RunResult e = s.bridge({ "ejudge", c.judge, c.input, c.output, c.answer });
	EXPECT_EQ(e.exitStatus, c.ejudgeStatus);
	EXPECT_EQ(e.err, c.testlibLine + testlibWhy + "\n");
	RunResult m = s.bridge({ "cms", c.judge, c.input, c.answer, c.output });
	EXPECT_EQ(m.exitStatus, 0) << m.err;
	EXPECT_EQ(m.out, c.cmsScore + "\n");
	EXPECT_EQ(m.err, c.cmsLine + "\n");
	RunResult ma = s.bridge({ "--admin-message", "cms", c.judge, c.input, c.answer, c.output });
	EXPECT_EQ(ma.out, c.cmsScore + "\n");
	EXPECT_EQ(ma.err, c.cmsLine + "\n" + (c.why.empty() ? "" : "ADMIN_MESSAGE: " + c.why + "\n"));
	EXPECT_TRUE(s.nothingLeft());
	EXPECT_FALSE(fileExists(s.dir.file("res.out"))) << "the judge ran in the judging directory";
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeVerdicts, testing::Values(
	VerdictCase{ "trip_ok", "tripjudge", "trip.in", "trip.ans", "ok.out", 42, "OK", 0, "ok OK", 0, "1.0", "translate:success" },
	VerdictCase{ "trip_wrong_answer", "tripjudge", "trip.in", "trip.ans", "wa.out", 43, "Wrong answer", 1, "wrong answer Wrong answer", 5, "0.0",
		"translate:wrong", WaWhy },
	// CMS shows the contestant the judge's words for a format error.
	VerdictCase{ "trip_wrong_output_format", "tripjudge", "trip.in", "trip.ans", "wof.out", 43, "Wrong output format", 2,
		"wrong output format Wrong output format", 4, "0.0", "Wrong output format", WofWhy },
	VerdictCase{ "trip_wrong_format", "tripjudge", "trip.in", "trip.ans", "wf.out", 43, "Wrong format", 2, "wrong output format Wrong format", 4, "0.0",
		"Wrong format", WfWhy },
	VerdictCase{ "plain_ok", "plainjudge", "trip.in", "plain.ans", "plain-ok.out", 42, "OK", 0, "ok OK", 0, "1.0", "translate:success" },
	VerdictCase{ "plain_wrong_answer", "plainjudge", "trip.in", "plain.ans", "plain-wa.out", 43, "Wrong answer", 1, "wrong answer Wrong answer", 5, "0.0",
		"translate:wrong", PlainWhy },
	// Through the package protocol the output is standard input, so it
	// always exists.
	VerdictCase{ "plain_missing_output", "plainjudge", "trip.in", "plain.ans", "absent.out", 0, "", 2, "wrong output format Wrong output format", 4, "0.0",
		"Wrong output format" }),
	[](const auto &info) { return std::string(info.param.name); });

// A judge failure's reason reaches the jury once: under package in
// judgemessage.txt alone.
TEST(JudgeBridge, RuntimeErrorIsAJudgeFailure)
{
	Judging s;
	RunResult p = s.bridge({ "package", "tripjudge", "broken.in", "trip.ans", s.feedback }, "ok.out");
	EXPECT_EQ(p.exitStatus, 1);
	EXPECT_EQ(p.err, "");
	EXPECT_EQ(s.feedbackText(), "judge error: tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	RunResult t = s.bridge({ "testlib", "tripjudge", "broken.in", "ok.out", "trip.ans" });
	EXPECT_EQ(t.exitStatus, 3);
	EXPECT_EQ(t.err, "FAIL tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	RunResult e = s.bridge({ "ejudge", "tripjudge", "broken.in", "ok.out", "trip.ans" });
	EXPECT_EQ(e.exitStatus, 6);
	EXPECT_EQ(e.err, "FAIL tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	RunResult m = s.bridge({ "cms", "tripjudge", "broken.in", "trip.ans", "ok.out" });
	EXPECT_EQ(m.exitStatus, 1);
	EXPECT_EQ(m.out, "");
	EXPECT_EQ(m.err, "judgebridge: tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	EXPECT_TRUE(s.nothingLeft());
}

// Fake judges beside a copy of the bridge: each way a judge can fail is a
// judge failure under every protocol, never a verdict.
TEST(JudgeBridge, FakeJudgeFailures)
{
	struct Row {
		const char *judge;
		const char *script;
		std::string description;
	};
	for (const Row &row : std::vector<Row>{
		     { "tripjudge", "exit 0", "tripjudge recorded no verdict (exit status 0)" },
		     { "tripjudge", "printf '0\\r\\nOK' > res.out", "tripjudge's res.out \"0\\x0D\\x0AOK\" does not go with its exit status 0" },
		     { "tripjudge", "printf '3\\r\\nOK\\r\\n' > res.out", "does not go with its exit status 0" },
		     { "tripjudge", "printf '0\\r\\nOK\\r\\n' > res.out; exit 7", "tripjudge ended with exit status 7" },
		     { "tripjudge", "kill -9 $$", "tripjudge was ended by signal 9" },
		     { "plainjudge", "printf '0\\r\\nOK\\r\\n' > res.out; exit 2", "plainjudge's res.out \"0\\x0D\\x0AOK\\x0D\\x0A\" does not go with its exit status 2" },
		     { "plainjudge", "printf '2\\r\\nWrong answer\\r\\n' > res.out; exit 0", "does not go with its exit status 0" },
		     { "plainjudge", "exit 4", "plainjudge gave its usage message (exit status 4)" },
		     { "plainjudge", "exit 0", "plainjudge recorded no verdict (exit status 0)" },
	     }) {
		Judging s;
		std::string bin = s.bridgeCopy();
		s.dir.script(std::string("bin/") + row.judge, std::string(row.script) + "\n");
		std::string copy = bin + "/judgebridge";
		RunResult p = s.bridge({ "package", row.judge, "trip.in", "trip.ans", s.feedback }, "ok.out", copy);
		EXPECT_EQ(p.exitStatus, 1) << row.script;
		EXPECT_EQ(p.err, "");
		EXPECT_EQ(s.feedbackText().rfind("judge error: ", 0), 0u);
		EXPECT_NE(s.feedbackText().find(row.description), std::string::npos) << s.feedbackText();
		RunResult t = s.bridge({ "testlib", row.judge, "trip.in", "ok.out", "trip.ans" }, "", copy);
		EXPECT_EQ(t.exitStatus, 3) << row.script;
		EXPECT_EQ(t.err.rfind("FAIL ", 0), 0u) << t.err;
		RunResult m = s.bridge({ "cms", row.judge, "trip.in", "trip.ans", "ok.out" }, "", copy);
		EXPECT_EQ(m.exitStatus, 1) << row.script;
		EXPECT_EQ(m.out, "");
		EXPECT_TRUE(s.nothingLeft()) << row.script;
	}
}

TEST(JudgeBridge, MissingJudgeBinary)
{
	Judging s;
	std::string bin = s.bridgeCopy();
	RunResult t = s.bridge({ "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }, "", bin + "/judgebridge");
	EXPECT_EQ(t.exitStatus, 3);
	EXPECT_EQ(t.err, "FAIL cannot run tripjudge: " + bin + "/tripjudge: No such file or directory\n");
}

TEST(JudgeBridge, UsageErrors)
{
	Judging s;
	RunResult bad = s.bridge({ "kattis", "tripjudge", "trip.in", "trip.ans", s.feedback });
	EXPECT_EQ(bad.exitStatus, 64);
	EXPECT_EQ(bad.err.rfind("judgebridge: unknown protocol \"kattis\"\n", 0), 0u) << bad.err;
	RunResult none = s.bridge({});
	EXPECT_EQ(none.exitStatus, 64);
	RunResult judge = s.bridge({ "testlib", "../bin/sh", "trip.in", "ok.out", "trip.ans" });
	EXPECT_EQ(judge.exitStatus, 3);
	EXPECT_NE(judge.err.find("FAIL unknown judge \"../bin/sh\""), std::string::npos) << judge.err;
	RunResult few = s.bridge({ "cms", "tripjudge", "trip.in", "trip.ans" });
	EXPECT_EQ(few.exitStatus, 1);
	EXPECT_NE(few.err.find("too few arguments for protocol cms"), std::string::npos);
	RunResult noFeedback = s.bridge({ "package", "tripjudge", "trip.in", "trip.ans" }, "ok.out");
	EXPECT_EQ(noFeedback.exitStatus, 1);
	EXPECT_NE(noFeedback.err.find("too few arguments for protocol package"), std::string::npos);
	EXPECT_FALSE(fileExists(s.dir.file("judgemessage.txt"))) << "no feedback directory, no feedback file";
}

// The bridge's own failures, before any judge runs: each is the protocol's
// judge failure (never a verdict), and no private directory stays behind.
TEST(JudgeBridge, OwnFailures)
{
	const std::string noNobody = unprivilegedUnavailable();
	const std::string longName(5000, 'p');
	struct Row {
		const char *name;
		std::vector<std::string> args;	// after the protocol; FB is the feedback directory
		const char *stdinFile;		// for package
		bool readOnlyFeedback;
		std::string reason;
	};
	for (const Row &row : std::vector<Row>{
		     { "long problem path", { "tripjudge", "/" + longName + "/trip.in", "trip.ans", "FB" }, "ok.out", false, "File name too long" },
		     { "long answer path", { "tripjudge", "trip.in", longName + "/trip.ans", "FB" }, "ok.out", false, "File name too long" },
		     { "standard input a directory", { "tripjudge", "trip.in", "trip.ans", "FB" }, "tmp", false, "Is a directory" },
		     { "no feedback directory", { "tripjudge", "trip.in", "trip.ans", "FB/absent" }, "ok.out", false, "No such file or directory" },
		     { "no feedback directory, plainjudge", { "plainjudge", "trip.in", "plain.ans", "FB/absent" }, "plain-ok.out", false,
			     "No such file or directory" },
		     { "read-only feedback directory", { "tripjudge", "trip.in", "trip.ans", "FB" }, "ok.out", true, "Permission denied" },
	     }) {
		if (row.readOnlyFeedback && !noNobody.empty())
			continue;
		Judging s;
		std::vector<std::string> args = { "package" };
		for (const std::string &a : row.args)
			args.push_back(a.rfind("FB", 0) == 0 ? s.feedback + a.substr(2) : a);
		RunOptions o;
		o.cwd = s.dir.path();
		o.env = { { "TMPDIR", s.tmp } };
		o.stdinFile = s.dir.file(row.stdinFile);
		if (row.readOnlyFeedback) {
			// Root writes anywhere: this one runs as nobody.
			chmod(s.dir.path().c_str(), 0755);
			chmod(s.tmp.c_str(), 0777);
			chmod(s.feedback.c_str(), 0555);
			o.unprivileged = true;
		}
		args.insert(args.begin(), Bridge);
		RunResult r = runProgram(args, o);
		EXPECT_EQ(r.exitStatus, 1) << row.name << ": " << r.err;
		// Where the feedback directory takes it, the reason is there alone.
		std::string told = r.err + readFile(s.feedback + "/judgemessage.txt");
		EXPECT_NE(told.find(row.reason), std::string::npos) << row.name << ": " << told;
		EXPECT_EQ(told.find(row.reason), told.rfind(row.reason)) << row.name << ": " << told;
		EXPECT_EQ(r.out, "") << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
		if (!row.readOnlyFeedback && std::string(row.args[3]) == "FB") {
			EXPECT_EQ(s.feedbackText().rfind("judge error: ", 0), 0u) << row.name;
		}
		chmod(s.feedback.c_str(), 0755);
	}
	// The same long path under the other protocols.
	Judging s;
	RunResult t = s.bridge({ "testlib", "tripjudge", "/" + longName + "/trip.in", "ok.out", "trip.ans" });
	EXPECT_EQ(t.exitStatus, 3);
	EXPECT_EQ(t.err.rfind("FAIL ", 0), 0u) << t.err;
	RunResult m = s.bridge({ "cms", "tripjudge", "trip.in", "trip.ans", longName + "/ok.out" });
	EXPECT_EQ(m.exitStatus, 1);
	EXPECT_EQ(m.out, "");
	EXPECT_TRUE(s.nothingLeft());
	if (!noNobody.empty())
		GTEST_SKIP() << "the read-only feedback directory was not tried: " << noNobody;
}

// Paths with blanks and of more than 79 bytes reach the judge unharmed.
TEST(JudgeBridge, AnyPath)
{
	Judging s;
	std::string deep = s.dir.file(std::string(100, 'p') + " with blanks");
	mkdir(deep.c_str(), 0755);
	writeFile(deep + "/the problem", Example);
	writeFile(deep + "/jury answer", J220);
	writeFile(deep + "/team output", lines({ "220", "A 1", Home + " 4" }));
	RunResult t = s.bridge({ "testlib", "tripjudge", deep + "/the problem", deep + "/team output", deep + "/jury answer" });
	EXPECT_EQ(t.exitStatus, 0);
	EXPECT_EQ(t.err, "ok OK\n");
	RunResult p = s.bridge({ "package", "tripjudge", deep + "/the problem", deep + "/jury answer", s.feedback }, "wa.out");
	EXPECT_EQ(p.exitStatus, 43);
	RunResult plain = s.bridge({ "cms", "plainjudge", "-", deep + "/jury answer", deep + "/jury answer" });
	EXPECT_EQ(plain.out, "1.0\n");
}

// Paths that reach tripjudge, which keeps at most 79 bytes of a name and
// splits its command line at blanks: one holding a tab, one of exactly 80
// bytes and one of 79, each of the three files.
TEST(JudgeBridge, PathsAtTripjudgesEdges)
{
	for (size_t length : { (size_t)79, (size_t)80, (size_t)0 }) {
		Judging s;
		auto named = [&](const std::string &what) {
			std::string start = s.dir.path() + "/" + what;
			if (length == 0)
				return start + "\twith a tab";
			return start + std::string(length - start.size(), 'x');
		};
		std::string in = named("i"), out = named("o"), ans = named("a");
		ASSERT_TRUE(length == 0 || in.size() == length) << in;
		writeFile(in, Example);
		writeFile(ans, J220);
		writeFile(out, lines({ "220", "A 1", Home + " 4" }));
		RunResult t = s.bridge({ "testlib", "tripjudge", in, out, ans });
		EXPECT_EQ(t.exitStatus, 0) << length << ": " << t.err;
		EXPECT_EQ(t.err, "ok OK\n") << length;
		writeFile(out, lines({ "220", "A 5", Home + " 4" }));
		RunResult w = s.bridge({ "testlib", "tripjudge", in, out, ans });
		EXPECT_EQ(w.err, "wrong answer Wrong answer: " + WaWhy + "\n") << length;
		EXPECT_TRUE(s.nothingLeft());
	}
}

// A regular file on standard input that is not at its start is judged
// from where it stands, by both judges.
TEST(JudgeBridge, StandardInputFromWhereItStands)
{
	Judging s;
	const std::string skipped = "this part was read already\n";
	s.dir.write("trip-at.out", skipped + lines({ "220", "A 1", Home + " 4" }));
	s.dir.write("plain-at.out", skipped + "1 2 3\n");
	for (bool trip : { true, false }) {
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int in = open(trip ? "trip-at.out" : "plain-at.out", O_RDONLY);
			if (in < 0 || lseek(in, (off_t)skipped.size(), SEEK_SET) != (off_t)skipped.size())
				_exit(102);
			dup2(in, 0);
			if (trip)
				execl(Bridge.c_str(), Bridge.c_str(), "package", "tripjudge", "trip.in", "trip.ans", s.feedback.c_str(), (char *)nullptr);
			else
				execl(Bridge.c_str(), Bridge.c_str(), "package", "plainjudge", "x", "plain.ans", s.feedback.c_str(), (char *)nullptr);
			_exit(101);
		}
		int status;
		waitpid(pid, &status, 0);
		ASSERT_TRUE(WIFEXITED(status)) << status;
		EXPECT_EQ(WEXITSTATUS(status), 42) << (trip ? "tripjudge: " : "plainjudge: ") << s.feedbackText();
	}
	EXPECT_TRUE(s.nothingLeft());
}

TEST(JudgeBridge, LargeOutputOnStandardInput)
{
	Judging s;
	std::string big = lines({ "220", "A 1", Home + " 4" }) + std::string(5 << 20, 'z');
	s.dir.write("big.out", big);
	RunResult p = s.bridge({ "package", "tripjudge", "trip.in", "trip.ans", s.feedback }, "big.out");
	EXPECT_EQ(p.exitStatus, 42) << p.err;
	// Through a pipe, which the kernel cannot copy file to file.
	RunResult piped = runProgram({ "/bin/sh", "-c", "cat big.out | " + Bridge + " package tripjudge trip.in trip.ans feedback" },
	    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
	EXPECT_EQ(piped.exitStatus, 42) << piped.err;
	EXPECT_TRUE(s.nothingLeft());
}

// Two hundred judgings at once from one directory, of both judges under two
// protocols, each get their own verdict.
TEST(JudgeBridge, ConcurrentJudgingsInOneDirectory)
{
	Judging s;
	const int n = 200;
	// By i % 4: tripjudge through package, OK and wrong answer; plainjudge
	// through testlib, OK and wrong answer.
	const int expected[] = { 42, 43, 0, 1 };
	std::vector<pid_t> pids;
	for (int i = 0; i < n; i++) {
		std::string fb = s.dir.file("fb" + std::to_string(i));
		mkdir(fb.c_str(), 0755);
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 2);
			if (i % 4 < 2) {
				int in = open(i % 4 ? "wa.out" : "ok.out", O_RDONLY);
				dup2(in, 0);
				execl(Bridge.c_str(), Bridge.c_str(), "package", "tripjudge", "trip.in", "trip.ans", fb.c_str(), (char *)nullptr);
			} else {
				execl(Bridge.c_str(), Bridge.c_str(), "testlib", "plainjudge", "x", i % 4 == 3 ? "plain-wa.out" : "plain-ok.out", "plain.ans",
				    (char *)nullptr);
			}
			_exit(101);
		}
		pids.push_back(pid);
	}
	for (int i = 0; i < n; i++) {
		int status;
		waitpid(pids[i], &status, 0);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), expected[i % 4]) << i;
		if (i % 4 < 2) {
			EXPECT_EQ(readFile(s.dir.file("fb" + std::to_string(i)) + "/judgemessage.txt"), i % 4 ? "Wrong answer\n" + WaWhy + "\n" : "OK\n");
		}
	}
	EXPECT_TRUE(s.nothingLeft());
	EXPECT_FALSE(fileExists(s.dir.file("res.out")));
}

// An old res.out in the judging directory is never read as this run's.
TEST(JudgeBridge, StaleVerdictFileIsIgnored)
{
	Judging s;
	s.dir.write("res.out", "0\r\nOK\r\n");
	RunResult m = s.bridge({ "cms", "tripjudge", "broken.in", "trip.ans", "ok.out" });
	EXPECT_EQ(m.exitStatus, 1);
	EXPECT_EQ(m.out, "");
	EXPECT_EQ(readFile(s.dir.file("res.out")), "0\r\nOK\r\n");
}

// Interrupted while the judge blocks on a fifo, or while standard input is
// still coming: the judge is ended, the private directory removed, and the
// bridge ends by the signal.
TEST(JudgeBridge, SignalRemovesPrivateDirectory)
{
	for (int sig : { SIGINT, SIGTERM }) {
		for (bool blockOnStdin : { false, true }) {
			Judging s;
			mkfifo(s.dir.file("fifo").c_str(), 0644);
			pid_t pid = fork();
			if (pid == 0) {
				if (chdir(s.dir.path().c_str()) != 0)
					_exit(100);
				setenv("TMPDIR", s.tmp.c_str(), 1);
				if (blockOnStdin) {
					int in = open("fifo", O_RDWR);	// a writer that never writes
					dup2(in, 0);
					execl(Bridge.c_str(), Bridge.c_str(), "package", "tripjudge", "trip.in", "trip.ans", s.feedback.c_str(),
					    (char *)nullptr);
				} else {
					execl(Bridge.c_str(), Bridge.c_str(), "testlib", "tripjudge", "trip.in", "fifo", "trip.ans", (char *)nullptr);
				}
				_exit(101);
			}
			// Wait until the private directory exists and holds the run.
			for (int i = 0; i < 400 && s.nothingLeft(); i++)
				usleep(5000);
			usleep(100000);
			EXPECT_FALSE(s.nothingLeft());
			kill(pid, sig);
			int status;
			waitpid(pid, &status, 0);
			EXPECT_TRUE(WIFSIGNALED(status)) << sig;
			if (WIFSIGNALED(status)) {
				EXPECT_EQ(WTERMSIG(status), sig);
			}
			EXPECT_TRUE(s.nothingLeft()) << "signal " << sig << (blockOnStdin ? " on standard input" : " in the judge");
		}
	}
}

}

namespace {

using namespace trip;

const std::string HomeUtf8 = "\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xbe\xd0\xbd\xd0\xb8\xd0\xba\xd0\xbe\xd0\xbb\xd0\xb0\xd0\xb5\xd0\xb2\xd1\x81\xd0\xba";

// --text utf8: every file the judge reads is converted on its way in; the
// same files without it are judged as they stand.
TEST(JudgeBridgeText, Utf8Conversion)
{
	struct Row {
		const char *name;
		std::string problem, answer, output;
		int withoutStatus;	// testlib's exit status without --text
		int withStatus;		// and with it
	};
	const std::string lfProblem = "1\nA 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n";
	for (const Row &row : std::vector<Row>{
		     { "output with LF and the home city in UTF-8", Example, J220, "220\nA 1\n" + HomeUtf8 + " 4\n", 2, 0 },
		     { "every file with LF", lfProblem, "220\n", "220\nA 1\n" + HomeUtf8 + " 4\n", 3, 0 },
		     { "byte-order mark and CR LF", Example, "\xef\xbb\xbf" "220\r\n", "\xef\xbb\xbf" "220\r\nA 1\r\n" + HomeUtf8 + " 4\r\n", 2, 0 },
		     { "already code page 866 with CR LF", Example, J220, lines({ "220", "A 1", Home + " 4" }), 0, 0 },
		     { "code page 866 with LF", Example, J220, "220\nA 1\n" + Home + " 4\n", 2, 0 },
		     { "a wrong answer stays wrong", Example, J220, "220\nA 5\n" + HomeUtf8 + " 4\n", 2, 1 },
		     { "a character code page 866 lacks stays as it is", Example, J220, "220\nA 1\n" + HomeUtf8 + "\xe2\x82\xac 4\n", 2, 2 },
	     }) {
		Judging s;
		s.dir.write("u.in", row.problem);
		s.dir.write("u.ans", row.answer);
		s.dir.write("u.out", row.output);
		RunResult without = s.bridge({ "testlib", "tripjudge", "u.in", "u.out", "u.ans" });
		EXPECT_EQ(without.exitStatus, row.withoutStatus) << row.name << ": " << without.err;
		RunResult with = s.bridge({ "--text", "utf8", "testlib", "tripjudge", "u.in", "u.out", "u.ans" });
		EXPECT_EQ(with.exitStatus, row.withStatus) << row.name << ": " << with.err;
		// Standard input is converted too, regular file or not.
		RunResult package = s.bridge({ "--text", "utf8", "package", "tripjudge", "u.in", "u.ans", s.feedback }, "u.out");
		EXPECT_EQ(package.exitStatus, row.withStatus == 0 ? 42 : 43) << row.name << ": " << package.err;
		RunResult piped = runProgram({ "/bin/sh", "-c", "cat u.out | " + Bridge + " --text utf8 package tripjudge u.in u.ans feedback" },
		    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
		EXPECT_EQ(piped.exitStatus, row.withStatus == 0 ? 42 : 43) << row.name << " through a pipe: " << piped.err;
		RunResult cms = s.bridge({ "--text", "utf8", "cms", "tripjudge", "u.in", "u.ans", "u.out" });
		EXPECT_EQ(cms.out, row.withStatus == 0 ? "1.0\n" : "0.0\n") << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
	// plainjudge's answer and output pass through the same conversion.
	Judging s;
	s.dir.write("p.ans", "1 2 \xd0\x9d\n");
	s.dir.write("p.out", "1 2 \x8d\r\n");
	EXPECT_EQ(s.bridge({ "testlib", "plainjudge", "x", "p.out", "p.ans" }).exitStatus, 1);
	EXPECT_EQ(s.bridge({ "--text", "utf8", "testlib", "plainjudge", "x", "p.out", "p.ans" }).exitStatus, 0);
	// An output that cannot be read is the contestant's missing output.
	EXPECT_EQ(s.bridge({ "--text", "utf8", "testlib", "tripjudge", "trip.in", "absent.out", "trip.ans" }).err,
	    "wrong output format Wrong output format: the output file could not be opened: No such file or directory\n");
	EXPECT_EQ(s.bridge({ "--text", "latin1", "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }).exitStatus, 64);
}

// --text utf8 at the edges: a file that ends inside a UTF-8 sequence keeps
// those bytes (a jury answer "220\xD0" is not 220), and an output path that
// names a directory gives the verdict it gives without the option.
TEST(JudgeBridgeText, Utf8Edges)
{
	Judging s;
	s.dir.write("cut.ans", "220\xD0");
	s.dir.write("cut.out", "220\xD0\r\nA 1\r\n" + Home + " 4\r\n");
	mkdir(s.dir.file("adir").c_str(), 0755);
	struct Row {
		const char *name;
		std::vector<std::string> args;
	};
	for (const Row &row : std::vector<Row>{
		     { "answer cut inside a sequence", { "testlib", "tripjudge", "trip.in", "ok.out", "cut.ans" } },
		     { "output cut inside a sequence", { "testlib", "tripjudge", "trip.in", "cut.out", "trip.ans" } },
		     { "plainjudge, answer cut inside a sequence", { "testlib", "plainjudge", "x", "plain-ok.out", "cut.ans" } },
		     { "output a directory, tripjudge", { "testlib", "tripjudge", "trip.in", "adir", "trip.ans" } },
		     { "output a directory, plainjudge", { "testlib", "plainjudge", "x", "adir", "plain.ans" } },
		     { "output a directory, cms", { "cms", "tripjudge", "trip.in", "trip.ans", "adir" } },
	     }) {
		RunResult without = s.bridge(row.args);
		std::vector<std::string> args = { "--text", "utf8" };
		args.insert(args.end(), row.args.begin(), row.args.end());
		RunResult with = s.bridge(args);
		EXPECT_EQ(with.exitStatus, without.exitStatus) << row.name << ": " << with.err << " | " << without.err;
		EXPECT_EQ(with.out, without.out) << row.name;
		// The verdict's line; diff's words for the jury name the
		// converted copy of the answer.
		EXPECT_EQ(with.err.substr(0, with.err.find(" (")), without.err.substr(0, without.err.find(" ("))) << row.name;
	}
	EXPECT_TRUE(s.nothingLeft());
}

// testlib's whole command line: --testset and --group pairs anywhere, a
// result file, and -appes for XML in it.
TEST(JudgeBridgeTestlib, CommandLine)
{
	const std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
	struct Row {
		const char *name;
		std::vector<std::string> args;	// after "testlib tripjudge"
		int status;
		std::string err;
		std::string resultFile;		// expected content of res.txt; empty: none made
	};
	for (const Row &row : std::vector<Row>{
		     { "pairs first", { "--testset", "tests", "--group", "g1", "trip.in", "ok.out", "trip.ans" }, 0, "ok OK\n", "" },
		     { "pairs between", { "trip.in", "--group", "g1", "wa.out", "--testset", "t", "trip.ans" }, 1, "wrong answer Wrong answer: " + WaWhy + "\n", "" },
		     { "pairs last", { "trip.in", "ok.out", "trip.ans", "--testset", "t" }, 0, "ok OK\n", "" },
		     // Without -appes the result file holds the message alone, as
		     // testlib's checkers leave it.
		     { "result file", { "trip.in", "wa.out", "trip.ans", "res.txt" }, 1, "See file to check exit message\n", "Wrong answer: " + WaWhy },
		     { "APPES in capitals", { "trip.in", "ok.out", "trip.ans", "res.txt", "-APPES" }, 0, "See file to check exit message\n",
			     xml + "<result outcome = \"accepted\">OK</result>\n" },
		     { "empty group", { "--group", "", "trip.in", "ok.out", "trip.ans" }, 0, "ok OK\n", "" },
		     { "empty test set", { "--testset", "", "trip.in", "ok.out", "trip.ans" }, 3, "FAIL malformed command line: --testset without a value", "" },
		     { "appes accepted", { "trip.in", "ok.out", "trip.ans", "res.txt", "-appes" }, 0, "See file to check exit message\n",
			     xml + "<result outcome = \"accepted\">OK</result>\n" },
		     { "appes wrong answer", { "--group", "g", "trip.in", "wa.out", "trip.ans", "res.txt", "-appes" }, 1, "See file to check exit message\n",
			     xml + "<result outcome = \"wrong-answer\">Wrong answer: " + WaWhy + "</result>\n" },
		     { "appes presentation error", { "trip.in", "wof.out", "trip.ans", "res.txt", "-appes" }, 2, "See file to check exit message\n",
			     xml + "<result outcome = \"presentation-error\">Wrong output format: " + WofWhy + "</result>\n" },
		     { "appes fail, escaped", { "broken.in", "ok.out", "trip.ans", "res.txt", "-appes" }, 3, "See file to check exit message\n",
			     xml + "<result outcome = \"fail\">tripjudge stopped: Runtime error 106 at 0A3C:0160.</result>\n" },
		     { "appes fail on the jury's side, escaped", { "trip.in", "ok.out", "<a&b>", "res.txt", "-appes" }, 3, "See file to check exit message\n",
			     xml + "<result outcome = \"fail\">cannot open the jury's answer &lt;a&amp;b&gt;: No such file or directory</result>\n" },
		     { "appes, quotes in element content", { "trip.in", "ok.out", "q\"'&.ans", "res.txt", "-appes" }, 3, "See file to check exit message\n",
			     xml + "<result outcome = \"fail\">cannot open the jury's answer q&quot;'&amp;.ans: No such file or directory</result>\n" },
		     { "appes, a control byte", { "trip.in", "ok.out", "a\tb.ans", "res.txt", "-appes" }, 3, "See file to check exit message\n",
			     xml + "<result outcome = \"fail\">cannot open the jury's answer a.b.ans: No such file or directory</result>\n" },
		     { "testset without value", { "trip.in", "ok.out", "trip.ans", "--testset" }, 3, "FAIL malformed command line: --testset without a value", "" },
		     { "two paths", { "trip.in", "ok.out" }, 3, "FAIL malformed command line: 2 paths", "" },
		     { "six paths", { "trip.in", "ok.out", "trip.ans", "res.txt", "-appes", "more" }, 3, "FAIL malformed command line: 6 paths", "" },
		     { "not appes after the result file", { "trip.in", "ok.out", "trip.ans", "res.txt", "-xml" }, 3,
			     "FAIL malformed command line: \"-xml\" after the result file", "" },
	     }) {
		Judging s;
		std::vector<std::string> args = { "testlib", "tripjudge" };
		args.insert(args.end(), row.args.begin(), row.args.end());
		RunResult r = s.bridge(args);
		EXPECT_EQ(r.exitStatus, row.status) << row.name << ": " << r.err;
		if (row.status == 3 && row.resultFile.empty()) {
			EXPECT_NE(r.err.find(row.err), std::string::npos) << row.name << ": " << r.err;
			// The FAIL line first: a system that shows one line shows it.
			EXPECT_EQ(r.err.rfind("FAIL ", 0), 0u) << row.name << ": " << r.err;
		} else {
			EXPECT_EQ(r.err, row.err) << row.name;
		}
		EXPECT_EQ(readFile(s.dir.file("res.txt")), row.resultFile) << row.name;
		EXPECT_EQ(fileExists(s.dir.file("res.txt")), !row.resultFile.empty()) << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
}

// The result file is made new as judgemessage.txt is: a symbolic or hard
// link planted under its name leaves the file it points at as it was, a
// fifo there never blocks, and a longer old message is gone whole.
TEST(JudgeBridgeTestlib, ResultFilePlanted)
{
	struct Row {
		const char *name;
		void (*plant)(const Judging &s);
	};
	for (const Row &row : std::vector<Row>{
		     { "symbolic link", [](const Judging &s) { ASSERT_EQ(symlink(s.dir.file("trip.in").c_str(), s.dir.file("res.txt").c_str()), 0); } },
		     { "hard link", [](const Judging &s) { ASSERT_EQ(link(s.dir.file("trip.in").c_str(), s.dir.file("res.txt").c_str()), 0); } },
		     { "fifo", [](const Judging &s) { ASSERT_EQ(mkfifo(s.dir.file("res.txt").c_str(), 0644), 0); } },
		     { "longer file", [](const Judging &s) { s.dir.write("res.txt", std::string(1000, 'x') + "\n"); } },
	     }) {
		Judging s;
		row.plant(s);
		RunOptions o;
		o.cwd = s.dir.path();
		o.env = { { "TMPDIR", s.tmp } };
		o.hangGuardSeconds = 60;
		RunResult r = runProgram({ Bridge, "testlib", "tripjudge", "trip.in", "wa.out", "trip.ans", "res.txt" }, o);
		EXPECT_EQ(r.exitStatus, 1) << row.name << ": " << r.err;
		EXPECT_EQ(readFile(s.dir.file("res.txt")), "Wrong answer: " + WaWhy) << row.name;
		struct stat st;
		ASSERT_EQ(lstat(s.dir.file("res.txt").c_str(), &st), 0);
		EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << row.name;
		EXPECT_EQ(readFile(s.dir.file("trip.in")), Example) << row.name;
		for (const std::string &name : Judging::entries(s.dir.path()))
			EXPECT_NE(name.rfind(".res.txt.", 0), 0u) << row.name << ": " << name << " was left behind";
	}
}

// Signals at every moment of a judging with a result file, by a bounded
// loop that varies the moment by work done: the file holds its old message
// or the whole new one, never a part, and no fresh name stays behind.
TEST(JudgeBridgeTestlib, ResultFileWholeUnderSignals)
{
	Judging s;
	const std::string old = std::string(300, 'o') + "\n";
	const int signals[] = { SIGTERM, SIGINT, SIGHUP, SIGUSR1 };
	int renewed = 0;
	for (int i = 0; i < 120; i++) {
		s.dir.write("res.txt", old);
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 2);
			rlimit none = { 0, 0 };
			setrlimit(RLIMIT_CORE, &none);
			execl(Bridge.c_str(), Bridge.c_str(), "testlib", "tripjudge", "trip.in", "wa.out", "trip.ans", "res.txt", (char *)nullptr);
			_exit(101);
		}
		volatile unsigned spin = 0;
		for (unsigned k = 0; k < (unsigned)(i % 16) * 2500000u; k++)
			spin = spin + 1;
		kill(pid, signals[i % std::size(signals)]);
		waitpid(pid, nullptr, 0);
		std::string now = readFile(s.dir.file("res.txt"));
		EXPECT_TRUE(now == old || now == "Wrong answer: " + WaWhy) << "run " << i << ": " << shown(now);
		renewed += now == "Wrong answer: " + WaWhy;
		for (const std::string &name : Judging::entries(s.dir.path()))
			ASSERT_NE(name.rfind(".res.txt.", 0), 0u) << "run " << i << ": " << name << " was left behind";
		ASSERT_TRUE(s.nothingLeft()) << "run " << i;
	}
	// Some runs got as far as the file: the loop reached that moment.
	EXPECT_GT(renewed, 0);
}

// A run with limits, as a sandbox sets them.
RunResult
runLimited(const std::vector<std::string> &args, const std::string &cwd, const std::string &tmp, const std::string &stdinFile, rlim_t fileSize)
{
	TempDir capture;
	std::string err = capture.file("err");
	pid_t pid = fork();
	if (pid == 0) {
		int in = open(stdinFile.c_str(), O_RDONLY);
		int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (in < 0 || e < 0 || dup2(in, 0) != 0 || dup2(e, 2) != 2 || chdir(cwd.c_str()) != 0)
			_exit(120);
		setenv("TMPDIR", tmp.c_str(), 1);
		rlimit limit = { fileSize, fileSize };
		setrlimit(RLIMIT_FSIZE, &limit);
		std::vector<char *> argv;
		for (const std::string &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(121);
	}
	int status;
	waitpid(pid, &status, 0);
	RunResult r;
	r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
	r.err = readFile(err);
	return r;
}

// A regular file on standard input is judged where it stands: a 5 MiB
// output under a 1 MiB file-size limit gets its verdict. With --text utf8
// it must be converted, and a copy past the limit fails with EFBIG (the
// bridge ignores SIGXFSZ): a judge failure, not the bridge's death.
TEST(JudgeBridge, RegularStandardInputIsNotCopied)
{
	Judging s;
	s.dir.write("big.out", lines({ "220", "A 1", Home + " 4" }) + std::string(5 << 20, 'z'));
	RunResult r = runLimited({ Bridge, "package", "tripjudge", "trip.in", "trip.ans", s.feedback }, s.dir.path(), s.tmp, s.dir.file("big.out"), 1 << 20);
	EXPECT_EQ(r.exitStatus, 42) << r.err;
	EXPECT_EQ(s.feedbackText(), "OK\n");
	RunResult plain = runLimited({ Bridge, "package", "plainjudge", "x", "plain.ans", s.feedback }, s.dir.path(), s.tmp, s.dir.file("big.out"), 1 << 20);
	EXPECT_EQ(plain.exitStatus, 43) << plain.err;
	RunResult text = runLimited({ Bridge, "--text", "utf8", "package", "tripjudge", "trip.in", "trip.ans", s.feedback }, s.dir.path(), s.tmp,
	    s.dir.file("big.out"), 1 << 20);
	EXPECT_EQ(text.exitStatus, 1) << text.err;
	EXPECT_NE(s.feedbackText().find("cannot hold standard input: File too large"), std::string::npos) << s.feedbackText();
	EXPECT_TRUE(s.nothingLeft());
}

// --text utf8 with plainjudge: a file of ASCII alone (no NUL) is judged
// where it stands, since the conversion would only add CRs, which diff -w
// ignores; every other file is still converted. The verdict is the one the
// converted files get. An ASCII output under a 1 MiB file-size limit gets
// its verdict: it is not copied.
TEST(JudgeBridgeText, PlainjudgeAsciiNotCopied)
{
	struct Row {
		const char *name;
		std::string answer, output;
		int withoutStatus;	// testlib's exit status without --text
		int withStatus;		// and with it
	};
	for (const Row &row : std::vector<Row>{
		     { "ASCII with LF and CR LF", "1 2 3\r\n", "1  2 3\n\n", 0, 0 },
		     { "ASCII, a wrong answer", "1 2 3\n", "1 2 4\r\n", 1, 1 },
		     { "a lone CR is no line end", "1\n2\n", "1\r2\n", 1, 1 },
		     { "UTF-8 answer, ASCII output", "1 2 \xd0\x9d\n", "1 2 \x8d\n", 1, 0 },
		     { "byte-order mark", "\xef\xbb\xbf" "1 2\n", "1 2\n", 1, 0 },
		     { "NUL in both: compared byte by byte, CRs added to both", std::string("a\0\r\n", 4), std::string("a\0\n", 3), 1, 0 },
	     }) {
		Judging s;
		s.dir.write("p.ans", row.answer);
		s.dir.write("p.out", row.output);
		EXPECT_EQ(s.bridge({ "testlib", "plainjudge", "x", "p.out", "p.ans" }).exitStatus, row.withoutStatus) << row.name;
		RunResult with = s.bridge({ "--text", "utf8", "testlib", "plainjudge", "x", "p.out", "p.ans" });
		EXPECT_EQ(with.exitStatus, row.withStatus) << row.name << ": " << with.err;
		RunResult package = s.bridge({ "--text", "utf8", "package", "plainjudge", "x", "p.ans", s.feedback }, "p.out");
		EXPECT_EQ(package.exitStatus, row.withStatus == 0 ? 42 : 43) << row.name << ": " << package.err;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
	Judging s;
	s.dir.write("big.ans", "1 2 3\n");
	s.dir.write("big.out", "1 2 3\n" + std::string(5 << 20, '\n'));
	s.dir.write("big-utf8.out", "1 2 3\n\xd0\x9d" + std::string(5 << 20, '\n'));
	RunResult r = runLimited({ Bridge, "--text", "utf8", "package", "plainjudge", "x", "big.ans", s.feedback }, s.dir.path(), s.tmp,
	    s.dir.file("big.out"), 1 << 20);
	EXPECT_EQ(r.exitStatus, 42) << r.err;
	EXPECT_EQ(s.feedbackText(), "OK\n");
	RunResult copied = runLimited({ Bridge, "--text", "utf8", "package", "plainjudge", "x", "big.ans", s.feedback }, s.dir.path(), s.tmp,
	    s.dir.file("big-utf8.out"), 1 << 20);
	EXPECT_EQ(copied.exitStatus, 1) << copied.err;
	EXPECT_NE(s.feedbackText().find("cannot hold standard input: File too large"), std::string::npos) << s.feedbackText();
	EXPECT_TRUE(s.nothingLeft());
}

// Where the judge runs: inside the feedback directory for package, else
// under $TMPDIR, then /tmp. A fake judge tells its directory.
TEST(JudgeBridge, PrivateDirectoryPlace)
{
	struct Row {
		const char *protocol;
		const char *tmpdir;	// FB, TMP or as it stands
		const char *expected;	// the directory the private one is made in
	};
	for (const Row &row : std::vector<Row>{
		     { "package", "TMP", "FB" },
		     { "testlib", "TMP", "TMP" },
		     { "cms", "TMP", "TMP" },
		     { "testlib", "/nonexistent", "/tmp" },
		     { "ejudge", "", "/tmp" },
	     }) {
		Judging s;
		std::string bin = s.bridgeCopy();
		s.dir.script("bin/tripjudge", "pwd > " + s.dir.file("where") + "\nprintf '0\\r\\nOK\\r\\n' > res.out\n");
		auto place = [&](const std::string &p) { return p == "FB" ? s.feedback : p == "TMP" ? s.tmp : p; };
		std::vector<std::string> args = { bin + "/judgebridge", row.protocol, "tripjudge", "trip.in" };
		if (std::string(row.protocol) == "package")
			args.insert(args.end(), { "trip.ans", s.feedback });
		else
			args.insert(args.end(), { "ok.out", "trip.ans" });
		RunOptions o;
		o.cwd = s.dir.path();
		o.env = { { "TMPDIR", place(row.tmpdir) } };
		o.stdinFile = s.dir.file("ok.out");
		RunResult r = runProgram(args, o);
		EXPECT_NE(r.exitStatus, 1) << row.protocol << ": " << r.err;
		std::string where = readFile(s.dir.file("where"));
		EXPECT_EQ(where.rfind(place(row.expected) + "/judgebridge.", 0), 0u) << row.protocol << " " << row.tmpdir << ": " << where;
		EXPECT_TRUE(s.nothingLeft());
	}
}

// judgemessage.txt is replaced, not truncated: a file linked to the old
// one keeps its bytes, and no fresh name stays behind.
TEST(JudgeBridge, FeedbackFileReplaced)
{
	Judging s;
	s.dir.write("feedback/judgemessage.txt", "an old message\n");
	ASSERT_EQ(link(s.dir.file("feedback/judgemessage.txt").c_str(), s.dir.file("old").c_str()), 0);
	RunResult r = s.bridge({ "package", "tripjudge", "trip.in", "trip.ans", s.feedback }, "wa.out");
	EXPECT_EQ(r.exitStatus, 43);
	EXPECT_EQ(s.feedbackText(), "Wrong answer\n" + WaWhy + "\n");
	EXPECT_EQ(readFile(s.dir.file("old")), "an old message\n");
	EXPECT_TRUE(s.nothingLeft());
}

// --help and --version on standard output; exit 0.
TEST(JudgeBridge, HelpAndVersion)
{
	Judging s;
	RunResult v = s.bridge({ "--version" });
	EXPECT_EQ(v.exitStatus, 0);
	EXPECT_EQ(v.out, std::string("judgebridge ") + JUDGES_VERSION + "\n");
	RunResult h = s.bridge({ "--help" });
	EXPECT_EQ(h.exitStatus, 0);
	EXPECT_EQ(h.out.rfind("Usage: judgebridge [options] package", 0), 0u) << h.out;
	EXPECT_NE(h.out.find("ejudge"), std::string::npos);
	EXPECT_EQ(h.err, "");
}

// cms: an outcome that cannot be written is a failure exit, not 0.
TEST(JudgeBridge, CmsOutcomeNotWritten)
{
	Judging s;
	for (bool closed : { true, false }) {
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 2);
			if (closed)
				close(1);
			else
				dup2(open("/dev/full", O_WRONLY), 1);
			execl(Bridge.c_str(), Bridge.c_str(), "cms", "tripjudge", "trip.in", "trip.ans", "ok.out", (char *)nullptr);
			_exit(101);
		}
		int status;
		waitpid(pid, &status, 0);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 1) << (closed ? "closed" : "full");
	}
	EXPECT_TRUE(s.nothingLeft());
}

}

#include "self.h"

namespace {

// Without /proc the bridge finds itself, and so the judges, from argv[0]
// as the shell found it.
TEST(JudgeBridgeSelf, WithoutProc)
{
	TempDir dir;
	mkdir(dir.file("bin").c_str(), 0755);
	dir.script("bin/judgebridge", "exit 0\n");
	mkdir(dir.file("links").c_str(), 0755);
	ASSERT_EQ(symlink("../bin/judgebridge", dir.file("links/judgebridge").c_str()), 0);
	char here[4096];
	ASSERT_NE(getcwd(here, sizeof here), nullptr);
	const std::string cwd = here;
	struct Row {
		const char *argv0;
		const char *path;	// PATH for the lookup of a bare name
		std::string directory;	// empty: not found
		std::string reason;
	};
	for (const Row &row : std::vector<Row>{
		     { "BIN/judgebridge", "/usr/bin", "BIN", "" },
		     { "judgebridge", "/nonexistent:BIN", "BIN", "" },
		     { "LINKS/judgebridge", "/usr/bin", "BIN", "" },
		     { "judgebridge", "LINKS", "BIN", "" },
		     { "judgebridge", "/nonexistent", "", "\"judgebridge\" is no program along PATH" },
		     { "", "BIN", "", "started without a name" },
	     }) {
		auto expand = [&](std::string s) {
			for (const auto &[word, name] : { std::pair<std::string, std::string>{ "BIN", "bin" }, { "LINKS", "links" } }) {
				size_t at = s.find(word);
				if (at != std::string::npos)
					s.replace(at, word.size(), dir.file(name));
			}
			return s;
		};
		std::string argv0 = expand(row.argv0);
		std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
		setenv("PATH", expand(row.path).c_str(), 1);
		std::string error;
		std::string found = ownDirectory("/nonexistent/exe", argv0.c_str(), error);
		setenv("PATH", oldPath.c_str(), 1);
		EXPECT_EQ(found, row.directory.empty() ? "" : expand(row.directory)) << row.argv0 << ": " << error;
		if (!row.reason.empty()) {
			EXPECT_NE(error.find("/nonexistent/exe: No such file or directory"), std::string::npos) << error;
			EXPECT_NE(error.find(row.reason), std::string::npos) << error;
		}
	}
	// A relative argv[0] is made absolute: the judge runs from elsewhere.
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	std::string error;
	EXPECT_EQ(ownDirectory("/nonexistent/exe", "bin/judgebridge", error), dir.file("bin"));
	ASSERT_EQ(chdir(cwd.c_str()), 0);
	// With /proc, the kernel's link.
	EXPECT_EQ(ownDirectory("/proc/self/exe", "whatever", error).empty(), false);
}

}

namespace {

using namespace trip;

// A judging directory with a copy of the bridge beside fake judges.
struct FakeJudging : Judging {
	std::string bin = dir.file("bin");
	std::string copy = bin + "/judgebridge";
	FakeJudging()
	{
		bridgeCopy();
		// A program of a name of its own, to find whatever is left running.
		writeFile(bin + "/sleeper", readFile("/bin/sleep"));
		chmod((bin + "/sleeper").c_str(), 0755);
	}
	void judge(const char *name, const std::string &script) { dir.script(std::string("bin/") + name, script); }
	RunResult run(std::vector<std::string> args, const std::string &stdinFile = "") { return bridge(args, stdinFile, copy); }
	// The processes running this directory's sleeper now.
	std::vector<pid_t> leftRunningNow() const
	{
		std::vector<pid_t> left;
		for (const std::string &entry : entries("/proc")) {
			if (entry.find_first_not_of("0123456789") != std::string::npos)
				continue;
			std::string cmd = readFile("/proc/" + entry + "/cmdline");
			std::string stat = readFile("/proc/" + entry + "/stat");
			size_t close = stat.rfind(')');
			bool zombie = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
			if (cmd.rfind(bin + "/sleeper", 0) == 0 && !zombie)
				left.push_back(std::stoi(entry));
		}
		return left;
	}
	// The same once any already being ended has had a moment to go: an
	// orphan stays. Whatever stays is ended here, after it is counted.
	std::vector<pid_t> leftRunning() const
	{
		std::vector<pid_t> left;
		for (int round = 0; round < 300; round++) {
			left = leftRunningNow();
			if (left.empty())
				break;
			usleep(10000);
		}
		for (pid_t pid : left)
			kill(pid, SIGKILL);
		return left;
	}
};

// The jury's and the host's side is checked before the judge runs: each
// fault is the protocol's judge failure with its reason, never a verdict.
TEST(JudgeBridgeFaults, JuryAndHostSide)
{
	const std::string noNobody = unprivilegedUnavailable();
	struct Row {
		const char *name;
		const char *judge;
		std::string input, answer;
		std::optional<std::string> path;	// PATH for the run
		bool unprivileged;
		std::string reason;
	};
	for (const Row &row : std::vector<Row>{
		     { "no answer, tripjudge", "tripjudge", "trip.in", "/nonexistent.ans", std::nullopt, false,
			     "cannot open the jury's answer /nonexistent.ans: No such file or directory" },
		     { "no answer, plainjudge", "plainjudge", "x", "/nonexistent.ans", std::nullopt, false,
			     "cannot open the jury's answer /nonexistent.ans: No such file or directory" },
		     { "empty answer path", "tripjudge", "trip.in", "", std::nullopt, false, "the jury's answer is an empty path" },
		     { "answer a directory", "plainjudge", "x", "tmp", std::nullopt, false, "the jury's answer tmp is not a regular file" },
		     { "answer a fifo", "tripjudge", "trip.in", "fifo", std::nullopt, false, "the jury's answer fifo is not a regular file" },
		     { "answer unreadable", "tripjudge", "trip.in", "secret.ans", std::nullopt, true,
			     "cannot open the jury's answer secret.ans: Permission denied" },
		     { "no problem file", "tripjudge", "absent.in", "trip.ans", std::nullopt, false,
			     "cannot open the problem file absent.in: No such file or directory" },
		     { "problem file a directory", "tripjudge", "tmp", "trip.ans", std::nullopt, false, "the problem file tmp is not a regular file" },
		     { "no diff along PATH", "plainjudge", "x", "plain.ans", "/nonexistent", false, "plainjudge would find no diff along PATH" },
	     }) {
		if (row.unprivileged && !noNobody.empty())
			continue;
		Judging s;
		mkfifo(s.dir.file("fifo").c_str(), 0644);
		s.dir.write("secret.ans", "220\r\n");
		chmod(s.dir.file("secret.ans").c_str(), 0);
		chmod(s.dir.path().c_str(), 0755);
		chmod(s.tmp.c_str(), 0777);
		chmod(s.feedback.c_str(), 0777);
		const char *out = std::string(row.judge) == "plainjudge" ? "plain.ans" : "ok.out";
		auto run = [&](std::vector<std::string> args, const std::string &in) {
			args.insert(args.begin(), Bridge);
			RunOptions o;
			o.cwd = s.dir.path();
			o.env = { { "TMPDIR", s.tmp } };
			if (row.path)
				o.env["PATH"] = row.path;
			o.unprivileged = row.unprivileged;
			if (!in.empty())
				o.stdinFile = s.dir.file(in);
			return runProgram(args, o);
		};
		RunResult t = run({ "testlib", row.judge, row.input, out, row.answer }, "");
		EXPECT_EQ(t.exitStatus, 3) << row.name;
		EXPECT_EQ(t.err, "FAIL " + row.reason + "\n") << row.name;
		RunResult e = run({ "ejudge", row.judge, row.input, out, row.answer }, "");
		EXPECT_EQ(e.exitStatus, 6) << row.name;
		RunResult m = run({ "cms", row.judge, row.input, row.answer, out }, "");
		EXPECT_EQ(m.exitStatus, 1) << row.name;
		EXPECT_EQ(m.out, "") << row.name;
		EXPECT_EQ(m.err, "judgebridge: " + row.reason + "\n") << row.name;
		RunResult p = run({ "package", row.judge, row.input, row.answer, s.feedback }, out);
		EXPECT_EQ(p.exitStatus, 1) << row.name;
		EXPECT_EQ(s.feedbackText(), "judge error: " + row.reason + "\n") << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
	if (!noNobody.empty())
		GTEST_SKIP() << "the unreadable answer was not tried: " << noNobody;
}

// The judge's standard error (diff's report of its trouble) reaches the
// jury after the verdict, never the contestant.
TEST(JudgeBridgeFaults, JudgeStandardErrorToTheJury)
{
	struct Row {
		const char *judge;
		const char *script;
		int packageStatus;
		std::string judgemessage;
		std::string testlibLine;
		std::string cmsOut, cmsErr;
	};
	for (const Row &row : std::vector<Row>{
		     // A plainjudge whose diff ran and then told of its trouble.
		     { "plainjudge", "diff -bBwq \"$1\" \"$2\" >/dev/null; echo 'diff: memory exhausted' >&2; printf '2\\r\\nWrong answer\\r\\n' > res.out; exit 2", 43,
			     "Wrong answer\nline 1: expected \"1 2 3\", got \"220\"\nplainjudge's standard error: diff: memory exhausted\n",
			     "wrong answer Wrong answer: line 1: expected \"1 2 3\", got \"220\" (plainjudge's standard error: diff: memory exhausted)", "0.0\n",
			     "translate:wrong\n" },
		     { "tripjudge", "printf 'one\\ntwo\\n' >&2; printf '0\\r\\nOK\\r\\n' > res.out", 42,
			     "OK\ntripjudge's standard error: one\ntripjudge's standard error: two\n", "ok OK (tripjudge's standard error: one; two)", "1.0\n",
			     "translate:success\n" },
		     // A format error: CMS shows the judge's words, never its
		     // standard error.
		     { "tripjudge", "echo secret >&2; printf '2\\r\\nWrong output format\\r\\n' > res.out", 43,
			     "Wrong output format\ntripjudge's standard error: secret\n", "wrong output format Wrong output format (tripjudge's standard error: secret)",
			     "0.0\n", "Wrong output format\n" },
		     { "tripjudge", "echo oops >&2; exit 7", 1, "judge error: tripjudge ended with exit status 7\ntripjudge's standard error: oops\n",
			     "FAIL tripjudge ended with exit status 7 (tripjudge's standard error: oops)", "",
			     "judgebridge: tripjudge ended with exit status 7 (tripjudge's standard error: oops)\n" },
	     }) {
		FakeJudging s;
		s.judge(row.judge, std::string(row.script) + "\n");
		const char *ans = std::string(row.judge) == "plainjudge" ? "plain.ans" : "trip.ans";
		RunResult p = s.run({ "package", row.judge, "trip.in", ans, s.feedback }, "ok.out");
		EXPECT_EQ(p.exitStatus, row.packageStatus) << row.script;
		EXPECT_EQ(s.feedbackText(), row.judgemessage) << row.script;
		EXPECT_EQ(p.err, "") << row.script;
		RunResult t = s.run({ "testlib", row.judge, "trip.in", "ok.out", ans });
		EXPECT_EQ(t.err, row.testlibLine + "\n") << row.script;
		RunResult m = s.run({ "cms", row.judge, "trip.in", ans, "ok.out" });
		EXPECT_EQ(m.out, row.cmsOut) << row.script;
		EXPECT_EQ(m.err, row.cmsErr) << row.script;
		EXPECT_TRUE(s.nothingLeft());
	}
}

// Whatever the judge leaves in the private directory goes with it, and
// whatever it leaves running (plainjudge's diff) is ended with it: the
// judge has a process group of its own.
TEST(JudgeBridgeFaults, NothingLeftBehind)
{
	FakeJudging s;
	s.judge("tripjudge",
	    "mkdir -p a/b/c && touch a/b/c/f a/x .hidden && ln -s / root && ln -s " + s.dir.file("trip.in") +
		" keep && mkfifo a/b/fifo && chmod 0 a/x\n"
		"\"$(dirname \"$0\")/sleeper\" 1000 >/dev/null 2>&1 &\n"
		"printf '0\\r\\nOK\\r\\n' > res.out\n");
	for (const char *protocol : { "package", "testlib" }) {
		RunResult r = std::string(protocol) == "package" ? s.run({ protocol, "tripjudge", "trip.in", "trip.ans", s.feedback }, "ok.out")
								 : s.run({ protocol, "tripjudge", "trip.in", "ok.out", "trip.ans" });
		EXPECT_TRUE(r.exitStatus == 42 || r.exitStatus == 0) << protocol << ": " << r.err;
		EXPECT_TRUE(s.nothingLeft()) << protocol;
		EXPECT_EQ(s.leftRunning(), std::vector<pid_t>{}) << protocol;
	}
	EXPECT_EQ(readFile(s.dir.file("trip.in")), Example) << "a link's target is never touched";
}

// Run by an unprivileged user, a judge that closes a directory to itself
// still leaves nothing behind.
TEST(JudgeBridgeFaults, ClosedDirectoryRemoved)
{
	if (std::string why = unprivilegedUnavailable(); !why.empty())
		GTEST_SKIP() << why;
	FakeJudging s;
	s.judge("tripjudge", "mkdir -p a/b && touch a/b/f && chmod 0 a/b a\nprintf '0\\r\\nOK\\r\\n' > res.out\n");
	chmod(s.dir.path().c_str(), 0755);
	chmod(s.tmp.c_str(), 0777);
	RunOptions o;
	o.cwd = s.dir.path();
	o.env = { { "TMPDIR", s.tmp } };
	o.unprivileged = true;
	RunResult r = runProgram({ s.copy, "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }, o);
	EXPECT_EQ(r.exitStatus, 0) << r.err;
	EXPECT_TRUE(s.nothingLeft());
}

// Signals at every moment of a judging, by a bounded loop that varies the
// moment by work done, not by time: the bridge ends by the signal and
// leaves neither a private directory nor a judge or its child running.
TEST(JudgeBridgeFaults, SignalsAtAnyMoment)
{
	FakeJudging s;
	s.judge("tripjudge", "\"$(dirname \"$0\")/sleeper\" 1000 &\nexec \"$(dirname \"$0\")/sleeper\" 1000\n");
	const int signals[] = { SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE };
	for (int i = 0; i < 180; i++) {
		int sig = signals[i % std::size(signals)];
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			rlimit none = { 0, 0 };
			setrlimit(RLIMIT_CORE, &none);
			int in = open("ok.out", O_RDONLY);
			dup2(in, 0);
			if (i % 2)
				execl(s.copy.c_str(), s.copy.c_str(), "package", "tripjudge", "trip.in", "trip.ans", s.feedback.c_str(), (char *)nullptr);
			else
				execl(s.copy.c_str(), s.copy.c_str(), "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans", (char *)nullptr);
			_exit(101);
		}
		// From at once to well after the judge has started; every tenth
		// run waits until the judge and its child both run.
		volatile unsigned spin = 0;
		for (unsigned k = 0; k < (unsigned)(i % 10) * 100000u; k++)
			spin = spin + 1;
		if (i % 10 == 9) {
			for (int k = 0; k < 5000 && s.leftRunningNow().size() < 2; k++)
				usleep(1000);
		}
		kill(pid, sig);
		int status;
		waitpid(pid, &status, 0);
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "run " << i << " signal " << sig << " status " << status;
		ASSERT_TRUE(s.nothingLeft()) << "run " << i << " signal " << sig;
		ASSERT_EQ(s.leftRunning(), std::vector<pid_t>{}) << "run " << i << " signal " << sig;
	}
}

// A bridge killed outright: its judge ends with it.
TEST(JudgeBridgeFaults, JudgeEndsWithAKilledBridge)
{
	FakeJudging s;
	s.judge("tripjudge", "exec \"$(dirname \"$0\")/sleeper\" 1000\n");
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(s.dir.path().c_str()) != 0)
			_exit(100);
		setenv("TMPDIR", s.tmp.c_str(), 1);
		execl(s.copy.c_str(), s.copy.c_str(), "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans", (char *)nullptr);
		_exit(101);
	}
	// Until the judge runs: its private directory exists and the sleeper
	// is there.
	for (int k = 0; k < 2000 && s.leftRunningNow().empty(); k++)
		usleep(1000);
	kill(pid, SIGKILL);
	int status;
	waitpid(pid, &status, 0);
	EXPECT_EQ(s.leftRunning(), std::vector<pid_t>{});
}

// Under the bridge, a diff that plainjudge could not start at all (no
// process under a limit of processes, a file that is no program, a missing
// interpreter) is a judge failure with the reason, never a verdict, while
// plainjudge alone keeps its rule and says "Wrong answer". diff's trouble
// once it runs (here an output that is a directory) stays the verdict,
// with diff's words for the jury.
TEST(JudgeBridgeFaults, DiffThatCannotStartIsAJudgeFailure)
{
	const std::string noNobody = unprivilegedUnavailable();
	struct Row {
		const char *name;
		const char *diff;	// a diff first on PATH; nullptr: the system's, under a limit of processes
		std::string reason;
	};
	for (const Row &row : std::vector<Row>{
		     { "no process", nullptr, "plainjudge could not start diff: no process could be made for it, or it could not be loaded" },
		     { "not a program", "\x7f" "ELF, but not really\n", "plainjudge could not start diff: Exec format error" },
		     { "no interpreter", "#!/nonexistent/interpreter\n", "plainjudge could not start diff: No such file or directory" },
	     }) {
		if (row.diff == nullptr && !noNobody.empty())
			continue;
		FakeJudging s;
		chmod(s.dir.path().c_str(), 0755);
		chmod(s.tmp.c_str(), 0777);
		chmod(s.feedback.c_str(), 0777);
		writeFile(s.bin + "/plainjudge", readFile(row.diff == nullptr ? NPROCLIMIT_PATH : PLAINJUDGE_PATH));
		chmod((s.bin + "/plainjudge").c_str(), 0755);
		if (row.diff == nullptr) {
			// The stand-in becomes the real plainjudge beside it, where
			// nobody reaches it.
			writeFile(s.bin + "/plainjudge.real", readFile(PLAINJUDGE_PATH));
			chmod((s.bin + "/plainjudge.real").c_str(), 0755);
		}
		RunOptions o;
		o.cwd = s.dir.path();
		o.env = { { "TMPDIR", s.tmp } };
		o.unprivileged = row.diff == nullptr;
		if (row.diff != nullptr) {
			mkdir(s.dir.file("tools").c_str(), 0755);
			writeFile(s.dir.file("tools/diff"), row.diff);
			chmod(s.dir.file("tools/diff").c_str(), 0755);
			o.env["PATH"] = s.dir.file("tools") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
		}
		auto run = [&](std::vector<std::string> args, const std::string &in = "") {
			args.insert(args.begin(), s.copy);
			RunOptions with = o;
			if (!in.empty())
				with.stdinFile = s.dir.file(in);
			return runProgram(args, with);
		};
		RunResult t = run({ "testlib", "plainjudge", "x", "plain-ok.out", "plain.ans" });
		EXPECT_EQ(t.exitStatus, 3) << row.name;
		EXPECT_EQ(t.err, "FAIL " + row.reason + "\n") << row.name;
		RunResult e = run({ "ejudge", "plainjudge", "x", "plain-ok.out", "plain.ans" });
		EXPECT_EQ(e.exitStatus, 6) << row.name;
		RunResult m = run({ "cms", "plainjudge", "x", "plain.ans", "plain-ok.out" });
		EXPECT_EQ(m.exitStatus, 1) << row.name;
		EXPECT_EQ(m.out, "") << row.name;
		RunResult p = run({ "package", "plainjudge", "x", "plain.ans", s.feedback }, "plain-ok.out");
		EXPECT_EQ(p.exitStatus, 1) << row.name;
		EXPECT_EQ(s.feedbackText(), "judge error: " + row.reason + "\n") << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
		// plainjudge alone, in a directory of its own, under the same
		// conditions.
		RunOptions alone = o;
		alone.cwd = s.tmp;
		RunResult a = runProgram({ s.bin + "/plainjudge", s.dir.file("plain.ans"), s.dir.file("plain-ok.out") }, alone);
		EXPECT_EQ(a.exitStatus, 2) << row.name;
		EXPECT_EQ(readFile(s.tmp + "/res.out"), "2\r\nWrong answer\r\n") << row.name;
		unlink((s.tmp + "/res.out").c_str());
	}
	Judging s;
	RunResult t = s.bridge({ "testlib", "plainjudge", "x", "tmp", "plain.ans" });
	EXPECT_EQ(t.exitStatus, 1) << t.err;
	EXPECT_EQ(t.err.rfind("wrong answer Wrong answer: no line compared: the output is no regular file that can be read (plainjudge's standard error: diff: ", 0), 0u)
	    << t.err;	if (!noNobody.empty())
		GTEST_SKIP() << "the limit of processes was not tried: " << noNobody;
}

// Reaps whatever comes to this process, a subreaper while the test runs,
// until nothing is left, and gives the names of all it reaped (their
// /proc/PID/comm). A bridge killed outright leaves its keeper, which ends
// everything below it before it ends itself: any other name is an orphan.
std::vector<std::string>
reapedOrphans()
{
	std::vector<std::string> names;
	for (;;) {
		siginfo_t info;
		memset(&info, 0, sizeof info);
		if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
			if (errno == EINTR)
				continue;
			return names;
		}
		std::string comm = readFile("/proc/" + std::to_string(info.si_pid) + "/comm");
		names.push_back(comm.substr(0, comm.find('\n')));
		waitpid(info.si_pid, nullptr, 0);
	}
}

// Starts the bridge in a child, in dir with TMPDIR tmp, standard error to
// /dev/null, with the given words.
pid_t
startBridge(const Judging &s, const std::string &program, std::vector<std::string> args)
{
	args.insert(args.begin(), program);
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(s.dir.path().c_str()) != 0)
			_exit(100);
		setenv("TMPDIR", s.tmp.c_str(), 1);
		int null = open("/dev/null", O_WRONLY);
		dup2(null, 2);
		std::vector<char *> argv;
		for (std::string &a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		_exit(101);
	}
	return pid;
}

// Whether a diff runs on a file of this directory now.
bool
diffRunsIn(const std::string &dir)
{
	for (const std::string &entry : Judging::entries("/proc")) {
		if (entry.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::string cmd = readFile("/proc/" + entry + "/cmdline");
		if (cmd.rfind("diff", 0) == 0 && cmd.find(dir) != std::string::npos)
			return true;
	}
	return false;
}

// SIGKILL at any moment of plainjudge's run on large files, by a bounded
// loop that varies the moment by work done: diff, which plainjudge starts
// and which knows nothing of the bridge, never outlives it, and the
// private directory goes too.
TEST(JudgeBridgeFaults, KilledBridgeLeavesNoDiffRunning)
{
	Judging s;
	std::string big;
	for (int i = 0; i < 1 << 20; i++)
		big += "1 2 3\n";
	s.dir.write("big.ans", big);
	s.dir.write("big.out", big + "4\n");
	ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
	for (int i = 0; i < 40; i++) {
		pid_t pid = startBridge(s, Bridge, { "testlib", "plainjudge", "x", "big.out", "big.ans" });
		volatile unsigned spin = 0;
		for (unsigned k = 0; k < (unsigned)(i % 8) * 300000u; k++)
			spin = spin + 1;
		// Every fourth run waits until diff runs.
		if (i % 4 == 3) {
			for (int k = 0; k < 5000 && !diffRunsIn(s.dir.path()); k++)
				usleep(1000);
		}
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		for (const std::string &name : reapedOrphans())
			EXPECT_EQ(name, "judgebridge") << "run " << i;
		ASSERT_TRUE(s.nothingLeft()) << "run " << i;
	}
	prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A process the judge starts in the background with its standard streams
// closed holds nothing the bridge waits on; it is ended all the same, when
// the judge ends and when the bridge is killed outright.
TEST(JudgeBridgeFaults, BackgroundProcessWithClosedStreamsEnds)
{
	FakeJudging s;
	const std::string background = "\"$(dirname \"$0\")/sleeper\" 1000 <&- >&- 2>&- &\n";
	s.judge("tripjudge", background + "printf '0\\r\\nOK\\r\\n' > res.out\n");
	RunResult r = s.run({ "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" });
	EXPECT_EQ(r.exitStatus, 0) << r.err;
	EXPECT_EQ(s.leftRunning(), std::vector<pid_t>{});
	EXPECT_TRUE(s.nothingLeft());

	s.judge("tripjudge", background + "exec \"$(dirname \"$0\")/sleeper\" 1000\n");
	ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
	pid_t pid = startBridge(s, s.copy, { "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" });
	for (int k = 0; k < 5000 && s.leftRunningNow().size() < 2; k++)
		usleep(1000);
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	// Counted (and ended) first, as an orphan sleeper would never end.
	EXPECT_EQ(s.leftRunning(), std::vector<pid_t>{});
	for (const std::string &name : reapedOrphans())
		EXPECT_EQ(name, "judgebridge");
	prctl(PR_SET_CHILD_SUBREAPER, 0);
	EXPECT_TRUE(s.nothingLeft());
}

// A keeper that was stopped when the bridge is signalled is woken to end
// the judge and remove the private directory: the bridge never waits on
// it for ever, and ends by the signal.
TEST(JudgeBridgeFaults, StoppedKeeperIsWoken)
{
	FakeJudging s;
	s.judge("tripjudge", "exec \"$(dirname \"$0\")/sleeper\" 1000\n");
	pid_t pid = startBridge(s, s.copy, { "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" });
	for (int k = 0; k < 5000 && s.leftRunningNow().empty(); k++)
		usleep(1000);
	std::string children = readFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
	ASSERT_FALSE(children.empty()) << "no keeper";
	pid_t keeper = std::stoi(children);
	kill(keeper, SIGSTOP);
	kill(pid, SIGTERM);
	int status;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
	EXPECT_EQ(s.leftRunning(), std::vector<pid_t>{});
	EXPECT_TRUE(s.nothingLeft());
}

// The judge starts with an empty signal mask and the default handlers,
// whatever the bridge's caller held or ignored; SIGXFSZ alone stays
// ignored, so a write past a file-size limit fails instead of killing. A
// caller's ignored SIGCHLD does not take the judge's exit status away.
TEST(JudgeBridgeFaults, JudgeStartsWithCleanSignals)
{
	FakeJudging s;
	writeFile(s.bin + "/tripjudge", readFile(SIGREPORT_PATH));
	chmod((s.bin + "/tripjudge").c_str(), 0755);
	s.dir.write("signals", "");
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(s.dir.path().c_str()) != 0)
			_exit(100);
		setenv("TMPDIR", s.tmp.c_str(), 1);
		sigset_t held;
		sigemptyset(&held);
		sigaddset(&held, SIGTERM);
		sigaddset(&held, SIGCHLD);
		sigprocmask(SIG_BLOCK, &held, nullptr);
		signal(SIGINT, SIG_IGN);
		signal(SIGUSR1, SIG_IGN);
		// Ignored, SIGCHLD would take the judge's exit status away.
		signal(SIGCHLD, SIG_IGN);
		execl(s.copy.c_str(), s.copy.c_str(), "testlib", "tripjudge", "signals", "ok.out", "trip.ans", (char *)nullptr);
		_exit(101);
	}
	int status;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_EQ(readFile(s.dir.file("signals")), "SigBlk:\t0000000000000000\nSigIgn:\t0000000001000000\n");
}

TEST(JudgeBridgeFaults, EmptyFeedbackPathNamesNoStaleError)
{
	Judging s;
	RunResult r = s.bridge({ "package", "tripjudge", "trip.in", "trip.ans", "" }, "ok.out");
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_NE(r.err.find("the feedback directory is an empty path"), std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("Invalid argument"), std::string::npos) << r.err;
	EXPECT_TRUE(s.nothingLeft());
}

// An output named by the bridge's own standard input (/dev/stdin,
// /proc/self/fd/0) is the contestant's output: the judge reads the same
// stream, with or without the conversion.
TEST(JudgeBridgeFaults, OutputNamedByStandardInput)
{
	Judging s;
	for (const char *name : { "/dev/stdin", "/proc/self/fd/0" }) {
		for (bool utf8 : { false, true }) {
			std::vector<std::string> text = utf8 ? std::vector<std::string>{ "--text", "utf8" } : std::vector<std::string>{};
			auto with = [&](std::vector<std::string> args) {
				args.insert(args.begin(), text.begin(), text.end());
				return args;
			};
			std::string what = std::string(name) + (utf8 ? " with utf8" : "");
			RunResult t = s.bridge(with({ "testlib", "plainjudge", "x", name, "plain.ans" }), "plain-ok.out");
			EXPECT_EQ(t.exitStatus, 0) << what << ": " << t.err;
			RunResult w = s.bridge(with({ "ejudge", "tripjudge", "trip.in", name, "trip.ans" }), "wa.out");
			EXPECT_EQ(w.exitStatus, 5) << what << ": " << w.err;
			RunResult m = s.bridge(with({ "cms", "tripjudge", "trip.in", "trip.ans", name }), "ok.out");
			EXPECT_EQ(m.out, "1.0\n") << what << ": " << m.err;
		}
	}
	EXPECT_TRUE(s.nothingLeft());
}

// An output stream opened without blocking whose writer is still writing
// (a fifo named as the output, a pipe on standard input that its writer
// made non-blocking) is read to its end, never cut at the first pause.
TEST(JudgeBridgeFaults, StreamThatPausesIsReadToItsEnd)
{
	const std::string first = "1 2", rest = " 3\n";
	for (bool onStandardInput : { false, true }) {
		Judging s;
		std::string fifo = s.dir.file("fifo");
		ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
		// Held open for writing here, so that the bridge's reads find a
		// writer with nothing yet to read.
		int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
		ASSERT_GE(writer, 0);
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 2);
			if (onStandardInput) {
				int in = open("fifo", O_RDONLY | O_NONBLOCK);
				dup2(in, 0);
				execl(Bridge.c_str(), Bridge.c_str(), "package", "plainjudge", "x", "plain.ans", s.feedback.c_str(), (char *)nullptr);
			} else {
				execl(Bridge.c_str(), Bridge.c_str(), "--text", "utf8", "testlib", "plainjudge", "x", "fifo", "plain.ans", (char *)nullptr);
			}
			_exit(101);
		}
		ASSERT_EQ(write(writer, first.data(), first.size()), (ssize_t)first.size());
		// Until the bridge has taken the first part: its next read finds
		// the fifo empty.
		int pending = 1;
		for (int k = 0; k < 5000 && pending > 0; k++) {
			ioctl(writer, FIONREAD, &pending);
			if (pending > 0)
				usleep(1000);
		}
		ASSERT_EQ(write(writer, rest.data(), rest.size()), (ssize_t)rest.size());
		close(writer);
		int status;
		waitpid(pid, &status, 0);
		ASSERT_TRUE(WIFEXITED(status)) << status;
		EXPECT_EQ(WEXITSTATUS(status), onStandardInput ? 42 : 0) << (onStandardInput ? "standard input" : "fifo");
		EXPECT_TRUE(s.nothingLeft());
	}
}

// Closed standard streams: a closed standard input under package is a judge
// failure (the output is not there); any other closed stream changes no
// verdict, and no file the bridge opens lands on one.
TEST(JudgeBridgeFaults, ClosedStandardStreams)
{
	struct Row {
		const char *name;
		std::vector<int> closed;
		std::vector<std::string> args;	// after the bridge; FB the feedback directory
		int status;
		std::string judgemessage;	// empty: not looked at
		std::string resultFile;		// empty: not looked at
	};
	const std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
	for (const Row &row : std::vector<Row>{
		     { "standard input, package", { 0 }, { "package", "tripjudge", "trip.in", "trip.ans", "FB" }, 1,
			     "judge error: standard input, the contestant's output, is closed\n", "" },
		     { "all three, package", { 0, 1, 2 }, { "package", "plainjudge", "x", "plain.ans", "FB" }, 1,
			     "judge error: standard input, the contestant's output, is closed\n", "" },
		     { "standard output and error, package", { 1, 2 }, { "package", "tripjudge", "trip.in", "trip.ans", "FB" }, 43,
			     "Wrong answer\n" + WaWhy + "\n", "" },
		     { "standard input, testlib", { 0 }, { "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }, 0, "", "" },
		     { "standard error, testlib", { 2 }, { "testlib", "tripjudge", "trip.in", "wa.out", "trip.ans" }, 1, "", "" },
		     { "standard error, ejudge", { 2 }, { "ejudge", "plainjudge", "x", "plain-wa.out", "plain.ans" }, 5, "", "" },
		     { "all three, testlib with a result file", { 0, 1, 2 }, { "testlib", "tripjudge", "trip.in", "wof.out", "trip.ans", "res.txt", "-appes" }, 2,
			     "", xml + "<result outcome = \"presentation-error\">Wrong output format: " + WofWhy + "</result>\n" },
	     }) {
		Judging s;
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int in = open("wa.out", O_RDONLY);
			dup2(in, 0);
			close(in);
			for (int fd : row.closed)
				close(fd);
			std::vector<std::string> args = { Bridge };
			for (const std::string &a : row.args)
				args.push_back(a == "FB" ? s.feedback : a);
			std::vector<char *> argv;
			for (std::string &a : args)
				argv.push_back(a.data());
			argv.push_back(nullptr);
			execv(argv[0], argv.data());
			_exit(101);
		}
		int status;
		waitpid(pid, &status, 0);
		ASSERT_TRUE(WIFEXITED(status)) << row.name << ": " << status;
		EXPECT_EQ(WEXITSTATUS(status), row.status) << row.name;
		if (!row.judgemessage.empty()) {
			EXPECT_EQ(s.feedbackText(), row.judgemessage) << row.name;
		}
		if (!row.resultFile.empty()) {
			EXPECT_EQ(readFile(s.dir.file("res.txt")), row.resultFile) << row.name;
		}
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
}

// A PATH with relative elements (an empty one is the current directory)
// names for the judge, which runs in the private directory, the same diff
// the bridge checked for from the caller's: identical files stay OK.
TEST(JudgeBridgeFaults, RelativePathFindsTheCheckedDiff)
{
	const char *diff = fileExists("/usr/bin/diff") ? "/usr/bin/diff" : "/bin/diff";
	for (const char *path : { "tools", "/nonexistent::/nonexistent", "." }) {
		Judging s;
		mkdir(s.dir.file("tools").c_str(), 0755);
		for (const std::string &copy : { s.dir.file("tools/diff"), s.dir.file("diff") }) {
			writeFile(copy, readFile(diff));
			chmod(copy.c_str(), 0755);
		}
		RunOptions o;
		o.cwd = s.dir.path();
		o.env = { { "TMPDIR", s.tmp }, { "PATH", path } };
		RunResult ok = runProgram({ Bridge, "testlib", "plainjudge", "x", "plain-ok.out", "plain.ans" }, o);
		EXPECT_EQ(ok.exitStatus, 0) << path << ": " << ok.err;
		RunResult wa = runProgram({ Bridge, "testlib", "plainjudge", "x", "plain-wa.out", "plain.ans" }, o);
		EXPECT_EQ(wa.exitStatus, 1) << path << ": " << wa.err;
		EXPECT_TRUE(s.nothingLeft()) << path;
	}
}

// With neither $TMPDIR nor /tmp writable, the private directory is made in
// the current directory, the last place tried. /tmp is made read-only in a
// mount namespace of the run's own, so the judging directory stands in the
// test's own directory, outside /tmp.
TEST(JudgeBridge, PrivateDirectoryInTheCurrentDirectoryLast)
{
	char here[4096];
	ASSERT_NE(getcwd(here, sizeof here), nullptr);
	if (geteuid() != 0 || std::string(here).rfind("/tmp/", 0) == 0 || !fileExists("/usr/bin/unshare"))
		GTEST_SKIP() << "needs root, unshare and a test directory outside /tmp";
	std::optional<std::string> oldTmp;
	if (const char *t = getenv("TMPDIR"))
		oldTmp = t;
	setenv("TMPDIR", here, 1);
	FakeJudging s;
	if (oldTmp)
		setenv("TMPDIR", oldTmp->c_str(), 1);
	else
		unsetenv("TMPDIR");
	s.judge("tripjudge", "pwd > " + s.dir.file("where") + "\nprintf '0\\r\\nOK\\r\\n' > res.out\n");
	RunOptions o;
	o.cwd = s.dir.path();
	o.env = { { "TMPDIR", "/nonexistent" } };
	RunResult r = runProgram({ "/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs -o ro tmpfs /tmp && exec \"$0\" \"$@\"", s.copy, "testlib",
				     "tripjudge", "trip.in", "ok.out", "trip.ans" },
	    o);
	if (r.exitStatus != 0 && r.err.find("unshare") != std::string::npos)
		GTEST_SKIP() << "no mount namespace here: " << r.err;
	EXPECT_EQ(r.exitStatus, 0) << r.err;
	EXPECT_EQ(r.err, "ok OK\n");
	std::string where = readFile(s.dir.file("where"));
	EXPECT_EQ(where.rfind(s.dir.path() + "/judgebridge.", 0), 0u) << where;
	for (const std::string &name : Judging::entries(s.dir.path()))
		EXPECT_NE(name.rfind("judgebridge.", 0), 0u) << name << " was left behind";
}

// Without /dev/null (an empty /dev in a mount namespace of the run's own),
// a copied standard input's judge has no standard input to get: the judge
// failure says what is missing.
TEST(JudgeBridgeFaults, MissingDevNullIsNamed)
{
	if (geteuid() != 0 || !fileExists("/usr/bin/unshare"))
		GTEST_SKIP() << "needs root and unshare";
	Judging s;
	RunOptions o;
	o.cwd = s.dir.path();
	o.env = { { "TMPDIR", s.tmp } };
	RunResult r = runProgram({ "/usr/bin/unshare", "-m", "/bin/sh", "-c",
				     "mount -t tmpfs tmpfs /dev && cat ok.out | \"$0\" \"$@\"", Bridge, "package", "tripjudge", "trip.in", "trip.ans",
				     s.feedback },
	    o);
	if (r.exitStatus != 1 && r.err.find("unshare") != std::string::npos)
		GTEST_SKIP() << "no mount namespace here: " << r.err;
	EXPECT_EQ(r.exitStatus, 1) << r.err;
	EXPECT_EQ(s.feedbackText(), "judge error: cannot open /dev/null for the judge's standard input: No such file or directory\n");
	EXPECT_TRUE(s.nothingLeft());
}

}
