// The verdict file of plainjudge. Every line end the judge writes is CR LF:
// that is the byte form of "res.out" that contest systems read, the same for
// both judges.

#include "verdict.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "ownfile.h"

// The verdict is at most 17 bytes, so with a 512-byte buffer nothing reaches
// the file before it is closed: a reader sees it empty or complete.
static char verdictBuffer[512];

// The words after "cannot create res.out: ". The name has no directory
// part, so a loop can only be "res.out" being a symbolic link.
static const char *
refusalText(int reason)
{
	switch (reason) {
	case OwnFileSymbolicLink:
	case ELOOP:
		return "Is a symbolic link";
	case OwnFileNotRegular:
		return "Is not a regular file";
	case OwnFileOtherLinks:
		return "Has more than one link";
	default:
		return strerror(reason);
	}
}

// Create "res.out" or cut it to length 0. When it cannot be created no
// verdict can be recorded; say so on standard error and let the run go on,
// so that the exit status still carries the decision.
FILE *
openVerdictFile(const char *progname)
{
	// A contestant's program may have run in this directory and planted
	// the name; the handle is close-on-exec, so diff does not inherit it.
	int reason = 0;
	int fd = createOwnFile("res.out", &reason);
	FILE *retcode = fd >= 0 ? fdopen(fd, "w") : nullptr;
	if (fd >= 0 && retcode == nullptr) {
		reason = errno;
		close(fd);
	}
	if (retcode == nullptr) {
		fprintf(stderr, "%s: cannot create res.out: %s\r\n", progname, refusalText(reason));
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
