#include "privatedir.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "signals.h"

static char directoryPath[4096];
static char lockPath[4096];
static volatile sig_atomic_t directoryMade;
// The lock file's descriptor, holding its lock for the directory's life.
static volatile int lockFd = -1;

static const char prefix[] = "judgebridge.";
static const char lockSuffix[] = ".lock";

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

std::string
judgePath(const std::string &word)
{
	return !word.empty() && word[0] == '/' ? word : inPrivateDirectory(word.c_str());
}

static void removeTree(int parent, const char *name, int depth);

// One pass over the entries of the open directory dir by getdents64, "."
// and ".." left out: visit(name, type) for each. No heap, since removeTree
// runs in signal handlers; buf is the caller's, aligned for the records.
template <size_t Size, typename Visit>
static void
forEachEntry(int dir, char (&buf)[Size], Visit visit)
{
	for (;;) {
		long n = syscall(SYS_getdents64, dir, buf, Size);
		if (n <= 0)
			return;
		for (long off = 0; off < n;) {
			// struct linux_dirent64: ino, off, reclen, type, name.
			const char *entry = buf + off;
			unsigned short reclen;
			memcpy(&reclen, entry + 16, sizeof reclen);
			off += reclen;
			const char *name = entry + 19;
			if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
				visit(name, (unsigned char)entry[18]);
		}
	}
}

// A lock file name.lock beside each private directory name, locked (flock)
// by the judging for the directory's whole life: the lock goes with the
// last descriptor of the judging that held it, however it ended, SIGKILL of
// the bridge's keeper or a cgroup's kill included. So a lock that can be
// taken tells a dead judging's directory, which is removed, from a live
// one's. The lock file is made under its name already locked (an unnamed
// file, locked, then linked), and the directory only after it, so there is
// no moment when a live judging's directory could be taken for a dead one's;
// the remover unlinks the lock file last, holding its lock, and a directory
// without a lock file is never touched.
static bool
isLockName(const char *name, size_t &stem)
{
	size_t n = strlen(name), p = sizeof prefix - 1, l = sizeof lockSuffix - 1;
	if (n <= p + l || strncmp(name, prefix, p) != 0 || strcmp(name + n - l, lockSuffix) != 0)
		return false;
	stem = n - l;
	return true;
}

// Removes what dead judgings left in the directory parent: each private
// directory whose lock file is ours and not locked, then its lock file.
static void
removeDeadDirectoriesIn(const char *parent)
{
	int dir = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dir < 0)
		return;
	alignas(8) char buf[4096];
	forEachEntry(dir, buf, [dir](const char *name, unsigned char) {
		size_t stem;
		if (!isLockName(name, stem) || stem >= 256)
			return;
		int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0)
			return;
		struct stat held, named;
		// Taken, the lock must still be the one under the name: a remover
		// before this one may have unlinked it, and a new judging may have
		// taken the name since.
		if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
		    fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
			char stemName[256];
			memcpy(stemName, name, stem);
			stemName[stem] = '\0';
			struct stat st;
			if (fstatat(dir, stemName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
				removeTree(dir, stemName, 0);
			unlinkat(dir, name, 0);
		}
		close(fd);
	});
	close(dir);
}

// A fresh name "judgebridge.XXXXXX" in parent into directoryPath, and its
// lock file's name into lockPath.
static bool
freshNames(const std::string &parent)
{
	static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	unsigned char random[6];
	if (getrandom(random, sizeof random, 0) != (ssize_t)sizeof random) {
		struct timespec t;
		clock_gettime(CLOCK_MONOTONIC, &t);
		unsigned long mix = (unsigned long)t.tv_nsec * 2654435761u ^ (unsigned long)getpid() << 16;
		for (unsigned char &r : random) {
			r = (unsigned char)mix;
			mix = mix >> 8 | mix << 56;
		}
	}
	char stem[7];
	for (size_t i = 0; i < 6; i++)
		stem[i] = letters[random[i] % (sizeof letters - 1)];
	stem[6] = '\0';
	int n = snprintf(directoryPath, sizeof directoryPath, "%s/%s%s", parent.c_str(), prefix, stem);
	int m = snprintf(lockPath, sizeof lockPath, "%s%s", directoryPath, lockSuffix);
	return n > 0 && m > 0 && (size_t)m < sizeof lockPath;
}

// The lock file under lockPath, made already locked: unnamed (O_TMPFILE),
// locked, then linked under its name; where the file system has no unnamed
// files, made by name and locked at once after. -1 and errno when it cannot
// be made; EEXIST when the name is taken.
static int
makeLockFile(const std::string &parent)
{
	int fd = open(parent.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
	if (fd >= 0) {
		char self[64];
		snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
		if (flock(fd, LOCK_EX) == 0 && linkat(AT_FDCWD, self, AT_FDCWD, lockPath, AT_SYMLINK_FOLLOW) == 0)
			return fd;
		int err = errno;
		close(fd);
		if (err == EEXIST) {
			errno = err;
			return -1;
		}
	}
	fd = open(lockPath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
		int err = errno;
		close(fd);
		unlink(lockPath);
		errno = err;
		return -1;
	}
	return fd;
}

// The caller has checked that parent is no empty path.
bool
makePrivateDirectoryIn(const std::string &parent, std::string &error)
{
	if (parent.size() + sizeof prefix + 6 + sizeof lockSuffix >= sizeof directoryPath) {
		error = "cannot make a private directory in " + parent + ": the path is too long";
		return false;
	}
	removeDeadDirectoriesIn(parent.c_str());
	SignalsHeld held;
	for (int attempt = 0; attempt < 100; attempt++) {
		if (!freshNames(parent)) {
			error = "cannot make a private directory in " + parent + ": the path is too long";
			return false;
		}
		int fd = makeLockFile(parent);
		if (fd < 0 && errno == EEXIST)
			continue;
		if (fd < 0) {
			error = "cannot make a private directory in " + parent + ": " + strerror(errno);
			return false;
		}
		if (mkdir(directoryPath, 0700) == 0) {
			lockFd = fd;
			directoryMade = 1;
			return true;
		}
		int err = errno;
		unlink(lockPath);
		close(fd);
		if (err != EEXIST) {
			error = "cannot make a private directory in " + parent + ": " + strerror(err);
			return false;
		}
	}
	error = "cannot make a private directory in " + parent + ": no free name";
	return false;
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
			forEachEntry(fd, buf, [fd, depth, &removed](const char *child, unsigned char type) {
				if (type == DT_DIR) {
					if (depth < 32)
						removeTree(fd, child, depth + 1);
				} else if (unlinkat(fd, child, 0) == 0) {
					removed = true;
				} else if ((errno == EISDIR || errno == EPERM) && depth < 32) {
					removeTree(fd, child, depth + 1);
				}
			});
		}
		close(fd);
	}
	unlinkat(parent, name, AT_REMOVEDIR);
}

// The directory first, then its lock file while the lock is still held.
void
removePrivateDirectoryNow()
{
	if (!directoryMade)
		return;
	removeTree(AT_FDCWD, directoryPath, 0);
	unlink(lockPath);
	if (lockFd >= 0)
		close(lockFd);
	lockFd = -1;
	directoryMade = 0;
}

void
removePrivateDirectory()
{
	SignalsHeld held;
	removePrivateDirectoryNow();
}
