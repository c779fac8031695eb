// The fixtures of judgebridge's end-to-end tests, shared by a file per
// suite: a judging directory with the trip example's and plainjudge's files
// and a TMPDIR of its own, a copy of the bridge beside fake judges, and the
// runs and process checks the suites have in common.
#ifndef TESTS_JUDGEBRIDGE_JUDGING_H
#define TESTS_JUDGEBRIDGE_JUDGING_H

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/harness.h"
#include "trip_cases.h"

namespace bridgetest {

using namespace trip;

inline const std::string Bridge = JUDGEBRIDGE_PATH;

// The jury's reasons for the rejected fixtures below, as the bridge adds
// them to the verdict (RejectionReasons checks that they are tripexplain's
// "Why:" line and plainjudge's first differing line).
inline const std::string WaWhy = "the replayed cost is 2740, the claimed cost 220; the day went back at leg 2 (line 3, day 4), before leg 1's day 5: the stay in A, 4 - 5 - 1 = -2 days, is counted modulo 256 as 254 days and costs 2540";
inline const std::string WofWhy = "the output file holds nothing to read";
inline const std::string WfWhy = "line 2 (leg 1) names no city of the test: \"B\"";
inline const std::string PlainWhy = "line 1: expected \"1 2 3\", got \"1 2 4\"";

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
	bool nothingLeft() const { return namesIn(tmp).empty() && (namesIn(feedback).empty() || namesIn(feedback) == std::vector<std::string>{ "judgemessage.txt" }); }
};

inline const std::string HomeUtf8 = "\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xbe\xd0\xbd\xd0\xb8\xd0\xba\xd0\xbe\xd0\xbb\xd0\xb0\xd0\xb5\xd0\xb2\xd1\x81\xd0\xba";

// A run with limits, as a sandbox sets them.
inline RunResult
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
		for (const std::string &entry : namesIn("/proc")) {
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

// Reaps whatever comes to this process, a subreaper while the test runs,
// until nothing is left, and gives the names of all it reaped (their
// /proc/PID/comm). A bridge killed outright leaves its keeper, which ends
// everything below it before it ends itself: any other name is an orphan.
inline std::vector<std::string>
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

// What a child started by startBridge does before it runs the bridge.
struct ChildSetup {
	bool QuietStderr = true;		// standard error to /dev/null
	const char *StdinFile = nullptr;	// standard input from this file
	std::function<void()> Prepare;		// anything more: limits, signals, closed streams
};

// Starts PROGRAM (the bridge or a copy of it) with ARGS in a child, in the
// judging's directory with its TMPDIR, set up as SETUP says.
inline pid_t
startBridge(const Judging &s, const std::string &program, std::vector<std::string> args, const ChildSetup &setup = {})
{
	args.insert(args.begin(), program);
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(s.dir.path().c_str()) != 0)
			_exit(100);
		setenv("TMPDIR", s.tmp.c_str(), 1);
		if (setup.QuietStderr)
			dup2(open("/dev/null", O_WRONLY), 2);
		if (setup.StdinFile != nullptr) {
			int in = open(setup.StdinFile, O_RDONLY);
			if (in < 0)
				_exit(102);
			dup2(in, 0);
			close(in);
		}
		if (setup.Prepare)
			setup.Prepare();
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
inline bool
diffRunsIn(const std::string &dir)
{
	for (const std::string &entry : namesIn("/proc")) {
		if (entry.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::string cmd = readFile("/proc/" + entry + "/cmdline");
		if (cmd.rfind("diff", 0) == 0 && cmd.find(dir) != std::string::npos)
			return true;
	}
	return false;
}

// The children the kernel lists for a process.
inline std::vector<pid_t>
childrenOf(pid_t pid)
{
	std::vector<pid_t> kids;
	std::string text = readFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
	size_t at = 0;
	while ((at = text.find_first_of("0123456789", at)) != std::string::npos) {
		size_t end = text.find(' ', at);
		kids.push_back(std::stoi(text.substr(at, end - at)));
		at = end == std::string::npos ? text.size() : end;
	}
	return kids;
}

}

#endif
