// tripgen: writes a random well-formed test of the trip problem to standard
// output, the same bytes for the same seed and knobs on every machine.
//
// Exit status: 0 the test is written, 2 it cannot be written, 64 the
// command line is wrong.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "generate.h"
#include "commandline.h"
#include "judgetext.h"
#include "problemcommand.h"
#include "terminalhint.h"

// Turns the command line into a GenKnobs and prints the test that generateTest makes from it. main
// gets the arguments as words from readCommandWords and hands each option to setKnob, which checks
// the value and stores it. Generation starts only after every word was accepted and a seed was
// seen, so a refused command line writes no test. The text is recoded last, just before it is
// written.
static constexpr int Done = 0, CannotWrite = 2;

static const char Usage[] = "Usage: tripgen --seed S [--cities N] [--density P] [--few-days P] [--price LO-HI]\n"
		     "               [--day-cost LO-HI] [--work-days LO-HI] [--names latin|cyrillic|mixed]\n"
		     "               [--text utf8|cp866 (default cp866)]\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Writes a random well-formed trip test to standard output, the same bytes for the\n"
	      "same arguments on every machine. A round trip through every city is always\n"
	      "among the flights, so an itinerary exists.\n"
	      "  --seed S           the random sequence, 0 to 18446744073709551615 (required)\n"
	      "  --cities N         cities besides the home city, 1 to 10 (default 5)\n"
	      "  --density P        percent of the other pairs of cities with a flight (50)\n"
	      "  --few-days P       percent of flights on 1 to 3 weekdays only (30)\n"
	      "  --price LO-HI      flight prices, 0 to 32767 (10-1000)\n"
	      "  --day-cost LO-HI   cost of a day in a city, 0 to 32767 (0-100)\n"
	      "  --work-days LO-HI  working days in a city, 0 to 177 (0-5)\n"
	      "  --names SCRIPT     latin, cyrillic or mixed (mixed)\n"
	      "  --text utf8        UTF-8 with LF line ends\n"
	      "  --text cp866       code page 866 with CR LF, as tripjudge reads (the default)\n"
	      "  --help, --version\n"
	      "Exit status: 0 the test is written, 2 it cannot be written, 64 the command line\n"
	      "is wrong.\n", stdout);
}

static bool
parseNumber(const char *s, long long low, long long high, long long *v)
{
	// strtoull skips leading blanks and takes a sign, so "-1" would come back as
	// 18446744073709551615. Asking for a digit first refuses that, and the empty string too.
	if (*s < '0' || *s > '9')
		return false;
	char *end;
	errno = 0;
	unsigned long long u = strtoull(s, &end, 10);
	// errno catches overflow and *end catches a tail, as in "5x". The comparison with high is made
	// unsigned and comes first, so the cast to long long cannot wrap; high must not be negative.
	if (errno != 0 || *end != '\0' || u > (unsigned long long)high || (long long)u < low)
		return false;
	*v = (long long)u;
	return true;
}

static bool
parseRange(const char *s, int32_t high, Range *r)
{
	// Splits at the first dash: "10-1000" gives "10" and "1000", while "-5-9" leaves an empty low
	// part, which parseNumber refuses.
	const char *dash = strchr(s, '-');
	if (dash == nullptr)
		return false;
	std::string low(s, (size_t)(dash - s));
	long long lo, hi;
	// lo is the lower bound of the second number, so "7-7" passes and "9-5" does not. *r changes
	// only when both parts pass.
	if (!parseNumber(low.c_str(), 0, high, &lo) || !parseNumber(dash + 1, lo, high, &hi))
		return false;
	r->Low = (int32_t)lo;
	r->High = (int32_t)hi;
	return true;
}

// The knob an option sets from its value; false when the value is not one
// it takes.
enum Knob { Seed, Cities, Density, FewDays, Price, DayCost, WorkDays, Names, Text };

static bool
setCount(const char *v, int low, int high, int &knob)
{
	long long n;
	if (!parseNumber(v, low, high, &n))
		return false;
	knob = (int)n;
	return true;
}

static bool
setKnob(GenKnobs &knobs, bool &utf8, int knob, const char *v)
{
	switch (knob) {
	// Parsed apart from parseNumber, whose long long bound would cut off the upper half of the
	// 64-bit seeds.
	case Seed: {
		if (*v < '0' || *v > '9')
			return false;
		char *end;
		errno = 0;
		knobs.Seed = strtoull(v, &end, 10);
		return errno == 0 && *end == '\0';
	}
	case Cities:
		return setCount(v, 1, 10, knobs.Cities);
	case Density:
		return setCount(v, 0, 100, knobs.Density);
	case FewDays:
		return setCount(v, 0, 100, knobs.FewDays);
	case Price:
		return parseRange(v, 32767, &knobs.Price);
	case DayCost:
		return parseRange(v, 32767, &knobs.DayCost);
	case WorkDays:
		// The help text spells this bound out as 177, so the two must change together.
		return parseRange(v, mostWorkDays(), &knobs.WorkDays);
	case Names:
		if (strcmp(v, "latin") == 0)
			knobs.Names = NameScript::Latin;
		else if (strcmp(v, "cyrillic") == 0)
			knobs.Names = NameScript::Cyrillic;
		else if (strcmp(v, "mixed") == 0)
			knobs.Names = NameScript::Mixed;
		else
			return false;
		return true;
	// Text is the one knob left. An unknown name gives an empty optional, which equals no
	// TextForm, so utf8 becomes false and the value is refused.
	default:
		utf8 = textFormNamed(v) == TextForm::Utf8;
		return textFormNamed(v).has_value();
	}
}

int
main(int argc, char *argv[])
{
	const ToolCommand tool = { "tripgen", JUDGES_VERSION, Usage, printHelp };
	// In the order of enum Knob.
	const std::vector<OptionRule> options = { { "seed", true }, { "cities", true }, { "density", true },
		{ "few-days", true }, { "price", true }, { "day-cost", true }, { "work-days", true }, { "names", true },
		{ "text", true } };
	std::vector<CommandWord> words;
	if (std::optional<int> end = readCommandWords(argc, argv, tool, options, words))
		return *end;
	// A knob without an option keeps the value GenKnobs starts with; the help text states the
	// defaults separately.
	GenKnobs knobs;
	bool seeded = false, utf8 = false;
	for (const CommandWord &w : words) {
		if (w.Option == Operand)
			return refuseCommand(tool, std::string("no operand is taken: ") + w.Value);
		// w.Option serves both as a Knob and as an index into options, so the two orders must
		// match.
		if (!setKnob(knobs, utf8, w.Option, w.Value))
			return refuseValue(tool, options[(size_t)w.Option].Name, w.Value);
		seeded = seeded || w.Option == Seed;
	}
	if (!seeded)
		return refuseCommand(tool, "--seed is required");
	std::string test = generateTest(knobs);
	if (!utf8)
		test = judgeTextOf(test, TextForm::Utf8);
	// fwrite may only fill the buffer; the flush brings out a failure such as a full disk while
	// the status can still report it.
	if (fwrite(test.data(), 1, test.size(), stdout) != test.size() || fflush(stdout) != 0) {
		fprintf(stderr, "tripgen: cannot write the test: %s\n", strerror(errno));
		return CannotWrite;
	}
	if (!utf8 && showsGarbled(test))
		fputs("tripgen: hint: the test is in code page 866 with CR LF, as tripjudge reads it, which a UTF-8 "
		      "terminal shows garbled; --text utf8 writes it in UTF-8 with LF\n", stderr);
	return Done;
}
