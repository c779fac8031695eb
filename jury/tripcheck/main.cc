// tripcheck: the input validator of the trip problem. It reads a problem
// file and says whether it is a well-formed test, listing every fault with
// its line and what tripjudge would make of the file.
//
// Exit status: 0 valid, 1 invalid, 2 the input cannot be read or the report
// cannot be written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "problemcommand.h"
#include "problemload.h"

static constexpr int Valid = 0, Invalid = 1, Unreadable = 2;

static const char Usage[] = "Usage: tripcheck [--text utf8] [PROBLEM]\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Checks that the trip test PROBLEM (standard input when it is missing or \"-\")\n"
	      "is well formed, and lists every fault with its line and what tripjudge would\n"
	      "make of the file.\n"
	      "  --text utf8  PROBLEM is in UTF-8 with LF line ends (otherwise code page 866\n"
	      "               with CR LF, as tripjudge reads)\n"
	      "  --help, --version\n"
	      "Exit status: 0 valid, 1 invalid, 2 the input cannot be read or the report\n"
	      "cannot be written.\n", stdout);
}

static void
printFinding(const char *path, const char *kind, const Finding &f)
{
	printf("%s:", path);
	if (f.Line > 0)
		printf("%d:", f.Line);
	printf(" %s%s\n", kind, f.Text.c_str());
}

static int
check(const char *path, TextForm form)
{
	std::string bytes;
	if (!readWholeFile(path, bytes)) {
		fprintf(stderr, "tripcheck: cannot read %s: %s\n", path, strerror(errno));
		return Unreadable;
	}
	CheckReport r = checkProblem(bytes, form);
	const char *shown = strcmp(path, "-") == 0 ? "(standard input)" : path;
	for (const Finding &f : r.Faults)
		printFinding(shown, "", f);
	for (const Finding &f : r.JudgeReads)
		printFinding(shown, "", f);
	for (const Finding &f : r.Warnings)
		printFinding(shown, "warning: ", f);
	if (r.valid())
		printf("%s: valid: %d %s besides the home city, %d %s; a cheapest itinerary costs %lld\n", shown,
		    r.Cities, r.Cities == 1 ? "city" : "cities", r.Flights, r.Flights == 1 ? "flight" : "flights",
		    (long long)r.Optimum);
	else
		printf("%s: invalid: %zu %s\n", shown, r.Faults.size(), r.Faults.size() == 1 ? "fault" : "faults");
	return r.valid() ? Valid : Invalid;
}

int
main(int argc, char *argv[])
{
	ProblemCommand command;
	if (std::optional<int> end = readProblemCommand(argc, argv, { "tripcheck", JUDGES_VERSION, Usage, printHelp, Unreadable },
		{}, command))
		return *end;
	int status = check(command.Problem == nullptr ? "-" : command.Problem, command.Form);
	// A report that was lost must not pass for a check: the jury reads it.
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr, "tripcheck: cannot write the report: %s\n", strerror(errno));
		return Unreadable;
	}
	return status;
}
