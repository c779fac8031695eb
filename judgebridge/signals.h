// The signals that would end the bridge: caught, so that neither the judge
// nor the private directory outlives it, and held off where a step must
// not be split.
#ifndef JUDGEBRIDGE_SIGNALS_H
#define JUDGEBRIDGE_SIGNALS_H

#include <csignal>

// The signals whose default is to end the process.
extern const int EndingSignals[9];

// From now on the ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE) end the judge's whole
// process group and every orphan it left, and remove the private directory,
// before the process ends by the same signal. SIGXFSZ is ignored, so that a write past a file-size
// limit fails with EFBIG and is reported instead of ending the bridge.
// SIGCHLD gets its default, so that the judge's exit status is there to
// read.
void guardSignals();

// Sets the ending signals back to their default, as a judge starts with
// them; async-signal-safe, for the child between vfork and exec.
void defaultEndingSignals();

// Ends the process by sig, with its default action, from the signal's
// handler: what a caller reads is that the process died of it.
// Async-signal-safe.
[[noreturn]] void endBySignal(int sig);

// Holds the ending signals off for the life of the object: the steps
// between making something and noting that it exists (or removing it) must
// not be split by the handler.
class SignalsHeld {
public:
	SignalsHeld();
	~SignalsHeld();
	SignalsHeld(const SignalsHeld &) = delete;
	SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
	sigset_t old_;
};

#endif
