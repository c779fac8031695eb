// getopt_long reads the words, in their order (the "-" of the option string
// hands over each PROBLEM where it stands, so that a fault is told at the
// first word that has one). An option is its whole name as a word of its
// own, so that every script spells a tool's command line one way:
// getopt_long alone would also take an abbreviation such as --hel and the
// form --text=utf8. "--" is an unknown option, not the end of the options;
// a PROBLEM named like an option is given as ./NAME.

#include "problemcommand.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <vector>

static constexpr int Help = 256, Version = 257, Text = 258, FirstFlag = 259;
// getopt_long's code for a word that is no option (with "-" first in the
// option string).
static constexpr int Operand = 1;

static std::optional<int>
refuse(const ToolCommand &tool, const char *what, const char *word)
{
	fprintf(stderr, "%s: %s%s\n%s", tool.Name, what, word, tool.Usage);
	return tool.Refused;
}

// Whether word is the option "--NAME" itself.
static bool
namesInFull(const char *word, const char *name)
{
	return strncmp(word, "--", 2) == 0 && strcmp(word + 2, name) == 0;
}

std::optional<int>
readProblemCommand(int argc, char **argv, const ToolCommand &tool, std::initializer_list<ToolFlag> flags,
    ProblemCommand &command)
{
	std::vector<option> options = {
		{ "help", no_argument, nullptr, Help },
		{ "version", no_argument, nullptr, Version },
		{ "text", required_argument, nullptr, Text },
	};
	for (const ToolFlag &f : flags)
		options.push_back({ f.Name, no_argument, nullptr, FirstFlag + (int)(&f - flags.begin()) });
	options.push_back({ nullptr, 0, nullptr, 0 });

	opterr = 0;
	for (;;) {
		int at = optind;
		if (at < argc && strcmp(argv[at], "--") == 0)
			return refuse(tool, "unknown option ", argv[at]);
		int index = -1;
		int c = getopt_long(argc, argv, "-:", options.data(), &index);
		if (c == -1)
			return std::nullopt;
		const char *word = argv[at];
		if (index >= 0 && !namesInFull(word, options[(size_t)index].name))
			return refuse(tool, "unknown option ", word);
		if (c == Help) {
			tool.PrintHelp();
			return 0;
		}
		if (c == Version) {
			printf("%s %s\n", tool.Name, tool.Version);
			return 0;
		}
		if (c == Text && strcmp(optarg, "utf8") == 0) {
			command.Form = TextForm::Utf8;
		} else if (c >= FirstFlag) {
			*flags.begin()[c - FirstFlag].Set = true;
		} else if (c != Operand) {
			// An unknown option, a --text of another form or none.
			return refuse(tool, "unknown option ", word);
		} else if (command.Problem == nullptr) {
			command.Problem = optarg;
		} else {
			return refuse(tool, "one PROBLEM only", "");
		}
	}
}
