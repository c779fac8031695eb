// The private directory a judge runs in: made fresh for each run, holding
// short names for the judge's files, removed afterwards whatever happens,
// a signal included.
#ifndef JUDGEBRIDGE_JAIL_H
#define JUDGEBRIDGE_JAIL_H

#include <string>
#include <vector>

struct JudgeRun {
	bool started = false;
	int exitStatus = -1;	// -1 when a signal ended it
	int signal = 0;
	bool hasVerdictFile = false;
	std::string verdictFile;	// res.out as the judge left it
	std::string screen;		// what it wrote to standard output
	std::string error;		// why it could not be run
};

// Makes the directory; false and a reason when it cannot.
bool makeJail(std::string &error);

// Puts a short name in the directory for a file given by any path.
bool linkIntoJail(const char *path, const char *name, std::string &error);

// Copies standard input into a file of the directory.
bool copyStdinIntoJail(const char *name, std::string &error);

// Runs the judge in the directory with the given words and waits for it.
JudgeRun runInJail(const std::string &program, const std::vector<std::string> &words);

// Removes the directory and everything the run left in it.
void removeJail();

// From now on SIGINT, SIGTERM and SIGHUP end the judge and remove the
// directory before the bridge ends by the same signal.
void guardJail();

#endif
