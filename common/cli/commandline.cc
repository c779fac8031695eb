// getopt_long in its in-order mode (the "-" of the option string hands over
// each operand where it stands, so that a fault is told at the first word
// that has one), or, where the first operand ends the options, stopping
// there ("+"); the ":" makes a missing value a code of its own. Its own
// messages are off: the tool says what is wrong in the system's words.
// getopt_long would also take an abbreviation such as --hel; a tool takes
// an option by its whole name only, so that every script spells a command
// line in one of the two forms, and a new option never makes an old
// abbreviation ambiguous.

#include "commandline.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string_view>

static constexpr int Help = 256, Version = 257, FirstOwn = 258;
// getopt_long's code for a word that is no option, with "-" first in the
// option string.
static constexpr int OperandCode = 1;

int
refuseCommand(const ToolCommand &tool, const std::string &why)
{
	fprintf(stderr, "%s: %s\n%s", tool.Name, why.c_str(), tool.Usage);
	return UsageError;
}

int
refuseValue(const ToolCommand &tool, const char *option, const char *value)
{
	return refuseCommand(tool, std::string("bad value for --") + option + ": " + value);
}

// The option a word names, without a value given after "=".
static std::string
optionWord(const char *word)
{
	const char *eq = strncmp(word, "--", 2) == 0 ? strchr(word, '=') : nullptr;
	return eq == nullptr ? std::string(word) : std::string(word, (size_t)(eq - word));
}

// Whether word is "--NAME" or "--NAME=VALUE" itself, no abbreviation.
static bool
namesInFull(const char *word, const char *name)
{
	return strncmp(word, "--", 2) == 0 && optionWord(word) == std::string("--") + name;
}

std::optional<int>
readCommandWords(int argc, char **argv, const ToolCommand &tool, const std::vector<OptionRule> &own,
    std::vector<CommandWord> &words)
{
	std::vector<option> options = {
		{ "help", no_argument, nullptr, Help },
		{ "version", no_argument, nullptr, Version },
	};
	for (const OptionRule &o : own)
		options.push_back({ o.Name, o.TakesValue ? required_argument : no_argument, nullptr,
		    FirstOwn + (int)(&o - own.data()) });
	options.push_back({ nullptr, 0, nullptr, 0 });

	// -h is --help's one short form.
	const char *optionString = tool.OperandEndsOptions ? "+:h" : "-:h";
	opterr = 0;
	optind = 0;	// glibc: start afresh
	for (;;) {
		int at = optind == 0 ? 1 : optind;
		int c = getopt_long(argc, argv, optionString, options.data(), nullptr);
		if (c == -1)
			break;
		if (c == 'h') {
			if (std::string_view(argv[at]) != "-h")	// in a cluster such as -hx
				return refuseCommand(tool, std::string("unknown option ") + argv[at]);
			tool.PrintHelp();
			return 0;
		}
		if (c == OperandCode) {
			words.push_back({ Operand, optarg });
			continue;
		}
		const char *word = argv[at];
		// The option getopt_long matched, if any: on a fault it is in
		// optopt, and a match by abbreviation is no match.
		int code = c == '?' || c == ':' ? optopt : c;
		const option *matched = nullptr;
		for (const option &o : options)
			if (o.name != nullptr && o.val == code)
				matched = &o;
		if (matched == nullptr || !namesInFull(word, matched->name)) {
			if (word[0] == '-' && word[1] != '-' && optopt > 0)
				return refuseCommand(tool, std::string("unknown option -") + (char)optopt);
			return refuseCommand(tool, "unknown option " + optionWord(word));
		}
		if (c == ':')
			return refuseCommand(tool, optionWord(word) + " needs a value");
		if (c == '?')
			return refuseCommand(tool, optionWord(word) + " takes no value");
		if (c == Help) {
			tool.PrintHelp();
			return 0;
		}
		if (c == Version) {
			printf("%s %s\n", tool.Name, tool.Version);
			return 0;
		}
		words.push_back({ c - FirstOwn, optarg });
	}
	// What follows "--" is operands all.
	for (int i = optind; i < argc; i++)
		words.push_back({ Operand, argv[i] });
	return std::nullopt;
}

std::optional<TextForm>
textFormNamed(const char *word)
{
	if (strcmp(word, "utf8") == 0)
		return TextForm::Utf8;
	if (strcmp(word, "cp866") == 0)
		return TextForm::Judge;
	return std::nullopt;
}
