// The command line of every tool around the judges (the jury's tools,
// tripexplain and judgebridge): long options spelt in full, "--opt value"
// or "--opt=value", "--" ending the options, --help (or -h) on standard
// output and --version, both with status 0, and every refusal a message
// naming the word at fault, the usage on standard error and status 64.
// getopt_long reads the words; this reader hands them to the tool in the
// order given, which judges their values.
#ifndef COMMON_CLI_COMMANDLINE_H
#define COMMON_CLI_COMMANDLINE_H

#include <optional>
#include <string>
#include <vector>

#include "judgetext.h"

// The exit status of a refused command line, the same in every tool
// (EX_USAGE of the BSD sysexits).
constexpr int UsageError = 64;

// What a tool is called and says about its command line.
struct ToolCommand {
	const char *Name;	// for messages and --version
	const char *Version;	// for --version
	const char *Usage;	// "Usage: ..." lines, written to standard error after a refusal
	void (*PrintHelp)();	// --help
	// The first operand ends the options: it and every word after it are
	// operands (a command to run, a protocol's own words), options or not.
	bool OperandEndsOptions = false;
};

// One of the tool's own options.
struct OptionRule {
	const char *Name;	// without its leading "--"
	bool TakesValue;
};

// A word of the command line as read: one of the tool's options, by its
// place in the list given, with its value (nullptr for a flag), or an
// operand, Option being Operand and Value the word.
struct CommandWord {
	int Option;
	const char *Value;
};
constexpr int Operand = -1;

// Reads argv into words. Returns the exit status to end with at once: 0
// after --help or --version has been printed, UsageError after an unknown
// option, an option without its value or a flag given one has been
// reported; nothing when the tool goes on.
std::optional<int> readCommandWords(int argc, char **argv, const ToolCommand &tool,
    const std::vector<OptionRule> &options, std::vector<CommandWord> &words);

// Reports "NAME: why" and the usage on standard error; returns UsageError.
int refuseCommand(const ToolCommand &tool, const std::string &why);

// Reports a value the option does not take; returns UsageError.
int refuseValue(const ToolCommand &tool, const char *option, const char *value);

// The words that --text takes in every tool: "utf8" (UTF-8 with LF line
// ends) and "cp866" (the judges' own text: code page 866 with CR LF).
// Returns the form, or nothing for another word.
std::optional<TextForm> textFormNamed(const char *word);

#endif
