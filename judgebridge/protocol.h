// The contest systems' protocols: how each names the judge's files on the
// command line, and how each is told an outcome (exit status, files and
// messages). Each protocol's reading and writing live in a file of its
// own: package.cc, testlib.cc, ejudge.cc, cms.cc.
#ifndef JUDGEBRIDGE_PROTOCOL_H
#define JUDGEBRIDGE_PROTOCOL_H

#include <string>
#include <vector>

#include "outcome.h"

enum class Protocol { Package, Testlib, Ejudge, Cms };

// The judge's files, as the contest system names them.
struct Files {
	const char *Input = nullptr;
	const char *Answer = nullptr;
	const char *Output = nullptr;	// nullptr: standard input
};

// Where an outcome goes beside the exit status.
struct Destination {
	std::string FeedbackDir;		// package: judgemessage.txt goes here
	std::vector<std::string> IgnoredFlags;	// package: the validator flags after it
	std::string ResultFile;			// testlib: the message goes here instead
	bool Appes = false;			// testlib: as XML
	bool StdoutClosed = false;		// cms: the outcome cannot be written
	bool TeamMessage = false;		// the reason goes to the team's channel too
	bool AdminMessage = false;		// cms: the jury's reason as CMS's message for administrators
	bool JudgeImage = false;		// package: judgeimage.svg goes here
};

// The protocol a word names; false when it names none.
bool protocolNamed(const std::string &word, Protocol &p);

// Whether the words after JUDGE are fewer than the protocol's three paths
// (testlib's --testset and --group with their values aside).
bool tooFewWords(Protocol p, const std::vector<std::string> &words);

// The protocol's words after JUDGE; false and a reason when they do not fit.
bool readProtocolWords(Protocol p, const std::vector<std::string> &words, Files &f, Destination &to, std::string &error);

// Reports the outcome and returns the exit status.
int report(Protocol p, const Outcome &o, const std::string &judgeName, const Destination &to);

// Each protocol's own reading and writing.
bool readPackageWords(const std::vector<std::string> &words, Files &f, Destination &to, std::string &error);
int reportPackage(const Outcome &o, const std::string &judgeName, const Destination &to);
bool readTestlibWords(const std::vector<std::string> &words, Files &f, Destination &to, std::string &error);
int reportTestlib(const Outcome &o, const std::string &judgeName, const Destination &to);
bool readEjudgeWords(const std::vector<std::string> &words, Files &f, std::string &error);
int reportEjudge(const Outcome &o, const std::string &judgeName);
bool readCmsWords(const std::vector<std::string> &words, Files &f, std::string &error);
int reportCms(const Outcome &o, const std::string &judgeName, const Destination &to);

// The one-line message of testlib and ejudge: the words that open it for
// each result (testlib's), then the message and the reason after a colon.
std::string testlibLine(const Outcome &o, const std::string &judgeName);

// The judge's standard error for the jury: for judgemessage.txt one line
// per line, each naming its source; for the one-line messages of testlib,
// ejudge and a CMS failure, a suffix in parentheses.
std::string noteText(const std::string &judgeName, const std::string &notes);
std::string noteSuffix(const std::string &judgeName, const std::string &notes);

#endif
