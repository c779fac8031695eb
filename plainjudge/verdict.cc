// The verdict file of plainjudge. Every line end the judge writes is CR LF:
// that is the byte form of "res.out" that contest systems read, the same for
// both judges.

#include "verdict.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The verdict is at most 17 bytes, so with a 512-byte buffer nothing reaches
// the file before it is closed: a reader sees it empty or complete.
static char verdictBuffer[512];

// Create "res.out" or cut it to length 0. The handle is close-on-exec so that
// diff does not inherit it. When the file cannot be created no verdict can be
// recorded; say so on standard error and let the run go on, so that the exit
// status still carries the decision.
FILE *
openVerdictFile(const char *progname)
{
	int fd = open("res.out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	if (fd < 0) {
		int err = errno;
		fprintf(stderr, "%s: cannot create res.out: %s\r\n", progname,
		    strerror(err));
		return nullptr;
	}
	FILE *retcode = fdopen(fd, "w");
	if (retcode == nullptr) {
		int err = errno;
		close(fd);
		fprintf(stderr, "%s: cannot create res.out: %s\r\n", progname,
		    strerror(err));
		return nullptr;
	}
	setvbuf(retcode, verdictBuffer, _IOFBF, sizeof verdictBuffer);
	return retcode;
}

// The missing-output verdict is the code alone: one byte, no line end.
void
recordCodeOnly(FILE *retcode, int code)
{
	if (retcode != nullptr)
		fprintf(retcode, "%d", code);
}

void
recordVerdict(FILE *retcode, int code, const char *message)
{
	if (retcode != nullptr)
		fprintf(retcode, "%d\r\n%s\r\n", code, message);
}

// Write errors and close errors are not examined: the exit status carries
// the decision whatever happens to the file.
void
closeVerdictFile(FILE *retcode)
{
	if (retcode != nullptr)
		fclose(retcode);
}
