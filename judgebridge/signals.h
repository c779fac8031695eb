// The signals that would end the bridge: caught, so that neither the judge
// nor the private directory outlives it, and held off where a step must
// not be split. This file knows nothing of the judging: the run hands its
// cleanup down as actions for the handler to take.
#ifndef JUDGEBRIDGE_SIGNALS_H
#define JUDGEBRIDGE_SIGNALS_H

#include <csignal>
#include <initializer_list>

// The signals whose default is to end the process.
extern const int EndingSignals[9];

// A step of the cleanup a signal makes before the process ends: called from
// the handler with the ending signals held, so it must be
// async-signal-safe.
using CleanupAction = void (*)();

// From now on the ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE) take the actions, in their
// order (at most four: the run's ending of the judge, of its orphans, and
// the private directory's removal), before the process ends by the same
// signal. SIGXFSZ is ignored, so that a write past a file-size
// limit fails with EFBIG and is reported instead of ending the bridge.
// SIGCHLD gets its default, so that the judge's exit status is there to
// read.
void guardSignals(std::initializer_list<CleanupAction> actions);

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
