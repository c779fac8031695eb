// What a judge's run means, whichever protocol reports it.
#ifndef JUDGEBRIDGE_OUTCOME_H
#define JUDGEBRIDGE_OUTCOME_H

#include <string>

#include "judgerun.h"

enum class JudgeKind { Plain, Trip };

enum class Result { Accepted, WrongAnswer, PresentationError, JudgeFailure };

struct Outcome {
	Result Kind;
	std::string Message;	// the judge's own message, or what failed
	std::string Notes = {};	// the judge's standard error, for the jury only
	// Why the output was rejected, one line each: the jury's, and one safe
	// to show the team; and the judging drawn (SVG). Empty where none.
	std::string Reason = {};
	std::string TeamReason = {};
	std::string Image = {};
};

// Reads a finished run. Anything but a verdict the judge can give, with the
// exit status that goes with it, is a judge failure: never a verdict.
Outcome readOutcome(JudgeKind judge, const JudgeRun &run);

#endif
