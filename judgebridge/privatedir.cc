#include "privatedir.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "signals.h"

static char directoryPath[4096];
static volatile sig_atomic_t directoryMade;

const char *
privateDirectory()
{
	return directoryPath;
}

std::string
inPrivateDirectory(const char *name)
{
	return std::string(directoryPath) + "/" + name;
}

// The caller has checked that parent is no empty path.
bool
makePrivateDirectoryIn(const std::string &parent, std::string &error)
{
	int n = snprintf(directoryPath, sizeof directoryPath, "%s/judgebridge.XXXXXX", parent.c_str());
	if (n < 0 || (size_t)n >= sizeof directoryPath) {
		error = "cannot make a private directory in " + parent + ": the path is too long";
		return false;
	}
	SignalsHeld held;
	bool made = mkdtemp(directoryPath) != nullptr;
	int err = errno;
	directoryMade = made;
	if (!made)
		error = "cannot make a private directory in " + parent + ": " + strerror(err);
	return made;
}

bool
makePrivateDirectory(std::string &error)
{
	const char *tmp = getenv("TMPDIR");
	std::string first;
	for (const char *dir : { tmp, "/tmp", "." }) {
		if (dir == nullptr || *dir == '\0')
			continue;
		std::string why;
		if (makePrivateDirectoryIn(dir, why))
			return true;
		if (first.empty())
			first = why;
	}
	error = first;
	return false;
}

// Async-signal-safe: system calls on names in fixed buffers, no heap. Each
// directory is read again until nothing in it is left, since removing
// entries while reading them may skip some.
static void
removeTree(int parent, const char *name, int depth)
{
	int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	// A directory the judge closed to itself is opened again: it is the
	// bridge's to remove.
	if (fd < 0 && errno == EACCES && fchmodat(parent, name, 0700, 0) == 0)
		fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd >= 0) {
		alignas(8) char buf[2048];
		for (bool removed = true; removed;) {
			removed = false;
			lseek(fd, 0, SEEK_SET);
			for (;;) {
				long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
				if (n <= 0)
					break;
				for (long off = 0; off < n;) {
					// struct linux_dirent64: ino, off, reclen, type, name.
					const char *entry = buf + off;
					unsigned short reclen;
					memcpy(&reclen, entry + 16, sizeof reclen);
					unsigned char type = (unsigned char)entry[18];
					const char *child = entry + 19;
					off += reclen;
					if (strcmp(child, ".") == 0 || strcmp(child, "..") == 0)
						continue;
					if (type == DT_DIR) {
						if (depth < 32)
							removeTree(fd, child, depth + 1);
					} else if (unlinkat(fd, child, 0) == 0) {
						removed = true;
					} else if ((errno == EISDIR || errno == EPERM) && depth < 32) {
						removeTree(fd, child, depth + 1);
					}
				}
			}
		}
		close(fd);
	}
	unlinkat(parent, name, AT_REMOVEDIR);
}

void
removePrivateDirectoryNow()
{
	if (!directoryMade)
		return;
	removeTree(AT_FDCWD, directoryPath, 0);
	directoryMade = 0;
}

void
removePrivateDirectory()
{
	SignalsHeld held;
	removePrivateDirectoryNow();
}
