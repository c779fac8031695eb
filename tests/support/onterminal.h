// Running a built program with its standard error on a pseudo-terminal of a
// known width and its standard output in a file, for the tests of what a
// program shows only on a terminal (the jury's runners' progress line).
#ifndef TESTS_SUPPORT_ONTERMINAL_H
#define TESTS_SUPPORT_ONTERMINAL_H

#include <string>
#include <vector>

struct TerminalRun {
	int exitStatus = -1;	// -1 when a signal ended it
	std::string out;	// standard output, a file
	std::string terminal;	// every byte written to standard error, the terminal
};

// Runs argv in cwd (empty: the test's own) with standard input /dev/null;
// SIGALRM ends it after hangGuardSeconds. The terminal is raw (bytes pass
// unchanged) and says it has `columns` columns.
TerminalRun runWithStderrOnTerminal(const std::vector<std::string> &argv, const std::string &cwd = "",
    unsigned columns = 100, unsigned hangGuardSeconds = 240);

#endif
