#include "judgerun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostio.h"
#include "keeper.h"
#include "privatedir.h"
#include "signals.h"

extern char **environ;

static volatile pid_t judgePid;

static std::string
reason(const std::string &what, int err)
{
	return what + ": " + strerror(err);
}

bool
judgeEnvironment(std::vector<std::string> &env, std::string &error)
{
	for (char **e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		if (entry.rfind("PATH=", 0) != 0 || entry.size() == 5) {
			env.push_back(entry);
			continue;
		}
		std::string path = "PATH=";
		size_t start = 5;
		for (;;) {
			size_t end = entry.find(':', start);
			std::string dir = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
			std::string absolute;
			if (!absolutePath(dir.empty() ? "." : dir, absolute, error))
				return false;
			path += absolute;
			if (end == std::string::npos)
				break;
			path += ':';
			start = end + 1;
		}
		env.push_back(path);
	}
	return true;
}

// Reads a file the judge left, up to 64 KiB: a regular file only, never
// through a symbolic link, and without waiting on a fifo.
static bool
slurp(const std::string &path, std::string &into)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
	if (fd < 0)
		return false;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return false;
	}
	char buf[4096];
	bool ok = true;
	while (into.size() < 65536) {
		ssize_t n = read(fd, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			ok = false;
		if (n <= 0)
			break;
		into.append(buf, (size_t)n);
	}
	close(fd);
	return ok;
}

// What the child of vfork found wrong before its exec: it shares the
// parent's memory until then.
static volatile int spawnStep;
static volatile int spawnErrno;

static const char *const spawnSteps[] = { "", "cannot put the judge in a process group of its own",
	"cannot tie the judge to the bridge's life", "cannot enter the private directory", "cannot give the judge its standard streams",
	"cannot start the judge" };

[[noreturn]] static void
childFails(int step)
{
	spawnErrno = errno;
	spawnStep = step;
	_exit(127);
}

// The child between vfork and exec: only system calls on values prepared
// by the parent. It starts with the ending signals held (the parent held
// them), sets their handlers back to the default, and runs the judge with
// an empty signal mask.
[[noreturn]] static void
becomeJudge(const char *program, char *const argv[], char *const envp[], pid_t parent, int in, int out, int err, const Feed (&feeds)[2])
{
	defaultEndingSignals();
	if (setpgid(0, 0) != 0)
		childFails(1);
	if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
		childFails(2);
	// The bridge may have died before the tie was made.
	if (getppid() != parent)
		_exit(127);
	if (chdir(privateDirectory()) != 0)
		childFails(3);
	if ((in != 0 && dup2(in, 0) != 0) || dup2(out, 1) != 1 || dup2(err, 2) != 2)
		childFails(4);
	// After the standard streams, whose sources may stand where the feeds
	// go; each feed stands above them all (runWith moved it there).
	for (const Feed &f : feeds)
		if (f.Fd >= 0 && dup2(f.Fd, f.As) != f.As)
			childFails(4);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	execve(program, argv, envp);
	childFails(5);
}

// Apart from the caller's frame, so that nothing the caller keeps in a
// register lives across vfork: the parent uses only the id it returns.
static pid_t
spawnJudge(const char *program, char *const argv[], char *const envp[], int in, int out, int err, const Feed (&feeds)[2])
{
	pid_t parent = getpid();
	pid_t pid = vfork();
	if (pid == 0)
		becomeJudge(program, argv, envp, parent, in, out, err, feeds);
	return pid;
}

static int
openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
	return (int)syscall(SYS_pidfd_open, pid, 0);
#else
	(void)pid;
	errno = ENOSYS;
	return -1;
#endif
}

static void
keepFrom(int fd, std::string &into, bool &open)
{
	char buf[4096];
	ssize_t n = read(fd, buf, sizeof buf);
	if (n < 0 && (errno == EINTR || errno == EAGAIN))
		return;
	if (n <= 0) {
		open = false;
		return;
	}
	if (into.size() < 65536)
		into.append(buf, (size_t)n);
}

// Reads the judge's two streams to their end. With a pidfd the judge's
// end is seen even while something it left behind holds a stream: then
// its process group is ended, which closes them.
static void
collect(pid_t pid, int screen, int notes, JudgeRun &run)
{
	int pidfd = openPidfd(pid);
	bool screenOpen = true, notesOpen = true, groupEnded = false;
	while (screenOpen || notesOpen) {
		pollfd fds[3] = { { screen, POLLIN, 0 }, { notes, POLLIN, 0 }, { pidfd, POLLIN, 0 } };
		if (!screenOpen)
			fds[0].fd = -1;
		if (!notesOpen)
			fds[1].fd = -1;
		if (groupEnded)
			fds[2].fd = -1;
		if (poll(fds, 3, -1) < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		if (fds[0].revents != 0)
			keepFrom(screen, run.Screen, screenOpen);
		if (fds[1].revents != 0)
			keepFrom(notes, run.Notes, notesOpen);
		if (fds[2].revents != 0 && !groupEnded) {
			kill(-pid, SIGKILL);
			groupEnded = true;
		}
	}
	if (pidfd >= 0)
		close(pidfd);
}

static std::vector<char *>
pointers(const std::vector<std::string> &strings)
{
	std::vector<char *> p;
	for (const std::string &s : strings)
		p.push_back(const_cast<char *>(s.c_str()));
	p.push_back(nullptr);
	return p;
}

// Waited for without being reaped, so that its id cannot go to another
// process before whatever is left of its group is ended; then reaped, and
// with it whatever it left that came to the keeper.
static void
waitForJudge(pid_t pid, const Feed (&feeds)[2], JudgeRun &run)
{
	siginfo_t info;
	memset(&info, 0, sizeof info);
	while (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT) != 0) {
		if (errno != EINTR) {
			run.Error = reason("lost the judge", errno);
			break;
		}
	}
	SignalsHeld held;
	kill(-pid, SIGKILL);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	judgePid = 0;
	// The feeder's status was set before it closed the pipe, so before the
	// judge could read the pipe's end: ending it now changes no status.
	for (const Feed &f : feeds) {
		if (f.Feeder <= 0)
			continue;
		// One that had ended by a signal before the keeper ends it here (a
		// crash, a CPU limit, the OOM killer, a stray kill) closed the pipe
		// early: the judge met the end of a cut file, so whatever it
		// decided is no verdict.
		int fed = 0;
		pid_t ended;
		while ((ended = waitpid(f.Feeder, &fed, WNOHANG)) < 0 && errno == EINTR) {
		}
		bool cut = ended == f.Feeder && WIFSIGNALED(fed);
		if (ended == 0) {
			kill(f.Feeder, SIGKILL);
			while (waitpid(f.Feeder, &fed, 0) < 0 && errno == EINTR) {
			}
			cut = WIFSIGNALED(fed) && WTERMSIG(fed) != SIGKILL;
		}
		if (run.Error.empty() && WIFEXITED(fed) && WEXITSTATUS(fed) == 2)
			run.Error = "cannot read a file the judge reads while converting it";
		else if (run.Error.empty() && cut)
			run.Error = "the conversion of a file the judge reads ended by a signal";
	}
	endChildren();
	if (!run.Error.empty())
		return;
	if (WIFEXITED(status))
		run.ExitStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		run.Signal = WTERMSIG(status);
}

static JudgeRun
runWith(const std::string &program, const std::vector<std::string> &words, const std::vector<std::string> &environment, bool stdinToJudge,
    const Feed (&feeds)[2])
{
	JudgeRun run;
	std::vector<char *> argv = pointers(words);
	std::vector<char *> envp = pointers(environment);

	int in = 0;
	if (!stdinToJudge) {
		in = open("/dev/null", O_RDONLY | O_CLOEXEC);
		if (in < 0) {
			run.Error = reason("cannot open /dev/null for the judge's standard input", errno);
			return run;
		}
	}
	// Standard output holds the judge's run-time error message and
	// plainjudge's missing-output message; standard error what diff says
	// of its trouble, for the jury.
	int screen[2], notes[2];
	if (pipe2(screen, O_CLOEXEC) != 0) {
		run.Error = reason("cannot make a pipe", errno);
		if (in != 0)
			close(in);
		return run;
	}
	if (pipe2(notes, O_CLOEXEC) != 0) {
		run.Error = reason("cannot make a pipe", errno);
		close(screen[0]);
		close(screen[1]);
		if (in != 0)
			close(in);
		return run;
	}

	pid_t pid;
	{
		// Held from before the judge exists until its id is recorded, so
		// that the handler always knows whom to end.
		SignalsHeld held;
		spawnStep = 0;
		pid = spawnJudge(program.c_str(), argv.data(), envp.data(), in, screen[1], notes[1], feeds);
		int err = errno;
		if (pid > 0 && spawnStep == 0)
			judgePid = pid;
		if (pid < 0)
			run.Error = reason("cannot start " + program, err);
	}
	close(screen[1]);
	close(notes[1]);
	if (in != 0)
		close(in);
	if (pid > 0 && spawnStep != 0) {
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
		}
		run.Error = reason(std::string(spawnSteps[spawnStep]) + " (" + program + ")", spawnErrno);
		pid = -1;
	}
	if (pid < 0) {
		close(screen[0]);
		close(notes[0]);
		return run;
	}
	collect(pid, screen[0], notes[0], run);
	close(screen[0]);
	close(notes[0]);
	waitForJudge(pid, feeds, run);
	if (!run.Error.empty())
		return run;
	// Only now, with the judge gone, is res.out looked at.
	run.HasVerdictFile = slurp(inPrivateDirectory("res.out"), run.VerdictFile);
	return run;
}

JudgeRun
runJudge(const std::string &program, const std::vector<std::string> &words, const std::vector<std::string> &environment, bool stdinToJudge,
    int judgeKeeps, const Feed (&given)[2])
{
	// Each feed above every descriptor it is to take the place of.
	Feed feeds[2] = { given[0], given[1] };
	for (Feed &f : feeds) {
		if (f.Fd >= 0 && f.Fd <= 4) {
			int high = fcntl(f.Fd, F_DUPFD_CLOEXEC, 5);
			close(f.Fd);
			f.Fd = high;
		}
	}
	JudgeRun run;
	if ((feeds[0].Fd < 0 && given[0].Fd >= 0) || (feeds[1].Fd < 0 && given[1].Fd >= 0))
		run.Error = reason("cannot give the judge its converted files", errno);
	else
		run = runWith(program, words, environment, stdinToJudge, feeds);
	if (judgeKeeps >= 0)
		close(judgeKeeps);
	for (const Feed &f : feeds)
		if (f.Fd >= 0)
			close(f.Fd);
	return run;
}

void
endJudgeNow()
{
	pid_t pid = judgePid;
	if (pid > 0) {
		kill(-pid, SIGKILL);
		kill(pid, SIGKILL);
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
		}
	}
}
