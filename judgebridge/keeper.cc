#include "keeper.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostio.h"
#include "signals.h"

static volatile pid_t keeperPid;

// Writes n in decimal after p; returns the end.
static char *
decimal(char *p, unsigned long n)
{
	char digits[24];
	int k = 0;
	do {
		digits[k++] = (char)('0' + n % 10);
		n /= 10;
	} while (n > 0);
	while (k > 0)
		*p++ = digits[--k];
	return p;
}

// Sends SIGKILL to each child the kernel lists for this process.
static void
killListedChildren()
{
	char path[64] = "/proc/self/task/";
	char *end = decimal(path + strlen(path), (unsigned long)getpid());
	memcpy(end, "/children", sizeof "/children");
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	// A list longer than the buffer is read again by the caller's next
	// round, once the children killed this time are gone.
	char buf[4096];
	size_t n = readUpTo(fd, buf, sizeof buf);
	unsigned long pid = 0;
	bool inNumber = false;
	for (size_t i = 0; i < n; i++) {
		if (buf[i] >= '0' && buf[i] <= '9') {
			pid = pid * 10 + (unsigned long)(buf[i] - '0');
			inNumber = true;
		} else if (inNumber) {
			kill((pid_t)pid, SIGKILL);
			pid = 0;
			inNumber = false;
		}
	}
	// The last number is whole only when the list ended in the buffer.
	if (inNumber && n < sizeof buf)
		kill((pid_t)pid, SIGKILL);
	close(fd);
}

// Most often no child is left at all, which waitpid tells at once: the
// kernel's list of children is read only when there is one.
void
endChildren()
{
	for (;;) {
		pid_t got = waitpid(-1, nullptr, WNOHANG);
		if (got < 0 && errno == ECHILD)
			return;
		if (got > 0)
			continue;
		killListedChildren();
		if (waitpid(-1, nullptr, 0) < 0 && errno == ECHILD)
			return;
	}
}

// The bridge's handler while the keeper runs: the keeper cleans up, then
// the bridge ends by the same signal.
static void
onSignalToBridge(int sig)
{
	pid_t pid = keeperPid;
	if (pid > 0) {
		kill(pid, sig);
		// A keeper stopped meanwhile (SIGSTOP, or a sanitizer build's
		// leak check whose tracer the signal ended) is woken to clean
		// up, rather than waited on for ever.
		for (;;) {
			int st;
			pid_t got = waitpid(pid, &st, WUNTRACED);
			if (got < 0 && errno == EINTR)
				continue;
			if (got == pid && WIFSTOPPED(st)) {
				kill(pid, SIGCONT);
				continue;
			}
			break;
		}
	}
	endChildren();
	endBySignal(sig);
}

// In the keeper, just made: false when the bridge has already gone.
static bool
tieKeeper(pid_t bridge, std::initializer_list<CleanupAction> cleanup)
{
	guardSignals(cleanup);
	// Out of the bridge's process group, a kill of that group leaves the
	// keeper to clean up. On a terminal it stays: a process outside the
	// terminal's foreground group that reads it would be stopped.
	if (!isatty(0) && !isatty(1) && !isatty(2))
		setpgid(0, 0);
	prctl(PR_SET_CHILD_SUBREAPER, 1);
	// The bridge's death, however it comes, reaches the keeper as SIGTERM,
	// which it catches like any ending signal.
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	return getppid() == bridge;
}

bool
splitOffKeeper(int &status, std::string &error, std::initializer_list<CleanupAction> cleanup)
{
	// The keeper's own orphans, should it be killed, come to the bridge;
	// and its exit status must be there to read.
	prctl(PR_SET_CHILD_SUBREAPER, 1);
	signal(SIGCHLD, SIG_DFL);
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = onSignalToBridge;
	sigfillset(&sa.sa_mask);
	pid_t bridge = getpid();
	pid_t pid;
	{
		SignalsHeld held;
		for (int sig : EndingSignals)
			sigaction(sig, &sa, nullptr);
		pid = fork();
		if (pid == 0) {
			if (!tieKeeper(bridge, cleanup))
				_exit(1);
			return true;
		}
		int err = errno;
		if (pid < 0) {
			error = std::string("cannot start a process for the judging: ") + strerror(err);
			status = -1;
			return false;
		}
		keeperPid = pid;
	}
	int ended = 0;
	while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
	}
	{
		SignalsHeld held;
		keeperPid = 0;
		endChildren();
	}
	if (WIFEXITED(ended)) {
		status = WEXITSTATUS(ended);
	} else {
		status = -1;
		error = "the judging was ended by signal " + std::to_string(WTERMSIG(ended));
	}
	return false;
}
