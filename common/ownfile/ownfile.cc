// The POSIX side of the own-file create.

#include "ownfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Why the open itself failed. Under O_NOFOLLOW a symbolic link as the last
// name fails with ELOOP, as a loop on the path before it does: only a look
// at the name tells them apart. A FIFO with no reader, a socket or a device
// without its driver fails with ENXIO.
static int
openFailure(int err, const char *name)
{
	struct stat st;
	if (err == ELOOP && lstat(name, &st) == 0 && S_ISLNK(st.st_mode))
		return OwnFileSymbolicLink;
	if (err == ENXIO)
		return OwnFileNotRegular;
	return err;
}

// Cuts an opened name to length 0 once it is known to be a file of the
// caller's own: a regular file with no other name. Cutting anything else
// could destroy a file that someone linked there. An empty file is left
// uncut, which is the same file: on ext4 a cut marks the file for an early
// write-back at its close (auto_da_alloc), which a fresh res.out, created
// empty, would pay for nothing, and its removal waits for it. Gives 0 or
// the reason.
static int
cutOwnFile(int fd)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return errno;
	if (!S_ISREG(st.st_mode))
		return OwnFileNotRegular;
	if (st.st_nlink != 1)
		return OwnFileOtherLinks;
	int r = 0;
	while (st.st_size != 0 && (r = ftruncate(fd, 0)) != 0 && errno == EINTR) {
	}
	if (r != 0)
		return errno;
	// O_NONBLOCK was for the open only; the writes go as to any file.
	int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
		return errno;
	return 0;
}

int
createOwnFile(const char *name, int *reason)
{
	int fd;
	do
		fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
	while (fd < 0 && errno == EINTR);
	if (fd < 0) {
		*reason = openFailure(errno, name);
		return -1;
	}
	int r = cutOwnFile(fd);
	if (r != 0) {
		close(fd);
		*reason = r;
		return -1;
	}
	return fd;
}
