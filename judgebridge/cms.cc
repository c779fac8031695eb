// CMS's checker protocol: "input correct_output contestant_output"; the
// score on standard output, the contestant's message on standard error.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cp866.h"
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

// CMS refuses a message holding a control character or one of U+007F to
// U+00BF, and the evaluation fails with it. The names in a reason are shown
// in code page 866, whose degree sign, middle dot, currency sign and
// no-break space are among those: each becomes the escape the tools show an
// unshowable byte by, \xNN of the judge's byte (a name "A\xF8" for the
// judge's bytes A and 0xF8, shown elsewhere as "A°"), so the contestant
// still reads which bytes were meant. The escapes shownText already made
// stand as they are; another control character becomes "?".
static std::string
cmsSafe(const std::string &text)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string s;
	for (size_t i = 0; i < text.size(); i++) {
		unsigned char c = (unsigned char)text[i];
		if (c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] >= 0x80 && (unsigned char)text[i + 1] <= 0xBF) {
			int b = unicodeToCp866((unsigned char)text[i + 1]);
			i++;
			if (b < 0) {
				s += '?';
				continue;
			}
			s += "\\x";
			s += hex[b >> 4];
			s += hex[b & 15];
		} else {
			s += (c < 32 && c != '\t') || c == 127 ? '?' : (char)c;
		}
	}
	return s;
}

// CMS shows the contestant the first line on standard error: the judge's
// own words where they tell something (a format error), else CMS's
// translated texts, or with a team message the verdict and the reason safe
// for the team; the judge's standard error stays out of it. With
// --admin-message the jury's reason follows as CMS's message for the
// administrators alone (a line CMS keeps as the evaluation's admin text);
// it is asked for, as CMS's checks of an evaluation may expect none.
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
	if (to.TeamMessage && !o.TeamReason.empty())
		message = cmsSafe(o.Message + ": " + o.TeamReason);
	if (to.AdminMessage && !o.Reason.empty())
		message += "\nADMIN_MESSAGE: " + cmsSafe(o.Reason);
	bool written = fputs(score, stdout) >= 0 && fflush(stdout) == 0 && ferror(stdout) == 0;
	if (!written) {
		fprintf(stderr, "judgebridge: cannot write the outcome on standard output: %s\n", strerror(errno));
		return 1;
	}
	fprintf(stderr, "%s\n", message.c_str());
	return 0;
}
