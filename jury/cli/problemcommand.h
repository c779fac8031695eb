// The command line of a jury's tool that reads one trip test: --help,
// --version, --text utf8, the tool's own flags and at most one PROBLEM,
// read in the order given. tripcheck and tripsolve share it, so that they
// take and refuse the same words with the same messages.
#ifndef JURY_CLI_PROBLEMCOMMAND_H
#define JURY_CLI_PROBLEMCOMMAND_H

#include <initializer_list>
#include <optional>

#include "judgetext.h"

// What a tool is called and says about its command line.
struct ToolCommand {
	const char *Name;	// for messages and --version
	const char *Version;	// for --version
	const char *Usage;	// written to standard error after a refusal
	void (*PrintHelp)();	// --help
	int Refused;		// the exit status of a refused command line
};

// A flag of the tool's own, such as tripsolve's --itinerary.
struct ToolFlag {
	const char *Name;	// without its leading "--"
	bool *Set;
};

struct ProblemCommand {
	TextForm Form = TextForm::Judge;
	const char *Problem = nullptr;	// none given
};

// Reads argv into command. Returns the exit status to end with at once:
// 0 after --help or --version has been printed, tool.Refused after an
// unknown option or a second PROBLEM has been reported; nothing when the
// tool goes on.
std::optional<int> readProblemCommand(int argc, char **argv, const ToolCommand &tool,
    std::initializer_list<ToolFlag> flags, ProblemCommand &command);

#endif
