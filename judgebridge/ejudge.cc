// ejudge's checker protocol: "input output answer"; exit 0, 5, 4 or 6, the
// message on standard error as testlib's checkers write it.

#include <cstdio>

#include "protocol.h"

bool
readEjudgeWords(const std::vector<std::string> &words, Files &f, std::string &error)
{
	if (words.size() < 3) {
		error = "too few arguments";
		return false;
	}
	f.Input = words[0].c_str();
	f.Output = words[1].c_str();
	f.Answer = words[2].c_str();
	return true;
}

static int
ejudgeStatus(Result r)
{
	switch (r) {
	case Result::Accepted:
		return 0;
	case Result::WrongAnswer:
		return 5;
	case Result::PresentationError:
		return 4;
	case Result::JudgeFailure:
		break;
	}
	// A judge failure: never a status ejudge reads as a verdict.
	return 6;
}

int
reportEjudge(const Outcome &o, const std::string &judgeName)
{
	fputs(testlibLine(o, judgeName).c_str(), stderr);
	return ejudgeStatus(o.Kind);
}
