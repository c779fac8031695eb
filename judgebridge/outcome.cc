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

// The verdicts of each judge, as their files hold them.
struct Known {
	const char *bytes;
	int exitStatus;
	Result result;
	const char *message;
};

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
	if (!run.error.empty())
		return failure(run.error);
	if (run.exitStatus < 0)
		return failure(std::string(name) + " was ended by signal " + std::to_string(run.signal));
	if (judge == JudgeKind::Trip && run.exitStatus != 0) {
		if (run.screen.rfind("Runtime error ", 0) == 0)
			return failure("tripjudge stopped: " + firstLine(run.screen));
		return failure("tripjudge ended with exit status " + std::to_string(run.exitStatus));
	}
	if (judge == JudgeKind::Plain && run.exitStatus == 4)
		return failure("plainjudge gave its usage message (exit status 4)");
	if (!run.hasVerdictFile)
		return failure(std::string(name) + " recorded no verdict (exit status " + std::to_string(run.exitStatus) + ")");

	const Known *table = judge == JudgeKind::Trip ? tripVerdicts : plainVerdicts;
	size_t n = judge == JudgeKind::Trip ? std::size(tripVerdicts) : std::size(plainVerdicts);
	for (size_t i = 0; i < n; i++) {
		const Known &k = table[i];
		if (run.verdictFile != k.bytes)
			continue;
		if (run.exitStatus != k.exitStatus)
			break;
		std::string message = k.message != nullptr ? k.message : firstLine(run.screen);
		if (message.empty())
			message = "Wrong output format";
		return { k.result, message };
	}
	return failure(std::string(name) + "'s res.out \"" + shownText(run.verdictFile) + "\" does not go with its exit status " +
	    std::to_string(run.exitStatus));
}

Outcome
readOutcome(JudgeKind judge, const JudgeRun &run)
{
	Outcome o = judged(judge, run);
	o.notes = run.notes;
	return o;
}
