// judgebridge: runs an unchanged plainjudge or tripjudge for a contest system
// that calls its checkers another way, and translates the result.
//
//   judgebridge package JUDGE input answer feedback_dir [ignored...] < output
//   judgebridge testlib JUDGE input output answer
//   judgebridge cms     JUDGE input correct_output contestant_output
//
// The judge is the one that stands in judgebridge's own directory. It runs
// in a private directory of its own, so that judgings started at once never
// see each other's res.out and no old res.out is ever read as this run's.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "jail.h"
#include "outcome.h"

enum class Protocol { Package, Testlib, Cms };

// Exit statuses of a judge failure, one per protocol: never one that a
// contest system would read as a verdict.
static int
failureStatus(Protocol p)
{
	return p == Protocol::Testlib ? 3 : 1;
}

static const char usageText[] =
    "usage: judgebridge package JUDGE input answer feedback_dir < output\n"
    "       judgebridge testlib JUDGE input output answer\n"
    "       judgebridge cms JUDGE input correct_output contestant_output\n"
    "JUDGE is plainjudge or tripjudge.\n";

// Without a feedback directory (too few arguments) there is nowhere to
// write; the description goes to standard error alone.
static bool
writeFeedback(const std::string &dir, const std::string &text)
{
	if (dir.empty())
		return false;
	std::string path = dir + "/judgemessage.txt";
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
	return close(fd) == 0 && ok;
}

static int
report(Protocol protocol, const Outcome &o, const std::string &feedbackDir)
{
	switch (protocol) {
	case Protocol::Package:
		if (o.result == Result::JudgeFailure) {
			fprintf(stderr, "judgebridge: %s\n", o.message.c_str());
			writeFeedback(feedbackDir, "judge error: " + o.message + "\n");
			return failureStatus(protocol);
		}
		if (!writeFeedback(feedbackDir, o.message + "\n")) {
			fprintf(stderr, "judgebridge: cannot write %s/judgemessage.txt: %s\n", feedbackDir.c_str(), strerror(errno));
			return failureStatus(protocol);
		}
		return o.result == Result::Accepted ? 42 : 43;
	case Protocol::Testlib:
		switch (o.result) {
		case Result::Accepted:
			fprintf(stderr, "ok %s\n", o.message.c_str());
			return 0;
		case Result::WrongAnswer:
			fprintf(stderr, "wrong answer %s\n", o.message.c_str());
			return 1;
		case Result::PresentationError:
			fprintf(stderr, "wrong output format %s\n", o.message.c_str());
			return 2;
		case Result::JudgeFailure:
			fprintf(stderr, "FAIL %s\n", o.message.c_str());
			return 3;
		}
		break;
	case Protocol::Cms:
		if (o.result == Result::JudgeFailure) {
			fprintf(stderr, "judgebridge: %s\n", o.message.c_str());
			return failureStatus(protocol);
		}
		fputs(o.result == Result::Accepted ? "1.0\n" : "0.0\n", stdout);
		fputs(o.result == Result::Accepted ? "translate:success\n" : "translate:wrong\n", stderr);
		return 0;
	}
	return failureStatus(protocol);
}

// The directory that holds this program: the judges stand beside it.
static std::string
ownDirectory()
{
	char self[4096];
	ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	if (n <= 0)
		return std::string();
	self[n] = '\0';
	std::string path = self;
	return path.substr(0, path.rfind('/'));
}

int
main(int argc, char *argv[])
{
	if (argc < 3) {
		fputs(usageText, stderr);
		return 64;
	}
	Protocol protocol;
	std::string p = argv[1];
	if (p == "package")
		protocol = Protocol::Package;
	else if (p == "testlib")
		protocol = Protocol::Testlib;
	else if (p == "cms")
		protocol = Protocol::Cms;
	else {
		fprintf(stderr, "judgebridge: unknown protocol \"%s\"\n%s", argv[1], usageText);
		return 64;
	}
	auto fail = [&](const std::string &why) {
		return report(protocol, Outcome{ Result::JudgeFailure, why }, protocol == Protocol::Package && argc > 5 ? argv[5] : "");
	};

	std::string j = argv[2];
	JudgeKind judge;
	if (j == "plainjudge")
		judge = JudgeKind::Plain;
	else if (j == "tripjudge")
		judge = JudgeKind::Trip;
	else {
		fputs(usageText, stderr);
		return fail("unknown judge \"" + j + "\"");
	}
	if (argc < 6) {
		fputs(usageText, stderr);
		return fail("too few arguments for protocol " + p);
	}
	const char *input = argv[3];
	const char *answer = nullptr;
	const char *output = nullptr;
	std::string feedbackDir;
	switch (protocol) {
	case Protocol::Package:
		answer = argv[4];
		feedbackDir = argv[5];
		break;
	case Protocol::Testlib:
		output = argv[4];
		answer = argv[5];
		break;
	case Protocol::Cms:
		answer = argv[4];
		output = argv[5];
		break;
	}

	std::string program = ownDirectory() + "/" + j;
	if (access(program.c_str(), X_OK) != 0)
		return fail("cannot run " + j + ": " + program + ": " + strerror(errno));

	guardJail();
	std::string error;
	if (!makeJail(error))
		return fail(error);
	bool ready = linkIntoJail(answer, "answer", error) &&
	    (output != nullptr ? linkIntoJail(output, "output", error) : copyStdinIntoJail("output", error)) &&
	    (judge == JudgeKind::Plain || linkIntoJail(input, "problem", error));
	if (!ready) {
		removeJail();
		return fail(error);
	}
	std::vector<std::string> words = { j, "answer", "output" };
	if (judge == JudgeKind::Trip)
		words.push_back("problem");
	JudgeRun run = runInJail(program, words);
	removeJail();
	return report(protocol, readOutcome(judge, run), feedbackDir);
}
