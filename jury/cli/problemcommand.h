// The command line of a jury's tool that reads one trip test: --help,
// --version, --text utf8|cp866, the tool's own flags and at most one PROBLEM,
// read in the order given. tripcheck and tripsolve share it, so that they
// take and refuse the same words with the same messages.
#ifndef JURY_CLI_PROBLEMCOMMAND_H
#define JURY_CLI_PROBLEMCOMMAND_H

#include <initializer_list>
#include <optional>

#include "commandline.h"
#include "judgetext.h"

// A flag of the tool's own, such as tripsolve's --itinerary.
struct ToolFlag {
	const char *Name;	// without its leading "--"
	bool *Set;
};

struct ProblemCommand {
	TextForm Form = TextForm::Judge;
	bool FormGiven = false;		// --text was on the command line
	const char *Problem = nullptr;	// none given
};

// Reads argv into command. Returns the exit status to end with at once:
// 0 after --help or --version has been printed, UsageError after a word
// that is refused has been reported; nothing when the tool goes on.
std::optional<int> readProblemCommand(int argc, char **argv, const ToolCommand &tool,
    std::initializer_list<ToolFlag> flags, ProblemCommand &command);

#endif
