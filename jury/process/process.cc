#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files.h"

static volatile sig_atomic_t gotInterrupt = 0;
// Written to by the handler, so that a wait in poll wakes at once.
static int wakeFds[2] = { -1, -1 };

static void
noteInterrupt(int)
{
	gotInterrupt = 1;
	if (wakeFds[1] >= 0 && write(wakeFds[1], "", 1) < 0) {
		// Full: a wake-up is already waiting.
	}
}

void
catchInterrupts()
{
	if (wakeFds[0] < 0 && pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
		wakeFds[0] = wakeFds[1] = -1;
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

static BoxLimits
limitsOf(const RunRequest &request)
{
	BoxLimits limits;
	limits.CpuSeconds = request.CpuSeconds;
	limits.MemoryBytes = request.MemoryBytes;
	limits.FileBytes = request.FileBytes;
	limits.UnlimitedStack = request.UnlimitedStack;
	// Without a user of its own the plain box's process limit would count
	// every process of this user: none is set then.
	if (boxKind() != BoxKind::Plain || boxUser() >= 0)
		limits.Processes = request.Confine.Processes;
	return limits;
}

// In the child: the program in its box. Bubblewrap's starts the keeper;
// in the namespaces box this child makes them and its child keeps the
// box; in the plain box this child becomes the program.
[[noreturn]] static void
startBoxed(const RunRequest &request, int pipeFd, int statusFd)
{
	if (statusFd >= 0)
		fcntl(statusFd, F_SETFD, 0);
	BoxLimits limits = limitsOf(request);
	std::vector<std::string> words = boxCommand(request.Confine, limits, statusFd, request.Argv);
	if (!words.empty()) {
		std::vector<char *> argv;
		for (std::string &w : words)
			argv.push_back(w.data());
		argv.push_back(nullptr);
		execv(argv[0], argv.data());
		childFails(pipeFd, argv[0]);
	}
	std::vector<char *> argv;
	for (const std::string &a : request.Argv)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	if (boxKind() == BoxKind::Plain)
		startPlainBoxed(request.Confine, limits, pipeFd, argv.data());
	close(pipeFd);
	enterNamespaces(request.Confine, statusFd);
	keepBox(request.Confine, limits, statusFd, argv.data());
}

[[noreturn]] static void
startChild(const RunRequest &request, const std::vector<char *> &argv, int pipeFd, int statusFd)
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
	if (request.Confine.On)
		startBoxed(request, pipeFd, statusFd);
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

// Waits for the child through a descriptor of it, waking for it to end,
// for the wall-clock limit or for an interrupt, never to look.
static void
awaitChild(pid_t pid, const RunRequest &request, double start, RunEnd &end)
{
	int status = 0;
	rusage usage = {};
	int pidFd = (int)syscall(SYS_pidfd_open, pid, 0);
	bool killed = false;
	while (!killed && pidFd >= 0) {
		pollfd fds[2] = { { pidFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };
		int timeout = -1;
		if (request.WallSeconds > 0) {
			double left = request.WallSeconds - (nowSeconds() - start);
			timeout = left <= 0 ? 0 : (int)(left * 1000) + 1;
		}
		int r = poll(fds, wakeFds[0] >= 0 ? 2 : 1, timeout);
		if (r < 0 && errno != EINTR)
			break;
		if (r > 0 && (fds[0].revents & POLLIN) != 0)
			break;
		if (gotInterrupt) {
			end.Interrupted = true;
			killed = true;
		} else if (request.WallSeconds > 0 && nowSeconds() - start >= request.WallSeconds) {
			end.WallExpired = true;
			killed = true;
		}
	}
	if (killed)
		kill(-pid, SIGKILL);
	if (pidFd >= 0)
		close(pidFd);
	while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
	}
	// What the child left running in its group ends with it, and so does
	// what left the group: it came to this subreaper.
	kill(-pid, SIGKILL);
	endDescendants();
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

// The box's keeper reports how the program ended ("W" and the wait status)
// or why it could not start ("X" and the reason); nothing when the box was
// ended from outside or did not start.
static void
readBoxReport(int fd, const RunRequest &request, RunEnd &end)
{
	char report[512];
	ssize_t n = read(fd, report, sizeof report - 1);
	if (n > 1 && report[0] == 'W') {
		report[n] = '\0';
		int status = atoi(report + 1);
		end.Exited = WIFEXITED(status);
		end.ExitStatus = end.Exited ? WEXITSTATUS(status) : -1;
		end.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
		return;
	}
	if (n > 1 && report[0] == 'X') {
		// The keeper's "W" for the child that failed follows.
		end.Started = false;
		end.Error.assign(report + 1, (size_t)n - 1);
		end.Error.erase(end.Error.find('\n'));
		return;
	}
	if (end.WallExpired || end.Interrupted)
		return;
	end.Started = false;
	std::string why = firstLineOf(request.StderrPath);
	end.Error = "the box did not start" + (why.empty() ? std::string() : ": " + why);
}

// The box made afresh: empty, and the run's own user's when there is one.
static bool
prepareBox(const Confinement &box, std::string &error)
{
	if (box.Box.empty())
		return true;
	if (!box.KeepBox) {
		// An empty box is kept as it is (its mode made plain again):
		// removing and making a directory costs more than a short run.
		struct stat st;
		bool empty = lstat(box.Box.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && namesIn(box.Box).empty() &&
			     chmod(box.Box.c_str(), 0755) == 0;
		if (!empty) {
			removeTree(box.Box);
			if (!makeDirectory(box.Box)) {
				error = "cannot make " + box.Box;
				return false;
			}
		}
	}
	long uid = boxUser();
	if (uid >= 0 && chown(box.Box.c_str(), (uid_t)uid, (gid_t)uid) != 0) {
		error = "cannot give " + box.Box + " to the run's user";
		return false;
	}
	return true;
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
	int report[2], boxReport[2] = { -1, -1 };
	if (pipe2(report, O_CLOEXEC) != 0) {
		end.Error = std::string("cannot make a pipe: ") + strerror(errno);
		return end;
	}
	static bool adopting = false;
	if (!adopting) {
		adoptOrphans();
		adopting = true;
	}
	bool keeper = request.Confine.On && boxKind() != BoxKind::Plain;
	if (request.Confine.On) {
		if (!prepareBox(request.Confine, end.Error) || (keeper && pipe2(boxReport, O_CLOEXEC | O_NONBLOCK) != 0)) {
			if (end.Error.empty())
				end.Error = std::string("cannot make a pipe: ") + strerror(errno);
			close(report[0]);
			close(report[1]);
			return end;
		}
		// The write end blocks, as the keeper writes once.
		if (keeper)
			fcntl(boxReport[1], F_SETFL, 0);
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
		startChild(request, argv, report[1], boxReport[1]);
	// Set here too, so the group exists before any kill names it.
	setpgid(pid, pid);
	close(report[1]);
	if (boxReport[1] >= 0)
		close(boxReport[1]);
	char msg[512];
	ssize_t n;
	do
		n = read(report[0], msg, sizeof msg - 1);
	while (n < 0 && errno == EINTR);
	close(report[0]);
	awaitChild(pid, request, start, end);
	if (n > 0) {
		end.Error.assign(msg, (size_t)n);
		if (boxReport[0] >= 0)
			close(boxReport[0]);
		return end;
	}
	end.Started = true;
	if (boxReport[0] >= 0) {
		readBoxReport(boxReport[0], request, end);
		close(boxReport[0]);
	}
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
