// tripsolve: the jury's answer of a trip test, the cost of a cheapest
// itinerary, and on request the itinerary itself as a contestant's output
// that tripjudge accepts with that answer.
//
// Exit status: 0 solved; 1 no itinerary exists; 2 the file cannot be read or
// is not a well-formed test (a file above the bound of a test's size
// included); 64 the command line is wrong.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "cp866.h"
#include "problemcommand.h"
#include "problemload.h"
#include "routenet.h"
#include "terminalhint.h"

// A build as a contestant's submission, which a contest system starts with
// no arguments, defines TRIPSOLVE_AS_SUBMISSION in this header: it then
// reads UTF-8 on standard input and writes the itinerary in UTF-8.
#if __has_include("submission.h")
#include "submission.h"
#endif

static constexpr int Solved = 0, NoItinerary = 1, NotATest = 2;

static const char Usage[] = "Usage: tripsolve [--itinerary] [--text utf8|cp866 (default cp866)] PROBLEM\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Prints the cost of a cheapest itinerary of the trip test PROBLEM (\"-\": standard\n"
	      "input) and a line end: the jury's answer file.\n"
	      "  --itinerary  print a whole contestant's output of that cost instead: the cost,\n"
	      "               then one leg a line, a city's name, a blank and the day\n"
	      "  --text utf8   PROBLEM is in UTF-8 with LF line ends, and so is the output\n"
	      "  --text cp866  both are in code page 866 with CR LF, as tripjudge reads\n"
	      "                (the default)\n"
	      "  --help, --version\n"
	      "A file of more than 1048576 bytes (1 MiB) is no test and is not read.\n"
	      "Exit status: 0 solved, 1 no itinerary exists, 2 PROBLEM cannot be read or is not\n"
	      "a well-formed test (tripcheck tells why), 64 the command line is wrong.\n", stdout);
}

// The judge's bytes of a name as the output's form wants them.
static std::string
nameInForm(const CityEntry &city, TextForm form)
{
	std::string s;
	for (int i = 0; i < city.Name.Length; i++) {
		uint8_t b = city.Name.Bytes[i];
		if (form == TextForm::Utf8) {
			char utf8[3];
			s.append(utf8, cp866ToUtf8(b, utf8));
		} else {
			s += (char)b;
		}
	}
	return s;
}

static std::string
answerText(const TripPlan &plan, bool itinerary, TextForm form)
{
	const char *end = form == TextForm::Utf8 ? "\n" : "\r\n";
	std::string out = std::to_string(plan.Cost) + end;
	if (itinerary)
		for (int k = 0; k < plan.Legs; k++)
			out += nameInForm(CityTable[plan.Leg[k].City], form) + " " + std::to_string(plan.Leg[k].Day) + end;
	return out;
}

static void
notATest(const char *problem, int line, const std::string &why)
{
	fprintf(stderr, "tripsolve: %s is not a well-formed test (tripcheck tells all): ", problem);
	if (line > 0)
		fprintf(stderr, "line %d: ", line);
	fprintf(stderr, "%s\n", why.c_str());
}

static int
solve(const char *problem, bool itinerary, const ProblemCommand &command)
{
	std::string bytes;
	ProblemFileRead read = readProblemFileBytes(problem, bytes);
	if (read.Result == FileRead::Unreadable) {
		fprintf(stderr, "tripsolve: cannot read %s: %s\n", problem, strerror(read.Error));
		return NotATest;
	}
	if (read.Result == FileRead::TooLarge) {
		notATest(problem, 0, tooLargeText(read));
		return NotATest;
	}
	CheckReport report = checkProblem(bytes, command.Form);
	if (!report.WellFormed) {
		const Finding &f = report.Faults.front();
		notATest(problem, f.Line, f.Text);
		return NotATest;
	}
	if (!report.Feasible) {
		fprintf(stderr, "tripsolve: %s: %s\n", problem, report.Faults.front().Text.c_str());
		return NoItinerary;
	}
	std::string out = answerText(report.Plan, itinerary, command.Form);
	if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
		fprintf(stderr, "tripsolve: cannot write the answer: %s\n", strerror(errno));
		return NotATest;
	}
	if (!command.FormGiven && showsGarbled(out))
		fputs("tripsolve: hint: the names are in code page 866, as tripjudge reads them, which a UTF-8 "
		      "terminal shows garbled: read them through iconv -f CP866 -t UTF-8, or solve the test "
		      "in UTF-8 with --text utf8\n", stderr);
	return Solved;
}

int
main(int argc, char *argv[])
{
#ifdef TRIPSOLVE_AS_SUBMISSION
	static char name[] = "tripsolve", itineraryWord[] = "--itinerary", text[] = "--text", utf8[] = "utf8", input[] = "-";
	static char *words[] = { name, itineraryWord, text, utf8, input };
	(void)argc;
	(void)argv;
	argc = 5;
	argv = words;
#endif
	ProblemCommand command;
	bool itinerary = false;
	const ToolCommand tool = { "tripsolve", JUDGES_VERSION, Usage, printHelp };
	if (std::optional<int> end = readProblemCommand(argc, argv, tool, { { "itinerary", &itinerary } }, command))
		return *end;
	if (command.Problem == nullptr)
		return refuseCommand(tool, "no PROBLEM");
	return solve(command.Problem, itinerary, command);
}
