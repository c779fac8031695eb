// judgebridge end to end with the real judges built beside it: every verdict
// under every protocol, the bridge's own failures, paths, standard input and
// the private directory.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "judgebridge_judging.h"

namespace {

using namespace bridgetest;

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
	RunResult noFeedback = s.bridge({ "package", "tripjudge", "trip.in", "trip.ans" }, "ok.out");
	EXPECT_FALSE(fileExists(s.dir.file("judgemessage.txt"))) << "no feedback directory, no feedback file";
}

// Too few words for a protocol is the same usage error in every protocol:
// the reason and the usage on standard error, nothing on standard output,
// status 64; -h and --help give the usage on standard output and 0.
TEST(JudgeBridge, TooFewWordsAndHelpAlikeInEveryProtocol)
{
	Judging s;
	const std::string usage = "Usage: judgebridge [--text FORM] [--team-message] [--judge-image] package JUDGE";
	struct Row {
		std::vector<std::string> args;
		std::string reason;	// "" for the usage alone
	};
	for (const Row &row : std::vector<Row>{
		     { {}, "no protocol" },
		     { { "--text", "utf8" }, "no protocol" },
		     { { "package" }, "too few arguments for protocol package" },
		     { { "package", "tripjudge" }, "too few arguments for protocol package" },
		     { { "package", "tripjudge", "trip.in", "trip.ans" }, "too few arguments for protocol package" },
		     { { "testlib", "tripjudge" }, "too few arguments for protocol testlib" },
		     { { "testlib", "tripjudge", "trip.in", "ok.out", "--group", "g" }, "too few arguments for protocol testlib" },
		     { { "ejudge", "tripjudge", "trip.in", "ok.out" }, "too few arguments for protocol ejudge" },
		     { { "cms" }, "too few arguments for protocol cms" },
		     { { "cms", "tripjudge", "trip.in", "trip.ans" }, "too few arguments for protocol cms" },
	     }) {
		RunResult r = s.bridge(row.args, "ok.out");
		std::string what = testing::PrintToString(row.args);
		EXPECT_EQ(r.exitStatus, 64) << what;
		EXPECT_EQ(r.out, "") << what;
		EXPECT_EQ(r.err.rfind("judgebridge: " + row.reason + "\n" + usage, 0), 0u) << what << "\n" << r.err;
		EXPECT_TRUE(s.nothingLeft()) << what;
	}
	for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
		     { "-h" }, { "--help" }, { "--text", "utf8", "-h" }, { "--help", "cms", "tripjudge" } }) {
		RunResult r = s.bridge(args);
		EXPECT_EQ(r.exitStatus, 0) << testing::PrintToString(args);
		EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
		EXPECT_EQ(r.err, "") << testing::PrintToString(args);
	}
}

// Each option is refused under a protocol it does not serve, as that
// protocol's judge failure with the usage: --judge-image writes into
// package's feedback directory, --admin-message is CMS's message for
// administrators.
TEST(JudgeBridge, OptionsOfOneProtocolRefusedElsewhere)
{
	struct Row {
		const char *option;
		std::vector<std::string> args;
		int status;
		const char *fault;
	};
	for (const Row &row : std::vector<Row>{
		     { "--admin-message", { "package", "tripjudge", "trip.in", "trip.ans", "" }, 1,
			     "--admin-message writes CMS's message for administrators, of protocol cms, not package" },
		     { "--admin-message", { "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }, 3,
			     "FAIL --admin-message writes CMS's message for administrators, of protocol cms, not testlib" },
		     { "--admin-message", { "ejudge", "tripjudge", "trip.in", "ok.out", "trip.ans" }, 6,
			     "FAIL --admin-message writes CMS's message for administrators, of protocol cms, not ejudge" },
		     { "--judge-image", { "cms", "tripjudge", "trip.in", "trip.ans", "ok.out" }, 1,
			     "--judge-image writes into the feedback directory of protocol package, not cms" },
	     }) {
		Judging s;
		std::vector<std::string> args = { row.option };
		args.insert(args.end(), row.args.begin(), row.args.end());
		if (args[1] == "package")
			args.back() = s.feedback;
		RunResult r = s.bridge(args, "ok.out");
		EXPECT_EQ(r.exitStatus, row.status) << row.option << " " << row.args[0] << ": " << r.err;
		// package's reason is in judgemessage.txt.
		std::string said = r.err + (args[1] == "package" ? s.feedbackText() : "");
		EXPECT_NE(said.find(row.fault), std::string::npos) << row.option << " " << row.args[0] << ": " << said;
		EXPECT_NE(r.err.find("Usage: judgebridge"), std::string::npos) << r.err;
		EXPECT_EQ(r.out, "") << row.option;
		EXPECT_TRUE(s.nothingLeft()) << row.option;
	}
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
		ChildSetup setup;
		setup.QuietStderr = false;
		setup.Prepare = [&] {
			int in = open(trip ? "trip-at.out" : "plain-at.out", O_RDONLY);
			if (in < 0 || lseek(in, (off_t)skipped.size(), SEEK_SET) != (off_t)skipped.size())
				_exit(102);
			dup2(in, 0);
		};
		pid_t pid = startBridge(s, Bridge,
		    trip ? std::vector<std::string>{ "package", "tripjudge", "trip.in", "trip.ans", s.feedback }
			 : std::vector<std::string>{ "package", "plainjudge", "x", "plain.ans", s.feedback },
		    setup);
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
		ChildSetup setup;
		if (i % 4 < 2)
			setup.StdinFile = i % 4 ? "wa.out" : "ok.out";
		pid_t pid = startBridge(s, Bridge,
		    i % 4 < 2 ? std::vector<std::string>{ "package", "tripjudge", "trip.in", "trip.ans", fb }
			      : std::vector<std::string>{ "testlib", "plainjudge", "x", i % 4 == 3 ? "plain-wa.out" : "plain-ok.out", "plain.ans" },
		    setup);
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
			ChildSetup setup;
			setup.QuietStderr = false;
			if (blockOnStdin)
				setup.Prepare = [] { dup2(open("fifo", O_RDWR), 0); };	// a writer that never writes
			pid_t pid = startBridge(s, Bridge,
			    blockOnStdin ? std::vector<std::string>{ "package", "tripjudge", "trip.in", "trip.ans", s.feedback }
					 : std::vector<std::string>{ "testlib", "tripjudge", "trip.in", "fifo", "trip.ans" },
			    setup);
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

// A regular file on standard input is judged where it stands: a 5 MiB
// output under a 1 MiB file-size limit gets its verdict. With --text utf8
// tripjudge reads it through a pipe as it is converted, so it gets its
// verdict too, with nothing copied (a rejection comes without its reason,
// which needs the whole conversion), and so does plainjudge, whose diff
// reads it where it stands when it is ASCII alone, else through a pipe. A
// pipe on standard input is copied, which past the limit fails with EFBIG
// (the bridge ignores SIGXFSZ): a judge failure, not the bridge's death.
TEST(JudgeBridge, RegularStandardInputIsNotCopied)
{
	Judging s;
	const std::string pad(5 << 20, 'z');
	s.dir.write("big.out", lines({ "220", "A 1", Home + " 4" }) + pad);
	s.dir.write("u.in", "1\nA 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n");
	s.dir.write("u.ans", "220\n");
	s.dir.write("ubig.out", "220\nA 1\n" + HomeUtf8 + " 4\n" + pad);
	s.dir.write("ubig-wa.out", "220\nA 5\n" + HomeUtf8 + " 4\n" + pad);
	s.dir.write("lines.ans", "1 2 3\n");
	s.dir.write("lines.out", "1 2 3\n" + std::string(5 << 20, '\n'));
	s.dir.write("lines-utf8.out", "1 2 3\n\xd0\x9d" + std::string(5 << 20, '\n'));
	const std::string tooLarge = "cannot hold standard input: File too large";
	struct Row {
		const char *name;
		std::vector<std::string> words;	// after the bridge
		const char *output;		// on standard input; "": lines-utf8.out through a pipe
		int status;
		std::string feedback;		// judgemessage.txt whole, or
		std::string holds = "";		// what it holds
	};
	for (const Row &row : std::vector<Row>{
		     { "tripjudge", { "package", "tripjudge", "trip.in", "trip.ans" }, "big.out", 42, "OK\n" },
		     { "plainjudge", { "package", "plainjudge", "x", "plain.ans" }, "big.out", 43, "" },
		     { "tripjudge, utf8", { "--text", "utf8", "package", "tripjudge", "u.in", "u.ans" }, "ubig.out", 42, "OK\n" },
		     { "tripjudge, utf8, rejected", { "--text", "utf8", "package", "tripjudge", "u.in", "u.ans" }, "ubig-wa.out", 43, "Wrong answer\n" },
		     { "plainjudge, utf8", { "--text", "utf8", "package", "plainjudge", "x", "u.ans" }, "ubig.out", 43, "Wrong answer\n" },
		     { "plainjudge, utf8, ASCII", { "--text", "utf8", "package", "plainjudge", "x", "lines.ans" }, "lines.out", 42, "OK\n" },
		     { "plainjudge, utf8, Cyrillic", { "--text", "utf8", "package", "plainjudge", "x", "lines.ans" }, "lines-utf8.out", 43, "Wrong answer\n" },
		     { "plainjudge, utf8, piped", { "--text", "utf8", "package", "plainjudge", "x", "lines.ans" }, "", 1, "", tooLarge },
	     }) {
		std::vector<std::string> args = row.words;
		args.insert(args.begin(), Bridge);
		args.push_back(s.feedback);
		std::string piped = "cat lines-utf8.out |";
		for (const std::string &a : args)
			piped += " '" + a + "'";
		RunResult r = *row.output != '\0' ? runLimited(args, s.dir.path(), s.tmp, s.dir.file(row.output), 1 << 20)
						 : runLimited({ "/bin/sh", "-c", piped }, s.dir.path(), s.tmp, "/dev/null", 1 << 20);
		EXPECT_EQ(r.exitStatus, row.status) << row.name << ": " << r.err;
		if (!row.feedback.empty()) {
			EXPECT_EQ(s.feedbackText(), row.feedback) << row.name;
		}
		if (!row.holds.empty()) {
			EXPECT_NE(s.feedbackText().find(row.holds), std::string::npos) << row.name << ": " << s.feedbackText();
		}
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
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
	EXPECT_EQ(h.out.rfind("Usage: judgebridge [--text FORM] [--team-message] [--judge-image] package", 0), 0u) << h.out;
	EXPECT_NE(h.out.find("ejudge"), std::string::npos);
	EXPECT_EQ(h.err, "");
}

// cms: an outcome that cannot be written is a failure exit, not 0.
TEST(JudgeBridge, CmsOutcomeNotWritten)
{
	Judging s;
	for (bool closed : { true, false }) {
		ChildSetup setup;
		setup.Prepare = [closed] {
			if (closed)
				close(1);
			else
				dup2(open("/dev/full", O_WRONLY), 1);
		};
		pid_t pid = startBridge(s, Bridge, { "cms", "tripjudge", "trip.in", "trip.ans", "ok.out" }, setup);
		int status;
		waitpid(pid, &status, 0);
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 1) << (closed ? "closed" : "full");
	}
	EXPECT_TRUE(s.nothingLeft());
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
	for (const std::string &name : namesIn(s.dir.path()))
		EXPECT_NE(name.rfind("judgebridge.", 0), 0u) << name << " was left behind";
}

}
