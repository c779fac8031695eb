#include "jail.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The files a run can leave: the judge's three inputs and its verdict file.
// The signal handler removes exactly these.
static const char *const jailFiles[] = { "answer", "output", "problem", "res.out" };

static char jailPath[4096];
static volatile sig_atomic_t jailMade;
static volatile pid_t judgePid;

static std::string
inJail(const char *name)
{
	return std::string(jailPath) + "/" + name;
}

bool
makeJail(std::string &error)
{
	const char *tmp = getenv("TMPDIR");
	if (tmp == nullptr || *tmp == '\0')
		tmp = "/tmp";
	int n = snprintf(jailPath, sizeof jailPath, "%s/judgebridge.XXXXXX", tmp);
	if (n < 0 || (size_t)n >= sizeof jailPath) {
		error = "the temporary directory's path is too long";
		return false;
	}
	// No signal between making the directory and noting that it exists.
	sigset_t all, old;
	sigfillset(&all);
	sigprocmask(SIG_BLOCK, &all, &old);
	bool made = mkdtemp(jailPath) != nullptr;
	int err = errno;
	jailMade = made;
	sigprocmask(SIG_SETMASK, &old, nullptr);
	if (!made)
		error = std::string("cannot make a private directory under ") + tmp + ": " + strerror(err);
	return made;
}

bool
linkIntoJail(const char *path, const char *name, std::string &error)
{
	std::string target = path;
	if (target.empty() || target[0] != '/') {
		char cwd[4096];
		if (getcwd(cwd, sizeof cwd) == nullptr) {
			error = std::string("cannot tell the current directory: ") + strerror(errno);
			return false;
		}
		target = std::string(cwd) + "/" + target;
	}
	if (symlink(target.c_str(), inJail(name).c_str()) != 0) {
		error = std::string("cannot link ") + path + ": " + strerror(errno);
		return false;
	}
	return true;
}

static char copyBuffer[1 << 20];

bool
copyStdinIntoJail(const char *name, std::string &error)
{
	int out = open(inJail(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (out < 0) {
		error = std::string("cannot hold standard input: ") + strerror(errno);
		return false;
	}
	// In the kernel where it can; block by block where it cannot.
	bool kernelCopy = true;
	for (;;) {
		ssize_t n;
		if (kernelCopy) {
			n = copy_file_range(0, nullptr, out, nullptr, 1 << 30, 0);
			if (n < 0 && (errno == EINVAL || errno == EXDEV || errno == ENOSYS || errno == EBADF ||
			    errno == EOPNOTSUPP)) {
				kernelCopy = false;
				continue;
			}
		} else {
			n = read(0, copyBuffer, sizeof copyBuffer);
		}
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			error = std::string("cannot read standard input: ") + strerror(errno);
			close(out);
			return false;
		}
		if (n == 0)
			break;
		if (!kernelCopy) {
			for (ssize_t done = 0; done < n;) {
				ssize_t w = write(out, copyBuffer + done, (size_t)(n - done));
				if (w < 0 && errno == EINTR)
					continue;
				if (w < 0) {
					error = std::string("cannot hold standard input: ") + strerror(errno);
					close(out);
					return false;
				}
				done += w;
			}
		}
	}
	if (close(out) != 0) {
		error = std::string("cannot hold standard input: ") + strerror(errno);
		return false;
	}
	return true;
}

static bool
slurp(const std::string &path, std::string &into)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	char buf[4096];
	ssize_t n;
	while (into.size() < 65536 && (n = read(fd, buf, sizeof buf)) != 0) {
		if (n < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		into.append(buf, (size_t)n);
	}
	close(fd);
	return true;
}

JudgeRun
runInJail(const std::string &program, const std::vector<std::string> &words)
{
	JudgeRun run;
	std::vector<char *> argv;
	for (const std::string &w : words)
		argv.push_back(const_cast<char *>(w.c_str()));
	argv.push_back(nullptr);

	// The judge's standard output comes back through a pipe (its run-time
	// error message, plainjudge's missing-output message, diff's report);
	// its standard error would only disturb the protocol's own streams.
	int screen[2];
	if (pipe2(screen, O_CLOEXEC) != 0) {
		run.error = std::string("cannot make a pipe: ") + strerror(errno);
		return run;
	}
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addchdir_np(&fa, jailPath);
	posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&fa, screen[1], 1);
	posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	int err = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&fa);
	close(screen[1]);
	if (err != 0) {
		close(screen[0]);
		run.error = "cannot run " + program + ": " + strerror(err);
		return run;
	}
	run.started = true;
	judgePid = pid;
	// Read to the end first, so that a judge that writes much never waits
	// on a full pipe; only the first 64 KiB are kept.
	char buf[4096];
	for (;;) {
		ssize_t n = read(screen[0], buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		if (run.screen.size() < 65536)
			run.screen.append(buf, (size_t)n);
	}
	close(screen[0]);
	int status;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR) {
			run.error = std::string("lost the judge: ") + strerror(errno);
			judgePid = 0;
			return run;
		}
	}
	judgePid = 0;
	if (WIFEXITED(status))
		run.exitStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		run.signal = WTERMSIG(status);
	// Only now, with the judge gone, is res.out looked at.
	run.hasVerdictFile = slurp(inJail("res.out"), run.verdictFile);
	return run;
}

// Async-signal-safe: only unlink and rmdir on names built in a fixed buffer.
static void
removeJailFiles()
{
	if (!jailMade)
		return;
	char path[sizeof jailPath + 16];
	size_t len = strlen(jailPath);
	for (const char *name : jailFiles) {
		size_t n = strlen(name);
		memcpy(path, jailPath, len);
		path[len] = '/';
		memcpy(path + len + 1, name, n + 1);
		unlink(path);
	}
	rmdir(jailPath);
	jailMade = 0;
}

void
removeJail()
{
	removeJailFiles();
}

static void
onSignal(int sig)
{
	pid_t pid = judgePid;
	if (pid > 0) {
		kill(pid, SIGKILL);
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
		}
	}
	removeJailFiles();
	signal(sig, SIG_DFL);
	raise(sig);
}

void
guardJail()
{
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = onSignal;
	sigfillset(&sa.sa_mask);
	for (int sig : { SIGINT, SIGTERM, SIGHUP })
		sigaction(sig, &sa, nullptr);
}
