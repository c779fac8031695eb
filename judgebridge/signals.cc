#include "signals.h"

#include <cstring>
#include <unistd.h>

#include "judgerun.h"
#include "keeper.h"
#include "privatedir.h"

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

static void
onSignal(int sig)
{
	endJudgeNow();
	endChildren();
	removePrivateDirectoryNow();
	endBySignal(sig);
}

void
guardSignals()
{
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
