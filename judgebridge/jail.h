// The private directory a judge runs in: made fresh for each run, holding
// short names for the judge's files, removed whole afterwards whatever
// happens, a signal included; and the judge's run itself.
#ifndef JUDGEBRIDGE_JAIL_H
#define JUDGEBRIDGE_JAIL_H

#include <csignal>
#include <string>
#include <vector>

struct JudgeRun {
	int exitStatus = -1;	// -1 when a signal ended it
	int signal = 0;
	bool hasVerdictFile = false;
	std::string verdictFile;	// res.out as the judge left it
	std::string screen;		// what it wrote to standard output
	std::string notes;		// what it (or diff) wrote to standard error
	std::string error;		// why it could not be run; empty when it ran
};

// From now on the signals that end a process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE) end the judge's
// whole process group and remove the directory before the bridge ends by
// the same signal. SIGXFSZ is ignored, so that a write past a file-size
// limit fails with EFBIG and is reported instead of ending the bridge.
// SIGCHLD gets its default, so that the judge's exit status is there to
// read.
void guardJail();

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

// Makes the directory inside parent; false and a reason when it cannot.
bool makeJailIn(const std::string &parent, std::string &error);

// Makes the directory under $TMPDIR, /tmp or the current directory, the
// first where it can be made.
bool makeJail(std::string &error);

// The word that names a file for the judge: its absolute path where that is
// at most longest bytes and holds no blank or control byte (the judge takes
// it as it stands), else name, made in the directory as a link to it.
bool wordForJudge(const char *path, const char *name, size_t longest, std::string &word, std::string &error);

// A name under which the judge reads the bridge's own standard input, a
// regular file, where it stands: nothing is copied. nullptr when standard
// input cannot be reached that way, e.g. without /proc.
const char *standardInputByName();

// Copies what fd holds from where it stands into a file of the directory,
// converted from UTF-8 with LF line ends when utf8 is set. what names the
// source in a reason; sourceFailed, when given, tells whether reading it
// failed (rather than holding the copy). A failed copy leaves no file.
bool copyIntoJail(int fd, const char *name, bool utf8, const char *what, std::string &error, bool *sourceFailed = nullptr);

// Runs the judge in the directory with the given words and environment and
// waits for it and everything it started. With stdinToJudge the judge's
// standard input is the bridge's, else /dev/null.
JudgeRun runInJail(const std::string &program, const std::vector<std::string> &words, const std::vector<std::string> &environment,
    bool stdinToJudge);

// Removes the directory and everything the run left in it.
void removeJail();

#endif
