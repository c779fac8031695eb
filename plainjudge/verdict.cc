// The verdict file of plainjudge. Every line end the judge writes is CR LF:
// that is the byte form of "res.out" that contest systems read, the same for
// both judges.

#include "verdict.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The verdict is at most 17 bytes, so with a 512-byte buffer nothing reaches
// the file before it is closed: a reader sees it empty or complete.
static char verdictBuffer[512];

// Why the open itself failed. The name has no directory part, so with
// O_NOFOLLOW a loop can only be "res.out" being a symbolic link; a FIFO with
// no reader, a socket or a device without its driver fails with ENXIO.
static const char *
openFailure(int err)
{
	if (err == ELOOP)
		return "Is a symbolic link";
	if (err == ENXIO)
		return "Is not a regular file";
	return strerror(err);
}

// Cuts an open "res.out" to length 0 once it is known to be a file of the
// judge's own: a regular file with no other name. Cutting anything else
// could destroy a file that a contestant's program linked there. Gives the
// reason when it is not, or nullptr.
static const char *
cutOwnFile(int fd)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return strerror(errno);
	if (!S_ISREG(st.st_mode))
		return "Is not a regular file";
	if (st.st_nlink != 1)
		return "Has more than one link";
	if (ftruncate(fd, 0) != 0)
		return strerror(errno);
	// O_NONBLOCK was for the open only; the writes go as to any file.
	int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
		return strerror(errno);
	return nullptr;
}

// Opens "res.out" as a file of the judge's own, or gives -1 and the reason.
// A contestant's program may have run in this directory and planted the
// name, so it is never followed as a symbolic link, never waited on (a FIFO
// would block an open for writing) and cut only after the check. The handle
// is close-on-exec so that diff does not inherit it.
static int
openOwnFile(const char **reason)
{
	int fd = open("res.out", O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
	if (fd < 0) {
		*reason = openFailure(errno);
		return -1;
	}
	*reason = cutOwnFile(fd);
	if (*reason != nullptr) {
		close(fd);
		return -1;
	}
	return fd;
}

// Create "res.out" or cut it to length 0. When it cannot be created no
// verdict can be recorded; say so on standard error and let the run go on,
// so that the exit status still carries the decision.
FILE *
openVerdictFile(const char *progname)
{
	const char *reason = nullptr;
	int fd = openOwnFile(&reason);
	FILE *retcode = fd >= 0 ? fdopen(fd, "w") : nullptr;
	if (fd >= 0 && retcode == nullptr) {
		reason = strerror(errno);
		close(fd);
	}
	if (retcode == nullptr) {
		fprintf(stderr, "%s: cannot create res.out: %s\r\n", progname, reason);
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
