/*
 * Turns argv into a ProblemCommand: readCommandWords sorts the words by one option table, then the
 * loop stores each in command or sets a tool's flag.
 */
#include "problemcommand.h"

#include <vector>

std::optional<int>
readProblemCommand(int argc, char **argv, const ToolCommand &tool, std::initializer_list<ToolFlag> flags,
    ProblemCommand &command)
{
	// --text first, then the tool's flags in their order.
	std::vector<OptionRule> options = { { "text", true } };
	// The position counts: w.Option indexes this table, so option 2 sets flags.begin()[1], the
	// second flag.
	for (const ToolFlag &f : flags)
		options.push_back({ f.Name, false });
	std::vector<CommandWord> words;
	if (std::optional<int> end = readCommandWords(argc, argv, tool, options, words))
		return end;
	for (const CommandWord &w : words) {
		if (w.Option == Operand) {
			// Needs command.Problem null on entry; a second operand is refused even when it
			// repeats the first.
			if (command.Problem != nullptr)
				return refuseCommand(tool, "one PROBLEM only");
			command.Problem = w.Value;
		} else if (w.Option == 0) {
			std::optional<TextForm> form = textFormNamed(w.Value);
			if (!form)
				return refuseValue(tool, "text", w.Value);
			command.Form = *form;
			command.FormGiven = true;
		} else {
			*flags.begin()[w.Option - 1].Set = true;
		}
	}
	return std::nullopt;
}
