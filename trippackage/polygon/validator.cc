// The trip problem's input validator for Polygon: tripcheck's rules on the
// test on standard input, in UTF-8 with LF line ends (Polygon's form of its
// tests). Every fault goes to standard error with its line; the exit status
// is 0 for a valid test, 1 for an invalid one, 2 when the input cannot be
// read. scripts/package-format makes the one source files/val.cpp of it and
// the jury's model over the standard C library's host.

#include "check.h"
#include "hoststdio.h"
#include "judgetext.h"

#include <cstdio>
#include <string>

static constexpr int Valid = 0, Invalid = 1, Unreadable = 2;

// The judge's reader stops a broken file with a run-time error line on its
// console: the faults already say it.
static void
dropConsole(const uint8_t *, size_t)
{
}

int
main()
{
	std::string bytes;
	char buffer[65536];
	size_t n;
	while ((n = fread(buffer, 1, sizeof buffer, stdin)) > 0)
		bytes.append(buffer, n);
	if (ferror(stdin)) {
		fputs("tripcheck: cannot read the test on standard input\n", stderr);
		return Unreadable;
	}
	hostSetConsoleWriter(dropConsole);
	CheckReport r = checkProblem(bytes, TextForm::Utf8);
	for (const Finding &f : r.Faults)
		fprintf(stderr, "line %d: %s\n", f.Line, f.Text.c_str());
	for (const Finding &f : r.Warnings)
		fprintf(stderr, "line %d: warning: %s\n", f.Line, f.Text.c_str());
	return r.valid() ? Valid : Invalid;
}
