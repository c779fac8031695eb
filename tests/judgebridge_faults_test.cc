// judgebridge with fake judges beside a copy of it: each way a judge, the
// jury's side or the host can fail, signals and kills at any moment, and
// nothing of a judging left behind.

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
		ChildSetup setup;
		setup.QuietStderr = false;
		setup.StdinFile = "ok.out";
		setup.Prepare = [] {
			rlimit none = { 0, 0 };
			setrlimit(RLIMIT_CORE, &none);
		};
		pid_t pid = startBridge(s, s.copy,
		    i % 2 ? std::vector<std::string>{ "package", "tripjudge", "trip.in", "trip.ans", s.feedback }
			  : std::vector<std::string>{ "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" },
		    setup);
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
	ChildSetup setup;
	setup.QuietStderr = false;
	pid_t pid = startBridge(s, s.copy, { "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }, setup);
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
	    << t.err;
	if (!noNobody.empty())
		GTEST_SKIP() << "the limit of processes was not tried: " << noNobody;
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
	ChildSetup setup;
	setup.QuietStderr = false;
	setup.Prepare = [] {
		sigset_t held;
		sigemptyset(&held);
		sigaddset(&held, SIGTERM);
		sigaddset(&held, SIGCHLD);
		sigprocmask(SIG_BLOCK, &held, nullptr);
		signal(SIGINT, SIG_IGN);
		signal(SIGUSR1, SIG_IGN);
		// Ignored, SIGCHLD would take the judge's exit status away.
		signal(SIGCHLD, SIG_IGN);
	};
	pid_t pid = startBridge(s, s.copy, { "testlib", "tripjudge", "signals", "ok.out", "trip.ans" }, setup);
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
		ChildSetup setup;
		if (onStandardInput)
			setup.Prepare = [] { dup2(open("fifo", O_RDONLY | O_NONBLOCK), 0); };
		pid_t pid = startBridge(s, Bridge,
		    onStandardInput ? std::vector<std::string>{ "package", "plainjudge", "x", "plain.ans", s.feedback }
				    : std::vector<std::string>{ "--text", "utf8", "testlib", "plainjudge", "x", "fifo", "plain.ans" },
		    setup);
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
		std::vector<std::string> args;
		for (const std::string &a : row.args)
			args.push_back(a == "FB" ? s.feedback : a);
		ChildSetup setup;
		setup.QuietStderr = false;
		setup.StdinFile = "wa.out";
		setup.Prepare = [&row] {
			for (int fd : row.closed)
				close(fd);
		};
		pid_t pid = startBridge(s, Bridge, args, setup);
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

// Edges where the bridge must keep the judge's own verdict and say it as
// the judge would meet the file: a directory as the output with and without
// the conversion, an output in a fifo that its writer fills once and
// leaves (diff reads it once; no line can be read again, and nothing
// waits), and plainjudge without PATH, which finds diff along the system's
// default path as plainjudge alone does.
TEST(JudgeBridgeFaults, EdgesKeepTheJudgesVerdict)
{
	Judging s;
	mkdir(s.dir.file("D").c_str(), 0755);
	s.dir.write("u.in", "1\nA 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n");
	s.dir.write("u.ans", "220\n");
	const std::string directoryLine = "wrong output format Wrong output format: the output file could not be opened: Is a directory\n";
	RunResult plain = s.bridge({ "testlib", "tripjudge", "trip.in", "D", "trip.ans" });
	EXPECT_EQ(plain.exitStatus, 2);
	EXPECT_EQ(plain.err, directoryLine);
	RunResult text = s.bridge({ "--text", "utf8", "testlib", "tripjudge", "u.in", "D", "u.ans" });
	EXPECT_EQ(text.exitStatus, plain.exitStatus);
	EXPECT_EQ(text.err, plain.err);

	std::string fifo = s.dir.file("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
	pid_t writer = fork();
	if (writer == 0) {
		int fd = open(fifo.c_str(), O_WRONLY);
		_exit(fd >= 0 && write(fd, "1 2 4\n", 6) == 6 ? 0 : 1);
	}
	RunResult f = s.bridge({ "testlib", "plainjudge", "x", "fifo", "plain.ans" });
	int status = 0;
	waitpid(writer, &status, 0);
	EXPECT_EQ(f.exitStatus, 1) << f.err;
	EXPECT_EQ(f.err, "wrong answer Wrong answer: no line compared: the output is no regular file that can be read\n");

	RunOptions o;
	o.cwd = s.dir.path();
	o.env = { { "TMPDIR", s.tmp }, { "PATH", std::nullopt } };
	RunResult p = runProgram({ Bridge, "testlib", "plainjudge", "x", "plain-wa.out", "plain.ans" }, o);
	EXPECT_EQ(p.exitStatus, 1) << p.err;
	EXPECT_EQ(p.err, "wrong answer Wrong answer: " + PlainWhy + "\n");
	RunResult pOk = runProgram({ Bridge, "testlib", "plainjudge", "x", "plain-ok.out", "plain.ans" }, o);
	EXPECT_EQ(pOk.exitStatus, 0) << pOk.err;
	EXPECT_TRUE(s.nothingLeft());
}

// A judging killed outright leaves its private directory, with nothing
// left to remove it: its keeper and judge killed by SIGKILL (the bridge
// lives on and reports a judge failure), or the bridge, keeper and judge
// killed at once as a cgroup's kill ends them. The next judging in the same
// place removes what it left, under TMPDIR and in the feedback directory,
// while the directory of a judging that still runs is left alone.
TEST(JudgeBridgeFaults, KilledJudgingIsRemovedByTheNext)
{
	FakeJudging s;
	s.judge("tripjudge", "touch left-behind\nexec \"$(dirname \"$0\")/sleeper\" 1000\n");
	for (bool wholeGroup : { false, true }) {
		for (const char *protocol : { "testlib", "package" }) {
			std::string what = std::string(protocol) + (wholeGroup ? ", all at once" : ", keeper and judge");
			bool package = std::string(protocol) == "package";
			std::vector<std::string> args = package ? std::vector<std::string>{ "package", "tripjudge", "trip.in", "trip.ans", s.feedback }
								: std::vector<std::string>{ "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" };
			pid_t pid = startBridge(s, s.copy, args);
			for (int k = 0; k < 5000 && s.leftRunningNow().empty(); k++)
				usleep(1000);
			std::vector<pid_t> keepers = childrenOf(pid);
			ASSERT_EQ(keepers.size(), 1u) << what;
			std::vector<pid_t> victims = { keepers[0] };
			for (pid_t judge : childrenOf(keepers[0]))
				victims.push_back(judge);
			if (wholeGroup)
				victims.push_back(pid);
			// Stopped first, so that none of them sees another die.
			for (pid_t v : victims)
				kill(v, SIGSTOP);
			for (pid_t v : victims)
				kill(v, SIGKILL);
			int status;
			waitpid(pid, &status, 0);
			EXPECT_EQ(s.leftRunning(), std::vector<pid_t>{}) << what;
			const std::string &place = package ? s.feedback : s.tmp;
			EXPECT_FALSE(namesIn(place).empty()) << what << ": nothing was left to remove";

			// A judging that runs meanwhile keeps its directory.
			pid_t live = startBridge(s, s.copy, args);
			for (int k = 0; k < 5000 && s.leftRunningNow().empty(); k++)
				usleep(1000);
			s.judge("tripjudge", "printf '0\\r\\nOK\\r\\n' > res.out\n");
			RunResult r = package ? s.run(args, "ok.out") : s.run(args);
			EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 42) << what << ": " << r.err;
			size_t liveEntries = 0;
			for (const std::string &name : namesIn(place))
				liveEntries += name.rfind("judgebridge.", 0) == 0;
			EXPECT_EQ(liveEntries, 2u) << what << ": the live judging's directory and lock file";
			kill(live, SIGTERM);
			waitpid(live, &status, 0);
			EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << what << " " << status;
			EXPECT_TRUE(s.nothingLeft()) << what;
			s.judge("tripjudge", "touch left-behind\nexec \"$(dirname \"$0\")/sleeper\" 1000\n");
		}
	}
}


// The converter that feeds the judge the contestant's output under
// --text utf8 ends by a signal that is not the keeper's (a crash, a CPU
// limit, the machine's OOM killer) while the judge still reads: the judge
// met the end of a cut output, so whatever it decided is no verdict. The
// stand-in judge ends the converter itself, reads the rest, and accepts.
TEST(JudgeBridgeFaults, ConverterEndedBySignalIsAJudgeFailure)
{
	for (const char *sig : { "TERM", "KILL", "XCPU" }) {
		FakeJudging s;
		s.dir.write("big.out", "220\r\n" + std::string(8 << 20, 'x') + "\r\n");
		s.judge("tripjudge", std::string("for p in $(cat /proc/$PPID/task/$PPID/children); do [ \"$p\" = $$ ] || kill -") + sig +
			" \"$p\"; done\n"
			"for a in \"$@\"; do case $a in /proc/self/fd/*) cat \"$a\" | wc -c > \"$(dirname \"$0\")/../read\";; esac; done\n"
			"printf '0\\r\\nOK\\r\\n' > res.out\n");
		RunResult r = s.run({ "--text", "utf8", "testlib", "tripjudge", "trip.in", "big.out", "trip.ans" });
		std::string read = readFile(s.dir.file("read"));
		ASSERT_FALSE(read.empty()) << sig << ": the judge was not given a streamed output: " << r.err;
		EXPECT_LT(std::stoll(read), 8 << 20) << sig << ": the converter had ended before it was stopped";
		EXPECT_EQ(r.exitStatus, 3) << sig << ": " << r.err;
		EXPECT_EQ(r.err.rfind("FAIL ", 0), 0u) << sig << ": " << r.err;
		EXPECT_TRUE(s.nothingLeft()) << sig;
	}
}

}
