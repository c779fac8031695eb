// judgebridge under testlib's protocol: its whole command line and its
// result file, made new and whole under signals.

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
		     // Too few paths is the bridge's usage error, as in every protocol.
		     { "two paths", { "trip.in", "ok.out" }, 64, "judgebridge: too few arguments for protocol testlib\nUsage: ", "" },
		     { "two paths and a test set", { "--testset", "t", "trip.in", "ok.out" }, 64,
			     "judgebridge: too few arguments for protocol testlib\nUsage: ", "" },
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
		} else if (row.status == 64) {
			EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << row.name << ": " << r.err;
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
		for (const std::string &name : namesIn(s.dir.path()))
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
		ChildSetup setup;
		setup.Prepare = [] {
			rlimit none = { 0, 0 };
			setrlimit(RLIMIT_CORE, &none);
		};
		pid_t pid = startBridge(s, Bridge, { "testlib", "tripjudge", "trip.in", "wa.out", "trip.ans", "res.txt" }, setup);
		volatile unsigned spin = 0;
		for (unsigned k = 0; k < (unsigned)(i % 16) * 2500000u; k++)
			spin = spin + 1;
		kill(pid, signals[i % std::size(signals)]);
		waitpid(pid, nullptr, 0);
		std::string now = readFile(s.dir.file("res.txt"));
		EXPECT_TRUE(now == old || now == "Wrong answer: " + WaWhy) << "run " << i << ": " << shown(now);
		renewed += now == "Wrong answer: " + WaWhy;
		for (const std::string &name : namesIn(s.dir.path()))
			ASSERT_NE(name.rfind(".res.txt.", 0), 0u) << "run " << i << ": " << name << " was left behind";
		ASSERT_TRUE(s.nothingLeft()) << "run " << i;
	}
	// Some runs got as far as the file: the loop reached that moment.
	EXPECT_GT(renewed, 0);
}

}
