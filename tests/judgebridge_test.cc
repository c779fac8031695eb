// judgebridge end to end with the real judges built beside it, and with
// fake judges beside a copy of it for the ways a judge can fail.

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/harness.h"
#include "trip_cases.h"

namespace {

using namespace trip;

const std::string Bridge = JUDGEBRIDGE_PATH;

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
	bool tmpEmpty() const
	{
		DIR *d = opendir(tmp.c_str());
		int n = 0;
		while (dirent *e = readdir(d))
			if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
				n++;
		closedir(d);
		return n == 0;
	}
};

struct VerdictCase {
	const char *name;
	const char *judge;
	const char *input;
	const char *answer;
	const char *output;
	int packageStatus;
	std::string message;
	int testlibStatus;
	std::string testlibLine;
	std::string cmsScore;
	std::string cmsLine;
};

class BridgeVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(BridgeVerdicts, UnderEveryProtocol)
{
	const VerdictCase &c = GetParam();
	Judging s;
	if (c.packageStatus != 0) {
		RunResult r = s.bridge({ "package", c.judge, c.input, c.answer, s.feedback, "extra", "words" }, c.output);
		EXPECT_EQ(r.exitStatus, c.packageStatus) << r.err;
		EXPECT_EQ(s.feedbackText(), c.message + "\n");
		EXPECT_EQ(r.out, "");
	}
	RunResult t = s.bridge({ "testlib", c.judge, c.input, c.output, c.answer });
	EXPECT_EQ(t.exitStatus, c.testlibStatus);
	EXPECT_EQ(t.err, c.testlibLine + "\n");
	RunResult m = s.bridge({ "cms", c.judge, c.input, c.answer, c.output });
	EXPECT_EQ(m.exitStatus, 0) << m.err;
	EXPECT_EQ(m.out, c.cmsScore + "\n");
	EXPECT_EQ(m.err, c.cmsLine + "\n");
	EXPECT_TRUE(s.tmpEmpty());
	EXPECT_FALSE(fileExists(s.dir.file("res.out"))) << "the judge ran in the judging directory";
}

INSTANTIATE_TEST_SUITE_P(Table, BridgeVerdicts, testing::Values(
	VerdictCase{ "trip_ok", "tripjudge", "trip.in", "trip.ans", "ok.out", 42, "OK", 0, "ok OK", "1.0", "translate:success" },
	VerdictCase{ "trip_wrong_answer", "tripjudge", "trip.in", "trip.ans", "wa.out", 43, "Wrong answer", 1, "wrong answer Wrong answer", "0.0", "translate:wrong" },
	VerdictCase{ "trip_wrong_output_format", "tripjudge", "trip.in", "trip.ans", "wof.out", 43, "Wrong output format", 2,
		"wrong output format Wrong output format", "0.0", "translate:wrong" },
	VerdictCase{ "trip_wrong_format", "tripjudge", "trip.in", "trip.ans", "wf.out", 43, "Wrong format", 2, "wrong output format Wrong format", "0.0",
		"translate:wrong" },
	VerdictCase{ "plain_ok", "plainjudge", "trip.in", "plain.ans", "plain-ok.out", 42, "OK", 0, "ok OK", "1.0", "translate:success" },
	VerdictCase{ "plain_wrong_answer", "plainjudge", "trip.in", "plain.ans", "plain-wa.out", 43, "Wrong answer", 1, "wrong answer Wrong answer", "0.0",
		"translate:wrong" },
	// Through the package protocol the output is standard input, so it
	// always exists.
	VerdictCase{ "plain_missing_output", "plainjudge", "trip.in", "plain.ans", "absent.out", 0, "", 2, "wrong output format Wrong output format", "0.0",
		"translate:wrong" }),
	[](const auto &info) { return std::string(info.param.name); });

TEST(JudgeBridge, RuntimeErrorIsAJudgeFailure)
{
	Judging s;
	RunResult p = s.bridge({ "package", "tripjudge", "broken.in", "trip.ans", s.feedback }, "ok.out");
	EXPECT_EQ(p.exitStatus, 1);
	EXPECT_EQ(p.err, "judgebridge: tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	EXPECT_EQ(s.feedbackText(), "judge error: tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	RunResult t = s.bridge({ "testlib", "tripjudge", "broken.in", "ok.out", "trip.ans" });
	EXPECT_EQ(t.exitStatus, 3);
	EXPECT_EQ(t.err, "FAIL tripjudge stopped: Runtime error 106 at 0A3C:0160.\n");
	RunResult m = s.bridge({ "cms", "tripjudge", "absent.in", "trip.ans", "ok.out" });
	EXPECT_EQ(m.exitStatus, 1);
	EXPECT_EQ(m.out, "");
	EXPECT_EQ(m.err, "judgebridge: tripjudge stopped: Runtime error 002 at 0A3C:0012.\n");
	EXPECT_TRUE(s.tmpEmpty());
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
		     { "tripjudge", "printf '0\\r\\nOK' > res.out", "tripjudge's res.out \"0\\r\\nOK\" does not go with its exit status 0" },
		     { "tripjudge", "printf '3\\r\\nOK\\r\\n' > res.out", "does not go with its exit status 0" },
		     { "tripjudge", "printf '0\\r\\nOK\\r\\n' > res.out; exit 7", "tripjudge ended with exit status 7" },
		     { "tripjudge", "kill -9 $$", "tripjudge was ended by signal 9" },
		     { "plainjudge", "printf '0\\r\\nOK\\r\\n' > res.out; exit 2", "plainjudge's res.out \"0\\r\\nOK\\r\\n\" does not go with its exit status 2" },
		     { "plainjudge", "printf '2\\r\\nWrong answer\\r\\n' > res.out; exit 0", "does not go with its exit status 0" },
		     { "plainjudge", "exit 4", "plainjudge gave its usage message (exit status 4)" },
		     { "plainjudge", "exit 0", "plainjudge recorded no verdict (exit status 0)" },
	     }) {
		Judging s;
		std::string bin = s.dir.file("bin");
		mkdir(bin.c_str(), 0755);
		writeFile(bin + "/judgebridge", readFile(Bridge));
		chmod((bin + "/judgebridge").c_str(), 0755);
		s.dir.script(std::string("bin/") + row.judge, std::string(row.script) + "\n");
		std::string copy = bin + "/judgebridge";
		RunResult p = s.bridge({ "package", row.judge, "trip.in", "trip.ans", s.feedback }, "ok.out", copy);
		EXPECT_EQ(p.exitStatus, 1) << row.script;
		EXPECT_NE(p.err.find(row.description), std::string::npos) << p.err;
		EXPECT_EQ(s.feedbackText().rfind("judge error: ", 0), 0u);
		RunResult t = s.bridge({ "testlib", row.judge, "trip.in", "ok.out", "trip.ans" }, "", copy);
		EXPECT_EQ(t.exitStatus, 3) << row.script;
		EXPECT_EQ(t.err.rfind("FAIL ", 0), 0u) << t.err;
		RunResult m = s.bridge({ "cms", row.judge, "trip.in", "trip.ans", "ok.out" }, "", copy);
		EXPECT_EQ(m.exitStatus, 1) << row.script;
		EXPECT_EQ(m.out, "");
		EXPECT_TRUE(s.tmpEmpty()) << row.script;
	}
}

TEST(JudgeBridge, MissingJudgeBinary)
{
	Judging s;
	std::string bin = s.dir.file("bin");
	mkdir(bin.c_str(), 0755);
	writeFile(bin + "/judgebridge", readFile(Bridge));
	chmod((bin + "/judgebridge").c_str(), 0755);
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
		EXPECT_NE(r.err.find(row.reason), std::string::npos) << row.name << ": " << r.err;
		EXPECT_EQ(r.out, "") << row.name;
		EXPECT_TRUE(s.tmpEmpty()) << row.name;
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
	EXPECT_TRUE(s.tmpEmpty());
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
	EXPECT_TRUE(s.tmpEmpty());
}

// Twenty judgings at once from one directory each get their own verdict.
TEST(JudgeBridge, ConcurrentJudgingsInOneDirectory)
{
	Judging s;
	std::vector<pid_t> pids;
	for (int i = 0; i < 20; i++) {
		std::string fb = s.dir.file("fb" + std::to_string(i));
		mkdir(fb.c_str(), 0755);
		pid_t pid = fork();
		if (pid == 0) {
			if (chdir(s.dir.path().c_str()) != 0)
				_exit(100);
			setenv("TMPDIR", s.tmp.c_str(), 1);
			int in = open(i % 2 ? "wa.out" : "ok.out", O_RDONLY);
			dup2(in, 0);
			execl(Bridge.c_str(), Bridge.c_str(), "package", "tripjudge", "trip.in", "trip.ans", fb.c_str(), (char *)nullptr);
			_exit(101);
		}
		pids.push_back(pid);
	}
	for (int i = 0; i < 20; i++) {
		int status;
		waitpid(pids[i], &status, 0);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), i % 2 ? 43 : 42) << i;
		EXPECT_EQ(readFile(s.dir.file("fb" + std::to_string(i)) + "/judgemessage.txt"), i % 2 ? "Wrong answer\n" : "OK\n");
	}
	EXPECT_TRUE(s.tmpEmpty());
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
					execl(Bridge.c_str(), Bridge.c_str(), "testlib", "tripjudge", "trip.in", "ok.out", "fifo", (char *)nullptr);
				}
				_exit(101);
			}
			// Wait until the private directory exists and holds the run.
			for (int i = 0; i < 400 && s.tmpEmpty(); i++)
				usleep(5000);
			usleep(100000);
			EXPECT_FALSE(s.tmpEmpty());
			kill(pid, sig);
			int status;
			waitpid(pid, &status, 0);
			EXPECT_TRUE(WIFSIGNALED(status)) << sig;
			if (WIFSIGNALED(status)) {
				EXPECT_EQ(WTERMSIG(status), sig);
			}
			EXPECT_TRUE(s.tmpEmpty()) << "signal " << sig << (blockOnStdin ? " on standard input" : " in the judge");
		}
	}
}

}

namespace {

// The sample problem package's validator accepts the jury's own output of
// every test case and rejects a broken one.
TEST(SamplePackage, ValidatorJudgesEveryTestCase)
{
	const std::string package = std::string(EXAMPLES_DIR) + "/trip-package";
	const std::string run = package + "/output_validators/trip/run";
	std::string bin = Bridge.substr(0, Bridge.rfind('/'));
	for (const char *name : { "sample/1", "secret/2", "secret/3", "secret/4" }) {
		std::string in = package + "/data/" + name + ".in";
		std::string ans = package + "/data/" + name + ".ans";
		ASSERT_TRUE(fileExists(in) && fileExists(ans)) << name;
		TempDir fb;
		RunOptions o;
		o.env = { { "JUDGES_BIN", bin } };
		o.stdinFile = ans;
		RunResult r = runProgram({ run, in, ans, fb.path() }, o);
		EXPECT_EQ(r.exitStatus, 42) << name << ": " << r.err;
		EXPECT_EQ(readFile(fb.file("judgemessage.txt")), "OK\n") << name;

		TempDir bad;
		std::string truncated = readFile(ans);
		truncated = truncated.substr(0, truncated.rfind('\r', truncated.size() - 3) + 2);
		o.stdinFile = bad.write("team.out", truncated);
		RunResult rejected = runProgram({ run, in, ans, bad.path() }, o);
		EXPECT_EQ(rejected.exitStatus, 43) << name;
		EXPECT_EQ(readFile(bad.file("judgemessage.txt")), "Wrong output format\n") << name;
	}
}

}
