#include "placing.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utf8text.h"
#include "hostio.h"
#include "privatedir.h"
#include "signals.h"

static std::string
reason(const std::string &what, int err)
{
	return what + ": " + strerror(err);
}

int
openJuryFile(const char *path, const char *what, std::string &error)
{
	if (*path == '\0') {
		error = std::string(what) + " is an empty path";
		return -1;
	}
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		error = std::string("cannot open ") + what + " " + path + ": " + strerror(errno);
		return -1;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		error = std::string(what) + " " + path + " is not a regular file";
		return -1;
	}
	return fd;
}

// Puts name in the directory as a link to target, the absolute form of
// path, which names the file in a reason.
static bool
linkIntoPrivateDirectory(const std::string &target, const char *path, const char *name, std::string &error)
{
	if (symlink(target.c_str(), inPrivateDirectory(name).c_str()) != 0) {
		error = reason(std::string("cannot link ") + path, errno);
		return false;
	}
	return true;
}

// The word that names a file for the judge: its absolute path where that is
// at most longest bytes and holds no blank or control byte (the judge takes
// it as it stands), else name, made in the directory as a link to it.
static bool
wordForJudge(const char *path, const char *name, size_t longest, std::string &word, std::string &error)
{
	if (!absolutePath(path, word, error))
		return false;
	bool plain = word.size() <= longest;
	for (unsigned char c : word)
		plain = plain && c > ' ';
	if (plain)
		return true;
	bool linked = linkIntoPrivateDirectory(word, path, name, error);
	word = name;
	return linked;
}

// Standard input is reached by name through /proc/self/fd/0, which in the
// judge (and in the diff it runs) is the same file: its own standard input
// is the bridge's. Only a regular file read from its start qualifies, and
// only when the bridge itself can open it that way, so the judge can too.
// nullptr when standard input cannot be reached that way, e.g. without
// /proc.
static const char *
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

// Whether the regular file fd holds ASCII bytes alone, NUL not among them;
// read with pread, so that where fd stands does not move. On such a file
// the conversion does nothing but put a CR before each lone LF. A byte from
// 0x80 up may open a byte-order mark or a UTF-8 sequence that the
// conversion changes; a NUL makes diff compare the files byte by byte, CRs
// included. A file that cannot be read says no: the copy reports why.
static bool
onlyAscii(int fd)
{
	for (off_t at = 0;;) {
		ssize_t n = pread(fd, copyIn, sizeof copyIn, at);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		if (n == 0)
			return true;
		// b - 1 has its top bit set for NUL, b itself for 0x80 and up;
		// a loop without branches, which the compiler makes wide.
		uint8_t seen = 0;
		for (ssize_t i = 0; i < n; i++)
			seen |= (uint8_t)(copyIn[i] | (uint8_t)(copyIn[i] - 1));
		if (seen & 0x80)
			return false;
		at += n;
	}
}

// With the conversion, a file reaches the judge as it stands, uncopied,
// where converting it would change nothing the judge sees: plainjudge's
// diff ignores all white space (-w), CR with it, and splits lines at LF
// alone, so the CRs the conversion adds to an ASCII file change no verdict.
static bool
standsConverted(const Placement &at, int fd)
{
	return at.CrIgnored && onlyAscii(fd);
}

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

// Copies what fd holds from where it stands into a file of the directory,
// converted from UTF-8 with LF line ends when utf8 is set. what names the
// source in a reason; sourceFailed, when given, tells whether reading it
// failed (rather than holding the copy). A failed copy leaves no file.
static bool
copyIntoPrivateDirectory(int fd, const char *name, bool utf8, const char *what, std::string &error, bool *sourceFailed = nullptr)
{
	std::string path = inPrivateDirectory(name);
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

const char StreamedOutputWord[] = "/proc/self/fd/3";
const char StreamedAnswerWord[] = "/proc/self/fd/4";

// A regular file the conversion changes reaches the judge through a pipe
// while a child converts it, never as a copy on disk: the bytes the judge
// reads are the same as from a whole copy, so is its verdict, tripjudge
// (which stops at its verdict) costs only what it reads of a 64 MiB output,
// and plainjudge's diff reads both files as they are converted, beside it.
// The judge reaches a pipe by name through /proc, which must be there.
static bool
streams(const Placement &at)
{
	return at.Utf8 && access("/proc/self/fd", X_OK) == 0;
}

pid_t
startStreamedOutput(int from, int &readEnd, std::string &error)
{
	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0) {
		error = reason("cannot make a pipe", errno);
		return -1;
	}
	// A larger pipe where the system allows it: fewer switches between the
	// converter and the judge.
	fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
	pid_t pid;
	{
		SignalsHeld held;
		pid = fork();
		if (pid == 0) {
			// The keeper's handlers are not this child's: it ends by
			// any signal, quietly, and a reader gone is a failed write.
			defaultEndingSignals();
			signal(SIGPIPE, SIG_IGN);
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			close(ends[0]);
			sigset_t none;
			sigemptyset(&none);
			sigprocmask(SIG_SETMASK, &none, nullptr);
			int readErr = 0, writeErr = 0;
			bool ok = copyBlocks(from, ends[1], true, readErr, writeErr);
			_exit(ok ? 0 : readErr != 0 ? 2 : 1);
		}
	}
	int err = errno;
	close(ends[1]);
	if (pid < 0) {
		close(ends[0]);
		error = reason("cannot start the conversion of the contestant's output", err);
		return -1;
	}
	readEnd = ends[0];
	return pid;
}

bool
convertStreamedFile(int from, const char *name, std::string &word)
{
	std::string error;
	if (from < 0 || lseek(from, 0, SEEK_SET) != 0 || !copyIntoPrivateDirectory(from, name, true, name, error))
		return false;
	word = name;
	return true;
}

bool
placeJuryFile(Placement &at, int fd, const char *path, const char *name, const char *what, std::string &word)
{
	bool ok;
	bool converted = at.Utf8 && !standsConverted(at, fd);
	if (converted && at.StreamsAnswer && strcmp(name, "answer") == 0 && streams(at)) {
		at.StreamAnswerFrom = fd;
		word = StreamedAnswerWord;
		return true;
	} else if (converted) {
		word = name;
		ok = copyIntoPrivateDirectory(fd, name, true, what, at.Error);
	} else {
		ok = wordForJudge(path, name, at.Longest, word, at.Error);
	}
	close(fd);
	return ok;
}

bool
placeOutputFile(Placement &at, const char *path, std::string &word)
{
	if (!at.Utf8)
		return wordForJudge(path, "output", at.Longest, word, at.Error);
	word = "output";
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return true;
	// A directory holds no text to convert: the judge meets it as it
	// would without the conversion.
	struct stat st;
	bool isFile = fstat(fd, &st) == 0;
	if (isFile && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && standsConverted(at, fd)))) {
		close(fd);
		return wordForJudge(path, "output", at.Longest, word, at.Error);
	}
	if (isFile && S_ISREG(st.st_mode) && lseek(fd, 0, SEEK_CUR) == 0 && streams(at)) {
		at.StreamFrom = fd;
		word = StreamedOutputWord;
		return true;
	}
	bool sourceFailed = false;
	bool ok = copyIntoPrivateDirectory(fd, "output", true, "the contestant's output", at.Error, &sourceFailed);
	close(fd);
	return ok || sourceFailed;
}

bool
placeStandardInput(Placement &at, bool closed, bool &stdinToJudge, std::string &word)
{
	stdinToJudge = false;
	if (closed) {
		at.Error = "standard input, the contestant's output, is closed";
		return false;
	}
	const char *byName = standardInputByName();
	if (byName != nullptr && at.Utf8 && !standsConverted(at, 0)) {
		byName = nullptr;
		// A regular file from its start, as byName said.
		if (streams(at) && (at.StreamFrom = fcntl(0, F_DUPFD_CLOEXEC, 3)) >= 0) {
			word = StreamedOutputWord;
			return true;
		}
	}
	if (byName != nullptr) {
		stdinToJudge = true;
		word = byName;
		return true;
	}
	word = "output";
	return copyIntoPrivateDirectory(0, "output", at.Utf8, "standard input", at.Error);
}
