// plainjudge: the generic judge. It accepts a contestant's output when diff
// finds it equal to the jury's answer once white space and blank lines are
// ignored, records the decision in "res.out" and ends with the verdict code
// as its exit status.

#include <cstdio>
#include <sys/stat.h>

#include "diff.h"
#include "exits.h"
#include "verdict.h"

static void
usage(const char *progname)
{
	fprintf(stderr, "Usage: %s <answer file> <output file>\r\n", progname);
}

int
main(int argc, char *argv[])
{
	// A program started with no words at all has no name to print.
	const char *progname = argc > 0 && argv[0] != nullptr ? argv[0] : "";

	if (argc < 3) {
		usage(progname);
		return EXIT_USAGE;
	}

	// From here on any earlier verdict is gone.
	FILE *retcode = openVerdictFile(progname);

	// Anything that exists counts as present, a directory included; its
	// readability is diff's affair.
	struct stat st;
	if (stat(argv[2], &st) != 0) {
		fputs("Wrong output format\r\n", stdout);
		recordCodeOnly(retcode, EXIT_NO_OUTPUT);
		closeVerdictFile(retcode);
		return EXIT_NO_OUTPUT;
	}

	if (diffMatches(argv[1], argv[2])) {
		recordVerdict(retcode, EXIT_ACCEPTED, "OK");
		closeVerdictFile(retcode);
		return EXIT_ACCEPTED;
	}
	recordVerdict(retcode, EXIT_REJECTED, "Wrong answer");
	closeVerdictFile(retcode);
	return EXIT_REJECTED;
}
