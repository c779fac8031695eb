// The problem package protocol of DOMjudge and Kattis: "input answer
// feedback_dir [flags...] < output"; exit 42 or 43, the message in
// judgemessage.txt in the feedback directory, with the reason of a
// rejection on its second line; when asked, teammessage.txt (the reason
// safe for the team) and judgeimage.svg beside it.

#include <cstdio>

#include "newfile.h"
#include "protocol.h"

bool
readPackageWords(const std::vector<std::string> &words, Files &f, Destination &to, std::string &error)
{
	if (words.size() < 3) {
		error = "too few arguments";
		return false;
	}
	f.Input = words[0].c_str();
	f.Answer = words[1].c_str();
	to.FeedbackDir = words[2];
	to.IgnoredFlags.assign(words.begin() + 3, words.end());
	return true;
}

int
reportPackage(const Outcome &o, const std::string &judgeName, const Destination &to)
{
	std::string text = o.Kind == Result::JudgeFailure ? "judge error: " + o.Message + "\n" : o.Message + "\n";
	if (!o.Reason.empty())
		text += o.Reason + "\n";
	if (!to.IgnoredFlags.empty()) {
		text += "judgebridge ignored the validator flags:";
		for (const std::string &f : to.IgnoredFlags)
			text += " " + f;
		text += "\n";
	}
	text += noteText(judgeName, o.Notes);
	std::string error;
	if (to.FeedbackDir.empty()) {
		error = "no feedback directory to write judgemessage.txt in";
	} else if ((!to.TeamMessage || o.TeamReason.empty() || replaceFile(to.FeedbackDir, "teammessage.txt", o.TeamReason + "\n", error)) &&
	    (!to.JudgeImage || o.Image.empty() || replaceFile(to.FeedbackDir, "judgeimage.svg", o.Image, error)) &&
	    replaceFile(to.FeedbackDir, "judgemessage.txt", text, error)) {
		if (o.Kind == Result::JudgeFailure)
			return 1;
		return o.Kind == Result::Accepted ? 42 : 43;
	}
	// The reason reaches the jury once: here only when the file could not
	// hold it.
	if (o.Kind == Result::JudgeFailure)
		fprintf(stderr, "judgebridge: %s (judgemessage.txt cannot hold it)\n", o.Message.c_str());
	else
		fprintf(stderr, "judgebridge: %s\n", error.c_str());
	return 1;
}
