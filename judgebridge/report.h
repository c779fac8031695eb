// How each contest system is told an outcome: exit status, files and
// messages.
#ifndef JUDGEBRIDGE_REPORT_H
#define JUDGEBRIDGE_REPORT_H

#include <string>
#include <vector>

#include "outcome.h"

enum class Protocol { Package, Testlib, Ejudge, Cms };

// Where an outcome goes beside the exit status.
struct Destination {
	std::string feedbackDir;	// package: judgemessage.txt goes here
	std::vector<std::string> ignoredFlags;	// package: the validator flags after it
	std::string resultFile;		// testlib: the message goes here instead
	bool appes = false;		// testlib: as XML
	bool stdoutClosed = false;	// cms: the outcome cannot be written
};

// Reports the outcome and returns the exit status.
int report(Protocol protocol, const Outcome &o, const std::string &judgeName, const Destination &to);

#endif
