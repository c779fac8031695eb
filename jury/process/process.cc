#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t gotInterrupt = 0;

static void
noteInterrupt(int)
{
	gotInterrupt = 1;
}

void
catchInterrupts()
{
	struct sigaction sa = {};
	sa.sa_handler = noteInterrupt;
	sigemptyset(&sa.sa_mask);
	for (int s : { SIGINT, SIGTERM, SIGHUP })
		sigaction(s, &sa, nullptr);
}

bool
interrupted()
{
	return gotInterrupt != 0;
}

static double
nowSeconds()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// In the child: binds one standard stream to a file, or says why not
// through the error pipe.
static bool
bindStream(int fd, const std::string &path, int flags)
{
	int f = open(path.c_str(), flags | O_CLOEXEC, 0644);
	if (f < 0)
		return false;
	if (dup2(f, fd) < 0)
		return false;
	close(f);
	return true;
}

static void
setLimit(int resource, rlim_t value)
{
	rlimit r;
	if (getrlimit(resource, &r) != 0)
		return;
	// Never above the hard limit: an unprivileged process cannot raise it.
	r.rlim_cur = (r.rlim_max == RLIM_INFINITY || value < r.rlim_max) ? value : r.rlim_max;
	setrlimit(resource, &r);
}

[[noreturn]] static void
childFails(int pipeFd, const char *what)
{
	int e = errno;
	char msg[512];
	int n = snprintf(msg, sizeof msg, "%s: %s", what, strerror(e));
	if (n > 0 && write(pipeFd, msg, (size_t)n < sizeof msg ? (size_t)n : sizeof msg - 1) < 0) {
		// Nothing more to tell: the parent sees an empty report and the exit.
	}
	_exit(127);
}

[[noreturn]] static void
startChild(const RunRequest &request, const std::vector<char *> &argv, int pipeFd)
{
	setpgid(0, 0);
	// The child gets the signals as a program normally starts with them,
	// whatever this process catches or ignores.
	for (int s : { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGXCPU })
		signal(s, SIG_DFL);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	if (!bindStream(0, request.StdinPath, O_RDONLY))
		childFails(pipeFd, request.StdinPath.c_str());
	if (!bindStream(1, request.StdoutPath, O_WRONLY | O_CREAT | O_TRUNC))
		childFails(pipeFd, request.StdoutPath.c_str());
	if (!bindStream(2, request.StderrPath, O_WRONLY | O_CREAT | O_TRUNC))
		childFails(pipeFd, request.StderrPath.c_str());
	if (!request.Cwd.empty() && chdir(request.Cwd.c_str()) != 0)
		childFails(pipeFd, request.Cwd.c_str());
	if (request.CpuSeconds != 0)
		setLimit(RLIMIT_CPU, request.CpuSeconds);
	if (request.MemoryBytes != 0)
		setLimit(RLIMIT_AS, request.MemoryBytes);
	if (request.FileBytes != 0)
		setLimit(RLIMIT_FSIZE, request.FileBytes);
	if (request.UnlimitedStack)
		setLimit(RLIMIT_STACK, RLIM_INFINITY);
	execvp(argv[0], argv.data());
	childFails(pipeFd, argv[0]);
}

// Waits for the child, polling so that the wall-clock limit and an
// interrupt are seen; the pause grows from 0.1 ms to 10 ms, so a short run
// costs little and a long one wakes this process rarely.
static void
awaitChild(pid_t pid, const RunRequest &request, double start, RunEnd &end)
{
	int status = 0;
	rusage usage = {};
	long pauseNs = 100000;
	bool killed = false;
	for (;;) {
		pid_t r = wait4(pid, &status, killed ? 0 : WNOHANG, &usage);
		if (r == pid)
			break;
		if (r < 0 && errno != EINTR)
			break;
		if (killed)
			continue;
		double elapsed = nowSeconds() - start;
		if (request.WallSeconds > 0 && elapsed >= request.WallSeconds) {
			end.WallExpired = true;
			killed = true;
		} else if (gotInterrupt) {
			end.Interrupted = true;
			killed = true;
		}
		if (killed) {
			kill(-pid, SIGKILL);
			continue;
		}
		timespec pause = { 0, pauseNs };
		nanosleep(&pause, nullptr);
		if (pauseNs < 10000000)
			pauseNs *= 2;
	}
	// What the child left running in its group ends with it.
	kill(-pid, SIGKILL);
	end.WallSeconds = nowSeconds() - start;
	end.CpuSeconds = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
			 (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6;
	if (WIFEXITED(status)) {
		end.Exited = true;
		end.ExitStatus = WEXITSTATUS(status);
	} else if (WIFSIGNALED(status)) {
		end.Signal = WTERMSIG(status);
	}
}

RunEnd
runCommand(const RunRequest &request)
{
	RunEnd end;
	if (request.Argv.empty()) {
		end.Error = "no command";
		return end;
	}
	std::vector<char *> argv;
	for (const std::string &a : request.Argv)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	// The child reports a failure before exec through this pipe; exec
	// closes it, so an empty read means the program started.
	int report[2];
	if (pipe2(report, O_CLOEXEC) != 0) {
		end.Error = std::string("cannot make a pipe: ") + strerror(errno);
		return end;
	}
	double start = nowSeconds();
	pid_t pid = fork();
	if (pid < 0) {
		end.Error = std::string("cannot start a process: ") + strerror(errno);
		close(report[0]);
		close(report[1]);
		return end;
	}
	if (pid == 0)
		startChild(request, argv, report[1]);
	// Set here too, so the group exists before any kill names it.
	setpgid(pid, pid);
	close(report[1]);
	char msg[512];
	ssize_t n;
	do
		n = read(report[0], msg, sizeof msg - 1);
	while (n < 0 && errno == EINTR);
	close(report[0]);
	awaitChild(pid, request, start, end);
	if (n > 0) {
		end.Error.assign(msg, (size_t)n);
		return end;
	}
	end.Started = true;
	return end;
}

std::string
describeEnd(const RunEnd &end, double wallSeconds)
{
	char text[128];
	if (!end.Started)
		return end.Error;
	if (end.Interrupted)
		return "interrupted";
	if (end.WallExpired) {
		snprintf(text, sizeof text, "no end within %g s", wallSeconds);
		return text;
	}
	if (end.Exited) {
		snprintf(text, sizeof text, "exit status %d", end.ExitStatus);
		return text;
	}
	snprintf(text, sizeof text, "signal %d (%s)", end.Signal, strsignal(end.Signal));
	return text;
}
