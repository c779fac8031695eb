#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostio.h"
#include "jail.h"

// The exit status of a judge failure: never one a contest system reads as
// a verdict.
static int
failureStatus(Protocol p)
{
	switch (p) {
	case Protocol::Testlib:
		return 3;
	case Protocol::Ejudge:
		return 6;
	case Protocol::Package:
	case Protocol::Cms:
		break;
	}
	return 1;
}

// The lines of the judge's standard error that hold anything.
static std::vector<std::string>
noteLines(const std::string &notes)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < notes.size()) {
		size_t end = notes.find_first_of("\r\n", start);
		if (end == std::string::npos)
			end = notes.size();
		if (end > start)
			lines.push_back(notes.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

// For judgemessage.txt: one line per line, each naming its source.
static std::string
noteText(const std::string &judgeName, const std::string &notes)
{
	std::string s;
	for (const std::string &line : noteLines(notes))
		s += judgeName + "'s standard error: " + line + "\n";
	return s;
}

// For the one-line messages of testlib and ejudge.
static std::string
noteSuffix(const std::string &judgeName, const std::string &notes)
{
	std::string s;
	for (const std::string &line : noteLines(notes))
		s += (s.empty() ? " (" + judgeName + "'s standard error: " : std::string("; ")) + line;
	return s.empty() ? s : s + ")";
}

// Writes text into a file just made; the file goes again when it cannot.
static bool
fillNewFile(int fd, const std::string &path, const std::string &text, std::string &error)
{
	fchmod(fd, 0644);
	int err;
	bool written = writeAndClose(fd, text.data(), text.size(), err);
	if (!written) {
		error = "cannot write " + path + ": " + strerror(err);
		unlink(path.c_str());
	}
	return written;
}

// A file of the contest system's is made new. One that exists already is
// replaced whole: written under a fresh name beside it and renamed over
// it, so it is never truncated (costly while a disk writes back) nor seen
// half written. The ending signals are held meanwhile, so no fresh name
// stays behind.
static bool
replaceFile(const std::string &dir, const std::string &name, const std::string &text, std::string &error)
{
	std::string path = dir + "/" + name;
	std::string fresh = dir + "/." + name + ".XXXXXX";
	SignalsHeld held;
	bool ok = false;
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
	if (fd >= 0) {
		ok = fillNewFile(fd, path, text, error);
	} else if (errno != EEXIST) {
		error = "cannot write " + path + ": " + strerror(errno);
	} else if ((fd = mkostemp(fresh.data(), O_CLOEXEC)) < 0) {
		error = "cannot write " + path + ": " + strerror(errno);
	} else if (fillNewFile(fd, fresh, text, error)) {
		ok = rename(fresh.c_str(), path.c_str()) == 0;
		if (!ok) {
			error = "cannot write " + path + ": " + strerror(errno);
			unlink(fresh.c_str());
		}
	}
	return ok;
}

static int
reportPackage(const Outcome &o, const std::string &judgeName, const Destination &to)
{
	std::string text = o.result == Result::JudgeFailure ? "judge error: " + o.message + "\n" : o.message + "\n";
	if (!to.ignoredFlags.empty()) {
		text += "judgebridge ignored the validator flags:";
		for (const std::string &f : to.ignoredFlags)
			text += " " + f;
		text += "\n";
	}
	text += noteText(judgeName, o.notes);
	std::string error;
	if (to.feedbackDir.empty()) {
		error = "no feedback directory to write judgemessage.txt in";
	} else if (replaceFile(to.feedbackDir, "judgemessage.txt", text, error)) {
		if (o.result == Result::JudgeFailure)
			return 1;
		return o.result == Result::Accepted ? 42 : 43;
	}
	// The reason reaches the jury once: here only when the file could not
	// hold it.
	if (o.result == Result::JudgeFailure)
		fprintf(stderr, "judgebridge: %s (judgemessage.txt cannot hold it)\n", o.message.c_str());
	else
		fprintf(stderr, "judgebridge: %s\n", error.c_str());
	return 1;
}

// How testlib's and ejudge's systems are told each result: the words that
// open the message, the outcome of -appes's XML, and the exit statuses.
struct TestlibForm {
	const char *words;
	const char *xmlOutcome;
	int testlibStatus;
	int ejudgeStatus;
};

static TestlibForm
testlibForm(Result r)
{
	switch (r) {
	case Result::Accepted:
		return { "ok", "accepted", 0, 0 };
	case Result::WrongAnswer:
		return { "wrong answer", "wrong-answer", 1, 5 };
	case Result::PresentationError:
		return { "wrong output format", "presentation-error", 2, 4 };
	case Result::JudgeFailure:
		break;
	}
	return { "FAIL", "fail", failureStatus(Protocol::Testlib), failureStatus(Protocol::Ejudge) };
}

// The message is element content: only these three bytes need a form.
static std::string
xmlEscaped(const std::string &s)
{
	std::string e;
	for (char c : s) {
		switch (c) {
		case '&':
			e += "&amp;";
			break;
		case '<':
			e += "&lt;";
			break;
		case '>':
			e += "&gt;";
			break;
		default:
			e += c;
		}
	}
	return e;
}

static int
reportTestlib(Protocol p, const Outcome &o, const std::string &judgeName, const Destination &to)
{
	TestlibForm form = testlibForm(o.result);
	int status = p == Protocol::Ejudge ? form.ejudgeStatus : form.testlibStatus;
	std::string message = o.message + noteSuffix(judgeName, o.notes);
	std::string line = std::string(form.words) + " " + message + "\n";
	if (to.resultFile.empty()) {
		fputs(line.c_str(), stderr);
		return status;
	}
	std::string text = to.appes ? std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") +
		form.xmlOutcome + "\">" + xmlEscaped(message) + "</result>\n"
				    : line;
	int fd = open(to.resultFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	int err = errno;
	bool ok = fd >= 0 && writeAndClose(fd, text.data(), text.size(), err);
	if (!ok) {
		fprintf(stderr, "FAIL cannot write the result file %s: %s; the outcome was: %s", to.resultFile.c_str(), strerror(err), line.c_str());
		return failureStatus(p);
	}
	fputs("See file to check exit message\n", stderr);
	return status;
}

// CMS shows the contestant the message on standard error: the judge's own
// words where they tell something (a format error), else CMS's translated
// texts; the judge's standard error stays out of it.
static int
reportCms(const Outcome &o, const std::string &judgeName)
{
	// A failure is shown to the administrators alone.
	if (o.result == Result::JudgeFailure) {
		fprintf(stderr, "judgebridge: %s%s\n", o.message.c_str(), noteSuffix(judgeName, o.notes).c_str());
		return 1;
	}
	const char *score = o.result == Result::Accepted ? "1.0\n" : "0.0\n";
	std::string message = o.result == Result::Accepted ? "translate:success"
	    : o.result == Result::WrongAnswer		   ? "translate:wrong"
							   : o.message;
	bool written = fputs(score, stdout) >= 0 && fflush(stdout) == 0 && ferror(stdout) == 0;
	if (!written) {
		fprintf(stderr, "judgebridge: cannot write the outcome on standard output: %s\n", strerror(errno));
		return 1;
	}
	fprintf(stderr, "%s\n", message.c_str());
	return 0;
}

int
report(Protocol protocol, const Outcome &o, const std::string &judgeName, const Destination &to)
{
	switch (protocol) {
	case Protocol::Package:
		return reportPackage(o, judgeName, to);
	case Protocol::Testlib:
	case Protocol::Ejudge:
		return reportTestlib(protocol, o, judgeName, to);
	case Protocol::Cms:
		if (to.stdoutClosed) {
			fputs("judgebridge: cannot write the outcome: standard output is closed\n", stderr);
			return 1;
		}
		return reportCms(o, judgeName);
	}
	return failureStatus(protocol);
}
