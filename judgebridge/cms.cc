// CMS's checker protocol: "input correct_output contestant_output"; the
// score on standard output, the contestant's message on standard error.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "protocol.h"

bool
readCmsWords(const std::vector<std::string> &words, Files &f, std::string &error)
{
	if (words.size() < 3) {
		error = "too few arguments";
		return false;
	}
	f.Input = words[0].c_str();
	f.Answer = words[1].c_str();
	f.Output = words[2].c_str();
	return true;
}

// CMS shows the contestant the message on standard error: the judge's own
// words where they tell something (a format error), else CMS's translated
// texts; the judge's standard error stays out of it.
int
reportCms(const Outcome &o, const std::string &judgeName, const Destination &to)
{
	if (to.StdoutClosed) {
		fputs("judgebridge: cannot write the outcome: standard output is closed\n", stderr);
		return 1;
	}
	// A failure is shown to the administrators alone.
	if (o.Kind == Result::JudgeFailure) {
		fprintf(stderr, "judgebridge: %s%s\n", o.Message.c_str(), noteSuffix(judgeName, o.Notes).c_str());
		return 1;
	}
	const char *score = o.Kind == Result::Accepted ? "1.0\n" : "0.0\n";
	std::string message = o.Kind == Result::Accepted ? "translate:success"
	    : o.Kind == Result::WrongAnswer		     ? "translate:wrong"
							     : o.Message;
	bool written = fputs(score, stdout) >= 0 && fflush(stdout) == 0 && ferror(stdout) == 0;
	if (!written) {
		fprintf(stderr, "judgebridge: cannot write the outcome on standard output: %s\n", strerror(errno));
		return 1;
	}
	fprintf(stderr, "%s\n", message.c_str());
	return 0;
}
