#include "jail.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostio.h"
#include "utf8text.h"

static char jailPath[4096];
static volatile sig_atomic_t jailMade;
static volatile pid_t judgePid;

// The signals whose default is to end the process: each is caught, so that
// neither the judge nor the directory outlives the bridge.
static const int endingSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE };

static sigset_t
endingSet()
{
	sigset_t set;
	sigemptyset(&set);
	for (int sig : endingSignals)
		sigaddset(&set, sig);
	return set;
}

SignalsHeld::SignalsHeld()
{
	sigset_t set = endingSet();
	sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalsHeld::~SignalsHeld()
{
	sigprocmask(SIG_SETMASK, &old_, nullptr);
}

static std::string
inJail(const char *name)
{
	return std::string(jailPath) + "/" + name;
}

static std::string
reason(const std::string &what, int err)
{
	return what + ": " + strerror(err);
}

bool
makeJailIn(const std::string &parent, std::string &error)
{
	if (parent.empty()) {
		error = "the directory for the private directory is an empty path";
		return false;
	}
	int n = snprintf(jailPath, sizeof jailPath, "%s/judgebridge.XXXXXX", parent.c_str());
	if (n < 0 || (size_t)n >= sizeof jailPath) {
		error = "cannot make a private directory in " + parent + ": the path is too long";
		return false;
	}
	SignalsHeld held;
	bool made = mkdtemp(jailPath) != nullptr;
	int err = errno;
	jailMade = made;
	if (!made)
		error = reason("cannot make a private directory in " + parent, err);
	return made;
}

bool
makeJail(std::string &error)
{
	const char *tmp = getenv("TMPDIR");
	std::string first;
	for (const char *dir : { tmp, "/tmp", "." }) {
		if (dir == nullptr || *dir == '\0')
			continue;
		std::string why;
		if (makeJailIn(dir, why))
			return true;
		if (first.empty())
			first = why;
	}
	error = first;
	return false;
}

// Puts name in the directory as a link to target, the absolute form of
// path, which names the file in a reason.
static bool
linkIntoJail(const std::string &target, const char *path, const char *name, std::string &error)
{
	if (symlink(target.c_str(), inJail(name).c_str()) != 0) {
		error = reason(std::string("cannot link ") + path, errno);
		return false;
	}
	return true;
}

bool
wordForJudge(const char *path, const char *name, size_t longest, std::string &word, std::string &error)
{
	if (!absolutePath(path, word, error))
		return false;
	bool plain = word.size() <= longest;
	for (unsigned char c : word)
		plain = plain && c > ' ';
	if (plain)
		return true;
	bool linked = linkIntoJail(word, path, name, error);
	word = name;
	return linked;
}

// Standard input is reached by name through /proc/self/fd/0, which in the
// judge (and in the diff it runs) is the same file: its own standard input
// is the bridge's. Only a regular file read from its start qualifies, and
// only when the bridge itself can open it that way, so the judge can too.
const char *
standardInputByName()
{
	static const char self[] = "/proc/self/fd/0";
	struct stat in, again;
	if (fstat(0, &in) != 0 || !S_ISREG(in.st_mode) || lseek(0, 0, SEEK_CUR) != 0)
		return nullptr;
	int fd = open(self, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return nullptr;
	bool same = fstat(fd, &again) == 0 && again.st_dev == in.st_dev && again.st_ino == in.st_ino;
	close(fd);
	return same ? self : nullptr;
}

static uint8_t copyIn[1 << 16];
static uint8_t copyOut[Utf8ToJudgeText::roomFor(sizeof copyIn)];

// Block by block; the conversion keeps what a block boundary splits.
static bool
copyBlocks(int from, int to, bool utf8, int &readErr, int &writeErr)
{
	Utf8ToJudgeText text;
	for (;;) {
		ssize_t n = read(from, copyIn, sizeof copyIn);
		if (n < 0 && errno == EINTR)
			continue;
		// A stream opened without blocking (a fifo, so that its open
		// never waits, or a pipe its writer made so) is waited on: its
		// writer may still be writing, and what comes is the output.
		if (n < 0 && errno == EAGAIN) {
			pollfd wait = { from, POLLIN, 0 };
			if (poll(&wait, 1, -1) >= 0 || errno == EINTR)
				continue;
		}
		if (n < 0) {
			readErr = errno;
			return false;
		}
		if (n == 0)
			break;
		const uint8_t *p = copyIn;
		size_t len = (size_t)n;
		if (utf8) {
			len = text.feed(copyIn, len, copyOut);
			p = copyOut;
		}
		if (!writeAll(to, p, len)) {
			writeErr = errno;
			return false;
		}
	}
	if (utf8) {
		size_t len = text.finish(copyOut);
		if (!writeAll(to, copyOut, len)) {
			writeErr = errno;
			return false;
		}
	}
	return true;
}

bool
copyIntoJail(int fd, const char *name, bool utf8, const char *what, std::string &error, bool *sourceFailed)
{
	std::string path = inJail(name);
	int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (out < 0) {
		error = reason(std::string("cannot hold ") + what, errno);
		return false;
	}
	int readErr = 0, writeErr = 0;
	bool ok = copyBlocks(fd, out, utf8, readErr, writeErr);
	if (close(out) != 0 && ok) {
		ok = false;
		writeErr = errno;
	}
	if (!ok) {
		if (sourceFailed != nullptr)
			*sourceFailed = readErr != 0;
		error = readErr != 0 ? reason(std::string("cannot read ") + what, readErr) : reason(std::string("cannot hold ") + what, writeErr);
		unlink(path.c_str());
	}
	return ok;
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
becomeJudge(const char *program, char *const argv[], char *const envp[], pid_t parent, int in, int out, int err)
{
	for (int sig : endingSignals)
		signal(sig, SIG_DFL);
	if (setpgid(0, 0) != 0)
		childFails(1);
	if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
		childFails(2);
	// The bridge may have died before the tie was made.
	if (getppid() != parent)
		_exit(127);
	if (chdir(jailPath) != 0)
		childFails(3);
	if ((in != 0 && dup2(in, 0) != 0) || dup2(out, 1) != 1 || dup2(err, 2) != 2)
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
spawnJudge(const char *program, char *const argv[], char *const envp[], int in, int out, int err)
{
	pid_t parent = getpid();
	pid_t pid = vfork();
	if (pid == 0)
		becomeJudge(program, argv, envp, parent, in, out, err);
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
			keepFrom(screen, run.screen, screenOpen);
		if (fds[1].revents != 0)
			keepFrom(notes, run.notes, notesOpen);
		if (fds[2].revents != 0 && !groupEnded) {
			kill(-pid, SIGKILL);
			groupEnded = true;
		}
	}
	if (pidfd >= 0)
		close(pidfd);
}

JudgeRun
runInJail(const std::string &program, const std::vector<std::string> &words, const std::vector<std::string> &environment, bool stdinToJudge)
{
	JudgeRun run;
	auto pointers = [](const std::vector<std::string> &strings) {
		std::vector<char *> p;
		for (const std::string &s : strings)
			p.push_back(const_cast<char *>(s.c_str()));
		p.push_back(nullptr);
		return p;
	};
	std::vector<char *> argv = pointers(words);
	std::vector<char *> envp = pointers(environment);

	int in = 0;
	if (!stdinToJudge) {
		in = open("/dev/null", O_RDONLY | O_CLOEXEC);
		if (in < 0) {
			run.error = reason("cannot open /dev/null for the judge's standard input", errno);
			return run;
		}
	}
	// Standard output holds the judge's run-time error message and
	// plainjudge's missing-output message; standard error what diff says
	// of its trouble, for the jury.
	int screen[2], notes[2];
	if (pipe2(screen, O_CLOEXEC) != 0) {
		run.error = reason("cannot make a pipe", errno);
		if (in != 0)
			close(in);
		return run;
	}
	if (pipe2(notes, O_CLOEXEC) != 0) {
		run.error = reason("cannot make a pipe", errno);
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
		pid = spawnJudge(program.c_str(), argv.data(), envp.data(), in, screen[1], notes[1]);
		int err = errno;
		if (pid > 0 && spawnStep == 0)
			judgePid = pid;
		if (pid < 0)
			run.error = reason("cannot start " + program, err);
	}
	close(screen[1]);
	close(notes[1]);
	if (in != 0)
		close(in);
	if (pid > 0 && spawnStep != 0) {
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
		}
		run.error = reason(std::string(spawnSteps[spawnStep]) + " (" + program + ")", spawnErrno);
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

	// Waited for without being reaped, so that its id cannot go to another
	// process before whatever is left of its group is ended.
	siginfo_t info;
	memset(&info, 0, sizeof info);
	while (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT) != 0) {
		if (errno != EINTR) {
			run.error = reason("lost the judge", errno);
			break;
		}
	}
	{
		SignalsHeld held;
		kill(-pid, SIGKILL);
		int status = 0;
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
		judgePid = 0;
		if (!run.error.empty())
			return run;
		if (WIFEXITED(status))
			run.exitStatus = WEXITSTATUS(status);
		else if (WIFSIGNALED(status))
			run.signal = WTERMSIG(status);
	}
	// Only now, with the judge gone, is res.out looked at.
	run.hasVerdictFile = slurp(inJail("res.out"), run.verdictFile);
	return run;
}

// Async-signal-safe: system calls on names in fixed buffers, no heap. Each
// directory is read again until nothing in it is left, since removing
// entries while reading them may skip some.
static void
removeTree(int parent, const char *name, int depth)
{
	int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	// A directory the judge closed to itself is opened again: it is the
	// bridge's to remove.
	if (fd < 0 && errno == EACCES && fchmodat(parent, name, 0700, 0) == 0)
		fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd >= 0) {
		alignas(8) char buf[2048];
		for (bool removed = true; removed;) {
			removed = false;
			lseek(fd, 0, SEEK_SET);
			for (;;) {
				long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
				if (n <= 0)
					break;
				for (long off = 0; off < n;) {
					// struct linux_dirent64: ino, off, reclen, type, name.
					const char *entry = buf + off;
					unsigned short reclen;
					memcpy(&reclen, entry + 16, sizeof reclen);
					unsigned char type = (unsigned char)entry[18];
					const char *child = entry + 19;
					off += reclen;
					if (strcmp(child, ".") == 0 || strcmp(child, "..") == 0)
						continue;
					if (type == DT_DIR) {
						if (depth < 32)
							removeTree(fd, child, depth + 1);
					} else if (unlinkat(fd, child, 0) == 0) {
						removed = true;
					} else if ((errno == EISDIR || errno == EPERM) && depth < 32) {
						removeTree(fd, child, depth + 1);
					}
				}
			}
		}
		close(fd);
	}
	unlinkat(parent, name, AT_REMOVEDIR);
}

static void
removeJailTree()
{
	if (!jailMade)
		return;
	removeTree(AT_FDCWD, jailPath, 0);
	jailMade = 0;
}

void
removeJail()
{
	SignalsHeld held;
	removeJailTree();
}

static void
onSignal(int sig)
{
	pid_t pid = judgePid;
	if (pid > 0) {
		kill(-pid, SIGKILL);
		kill(pid, SIGKILL);
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
		}
	}
	removeJailTree();
	signal(sig, SIG_DFL);
	raise(sig);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, sig);
	sigprocmask(SIG_UNBLOCK, &set, nullptr);
	_exit(128 + sig);
}

void
guardJail()
{
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = onSignal;
	sigfillset(&sa.sa_mask);
	for (int sig : endingSignals)
		sigaction(sig, &sa, nullptr);
	signal(SIGXFSZ, SIG_IGN);
	// Ignored (as a caller may leave it), SIGCHLD would have the kernel
	// reap the judge before its exit status is read, and plainjudge's
	// diff likewise.
	signal(SIGCHLD, SIG_DFL);
}
