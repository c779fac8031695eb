#include "signals.h"

#include <cstring>
#include <iterator>
#include <unistd.h>

const int EndingSignals[9] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE };

static sigset_t
endingSet()
{
	sigset_t set;
	sigemptyset(&set);
	for (int sig : EndingSignals)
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

void
defaultEndingSignals()
{
	for (int sig : EndingSignals)
		signal(sig, SIG_DFL);
}

void
endBySignal(int sig)
{
	signal(sig, SIG_DFL);
	raise(sig);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, sig);
	sigprocmask(SIG_UNBLOCK, &set, nullptr);
	_exit(128 + sig);
}

// What the run handed down, in order; set before the handler is.
static CleanupAction cleanups[4];
static size_t cleanupCount;

static void
onSignal(int sig)
{
	for (size_t i = 0; i < cleanupCount; i++)
		cleanups[i]();
	endBySignal(sig);
}

void
guardSignals(std::initializer_list<CleanupAction> actions)
{
	{
		SignalsHeld held;
		cleanupCount = 0;
		for (CleanupAction a : actions)
			if (cleanupCount < std::size(cleanups))
				cleanups[cleanupCount++] = a;
	}
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = onSignal;
	sigfillset(&sa.sa_mask);
	for (int sig : EndingSignals)
		sigaction(sig, &sa, nullptr);
	signal(SIGXFSZ, SIG_IGN);
	// Ignored (as a caller may leave it), SIGCHLD would have the kernel
	// reap the judge before its exit status is read, and plainjudge's
	// diff likewise.
	signal(SIGCHLD, SIG_DFL);
}
