/*
 * Turns a finished run into an outcome by elimination: a run error, a signal, an unfit exit status
 * and an absent verdict file each end in a failure before the file's bytes are looked up in the
 * judge's table. The signal check precedes the others that read the exit status, since a negative
 * one is no real status. Notes are attached last, to failures and verdicts alike.
 */
#include "outcome.h"

#include "shownbytes.h"

static std::string
firstLine(const std::string &text)
{
	size_t end = text.find_first_of("\r\n");
	return text.substr(0, end);
}

static Outcome
failure(std::string why)
{
	return { Result::JudgeFailure, why };
}

namespace {

// The verdicts of each judge, as their files hold them.
struct Known {
	const char *Bytes;
	int ExitStatus;
	Result Kind;
	const char *Message;
};

}

static const Known tripVerdicts[] = {
	{ "0\r\nOK\r\n", 0, Result::Accepted, "OK" },
	{ "1\r\nWrong answer\r\n", 0, Result::WrongAnswer, "Wrong answer" },
	{ "2\r\nWrong output format\r\n", 0, Result::PresentationError, "Wrong output format" },
	{ "2\r\nWrong format\r\n", 0, Result::PresentationError, "Wrong format" },
};

static const Known plainVerdicts[] = {
	{ "0\r\nOK\r\n", 0, Result::Accepted, "OK" },
	{ "2\r\nWrong answer\r\n", 2, Result::WrongAnswer, "Wrong answer" },
	{ "3", 3, Result::PresentationError, nullptr },	// the message went to the screen
};

static Outcome
judged(JudgeKind judge, const JudgeRun &run)
{
	const char *name = judge == JudgeKind::Trip ? "tripjudge" : "plainjudge";
	if (!run.Error.empty())
		return failure(run.Error);
	if (run.ExitStatus < 0)
		return failure(std::string(name) + " was ended by signal " + std::to_string(run.Signal));
	// Every row of tripVerdicts has exit status 0, so another status fails here without a look at
	// the verdict file.
	if (judge == JudgeKind::Trip && run.ExitStatus != 0) {
		if (run.Screen.rfind("Runtime error ", 0) == 0)
			return failure("tripjudge stopped: " + firstLine(run.Screen));
		return failure("tripjudge ended with exit status " + std::to_string(run.ExitStatus));
	}
	if (judge == JudgeKind::Plain && run.ExitStatus == 4)
		return failure("plainjudge gave its usage message (exit status 4)");
	if (!run.HasVerdictFile)
		return failure(std::string(name) + " recorded no verdict (exit status " + std::to_string(run.ExitStatus) + ")");

	const Known *table = judge == JudgeKind::Trip ? tripVerdicts : plainVerdicts;
	size_t n = judge == JudgeKind::Trip ? std::size(tripVerdicts) : std::size(plainVerdicts);
	for (size_t i = 0; i < n; i++) {
		const Known &k = table[i];
		if (run.VerdictFile != k.Bytes)
			continue;
		// No two rows of a table share their bytes, so a wrong status ends the search:
		// plainjudge's OK bytes with exit status 2 reach the failure below.
		if (run.ExitStatus != k.ExitStatus)
			break;
		// Only the "3" row has no message; the screen's first line stands in, empty when the
		// screen is empty or opens with a line end.
		std::string message = k.Message != nullptr ? k.Message : firstLine(run.Screen);
		if (message.empty())
			message = "Wrong output format";
		return { k.Kind, message };
	}
	return failure(std::string(name) + "'s res.out \"" + shownText(run.VerdictFile) + "\" does not go with its exit status " +
	    std::to_string(run.ExitStatus));
}

Outcome
readOutcome(JudgeKind judge, const JudgeRun &run)
{
	Outcome o = judged(judge, run);
	o.Notes = run.Notes;
	return o;
}
