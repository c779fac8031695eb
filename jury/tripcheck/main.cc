// tripcheck: the input validator of the trip problem. It reads a problem
// file and says whether it is a well-formed test, listing every fault with
// its line and what tripjudge would make of the file.
//
// Exit status: 0 valid, 1 invalid (a file above the bound of a test's size
// included), 2 the input cannot be read or the report cannot be written,
// 64 the command line is wrong.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "problemcommand.h"
#include "problemload.h"

static constexpr int Valid = 0, Invalid = 1, Unreadable = 2;

static const char Usage[] = "Usage: tripcheck [--text utf8|cp866 (default cp866)] [PROBLEM]\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Checks that the trip test PROBLEM (standard input when it is missing or \"-\")\n"
	      "is well formed, and lists every fault with its line and what tripjudge would\n"
	      "make of the file.\n"
	      "  --text utf8   PROBLEM is in UTF-8 with LF line ends\n"
	      "  --text cp866  PROBLEM is in code page 866 with CR LF, as tripjudge reads\n"
	      "                (the default)\n"
	      "  --help, --version\n"
	      "A file of more than 1048576 bytes (1 MiB) is invalid unread; at most 100 faults\n"
	      "are listed, and the others counted.\n"
	      "Exit status: 0 valid, 1 invalid, 2 the input cannot be read or the report\n"
	      "cannot be written, 64 the command line is wrong.\n", stdout);
}

static void
printFinding(const char *path, const char *kind, const Finding &f)
{
	printf("%s:", path);
	if (f.Line > 0)
		printf("%d:", f.Line);
	printf(" %s%s\n", kind, f.Text.c_str());
}

static const char *
plural(size_t n, const char *one, const char *more)
{
	return n == 1 ? one : more;
}

static int
check(const char *path, TextForm form)
{
	std::string bytes;
	ProblemFileRead read = readProblemFileBytes(path, bytes);
	if (read.Result == FileRead::Unreadable) {
		fprintf(stderr, "tripcheck: cannot read %s: %s\n", path, strerror(read.Error));
		return Unreadable;
	}
	const char *shown = strcmp(path, "-") == 0 ? "(standard input)" : path;
	if (read.Result == FileRead::TooLarge) {
		printFinding(shown, "", Finding{ 0, tooLargeText(read) });
		printf("%s: invalid: 1 fault\n", shown);
		return Invalid;
	}
	CheckReport r = checkProblem(bytes, form);
	for (const Finding &f : r.Faults)
		printFinding(shown, "", f);
	if (r.FaultCount > r.Faults.size()) {
		size_t more = r.FaultCount - r.Faults.size();
		printf("%s: ... and %zu more %s\n", shown, more, plural(more, "fault", "faults"));
	}
	for (const Finding &f : r.JudgeReads)
		printFinding(shown, "", f);
	for (const Finding &f : r.Warnings)
		printFinding(shown, "warning: ", f);
	if (r.valid())
		printf("%s: valid: %d %s besides the home city, %d %s; a cheapest itinerary costs %lld\n", shown,
		    r.Cities, plural((size_t)r.Cities, "city", "cities"), r.Flights, plural((size_t)r.Flights, "flight", "flights"),
		    (long long)r.Optimum);
	else
		printf("%s: invalid: %zu %s\n", shown, r.FaultCount, plural(r.FaultCount, "fault", "faults"));
	return r.valid() ? Valid : Invalid;
}

int
main(int argc, char *argv[])
{
	ProblemCommand command;
	const ToolCommand tool = { "tripcheck", JUDGES_VERSION, Usage, printHelp };
	if (std::optional<int> end = readProblemCommand(argc, argv, tool, {}, command))
		return *end;
	int status = check(command.Problem == nullptr ? "-" : command.Problem, command.Form);
	// A report that was lost must not pass for a check: the jury reads it.
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr, "tripcheck: cannot write the report: %s\n", strerror(errno));
		return Unreadable;
	}
	return status;
}
