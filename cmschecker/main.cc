// cmschecker: the checker of a CMS task in one file. CMS copies only the
// manager "checker" into the sandbox where it runs it, so judgebridge and
// tripjudge travel inside it: scripts/package-format appends them to this
// launcher, with a trailer that gives their sizes. Run as CMS runs a checker
// (checker input correct_output contestant_output), it becomes
// judgebridge --text utf8 --admin-message cms tripjudge with the same
// arguments: the contestant's line as the bridge gives it, the jury's
// reason as CMS's text for administrators.
//
// The two programs are run without being written anywhere: each is copied
// into an anonymous memory file (memfd_create) and the bridge is started
// from its descriptor; tripjudge's descriptor is left open to the bridge,
// which finds it there (judgebridge/self.cc). So an evaluation writes no
// file, a killed one leaves none, and a TMPDIR, /tmp or working directory
// mounted noexec does not matter. Where the kernel refuses to run a memory
// file (no memfd_create, or vm.memfd_noexec), the programs are written
// into a private folder in the first place of $TMPDIR, /tmp and the current
// directory that allows programs to run, opened, and the folder removed
// before either runs: they are then run from their descriptors as well, so
// even then nothing outlives the start.
//
// The launcher becomes the bridge (an exec, no child): CMS reads the
// bridge's outcome and exit status as its own. The launcher's own failures
// are CMS's checker failures: a message and exit status 1, no outcome.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "payload.h"

extern char **environ;

static constexpr int Failed = 1;

[[noreturn]] static void
fail(const std::string &why)
{
	fprintf(stderr, "cmschecker: %s\n", why.c_str());
	exit(Failed);
}

static std::string
reason(const std::string &what, int err)
{
	return what + ": " + strerror(err);
}

// The launcher's own file: /proc names it; without /proc, the path it was
// started by (CMS starts it as ./checker).
static int
openSelf(const char *argv0)
{
	int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
	if (fd < 0 && argv0 != nullptr && strchr(argv0, '/') != nullptr)
		fd = open(argv0, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		fail(reason("cannot open its own file", errno));
	return fd;
}

static bool
readAt(int fd, void *buf, size_t n, off_t at)
{
	uint8_t *p = (uint8_t *)buf;
	while (n > 0) {
		ssize_t r = pread(fd, p, n, at);
		if (r < 0 && errno == EINTR)
			continue;
		if (r <= 0)
			return false;
		p += r;
		n -= (size_t)r;
		at += r;
	}
	return true;
}

static uint64_t
littleEndian(const uint8_t *b)
{
	uint64_t v = 0;
	for (int i = 7; i >= 0; i--)
		v = v << 8 | b[i];
	return v;
}

struct Program {
	const char *Name;
	off_t At;
	uint64_t Size;
	int Fd;		// the program to run, read-only
};

// Where the two programs lie: just before the trailer, judgebridge first.
static void
findPrograms(int self, Program &bridge, Program &judge)
{
	struct stat st;
	if (fstat(self, &st) != 0)
		fail(reason("cannot see its own file", errno));
	uint8_t trailer[PayloadTrailerSize];
	uint64_t size = (uint64_t)st.st_size;
	if (size < sizeof trailer || !readAt(self, trailer, sizeof trailer, (off_t)(size - sizeof trailer)) ||
	    memcmp(trailer + 16, PayloadMagic, 8) != 0)
		fail("no judgebridge and tripjudge inside: it is the bare launcher, not a checker made by scripts/package-format cms");
	bridge.Size = littleEndian(trailer);
	judge.Size = littleEndian(trailer + 8);
	uint64_t payload = bridge.Size + judge.Size + sizeof trailer;
	if (bridge.Size > size || judge.Size > size || payload > size)
		fail("its trailer gives sizes beyond its own file");
	bridge.At = (off_t)(size - payload);
	judge.At = (off_t)(bridge.At + (off_t)bridge.Size);
}

// Copies the program's bytes from the launcher's file into fd; errno tells
// why not.
static bool
copyProgram(int self, const Program &p, int fd)
{
	// In the kernel where it can (no copy through this process)...
	off_t from = p.At;
	uint64_t sent = 0;
	while (sent < p.Size) {
		ssize_t n = sendfile(fd, self, &from, (size_t)(p.Size - sent));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		sent += (uint64_t)n;
	}
	if (sent == p.Size)
		return true;
	// ...else through a buffer, from where it stopped.
	if (lseek(fd, (off_t)sent, SEEK_SET) < 0)
		return false;
	static uint8_t buf[64 * 1024];
	uint64_t left = p.Size - sent;
	off_t at = p.At + (off_t)sent;
	while (left > 0) {
		size_t n = left < sizeof buf ? (size_t)left : sizeof buf;
		if (!readAt(self, buf, n, at)) {
			if (errno == 0)
				errno = EIO;
			return false;
		}
		for (size_t done = 0; done < n;) {
			ssize_t w = write(fd, buf + done, n - done);
			if (w < 0 && errno == EINTR)
				continue;
			if (w <= 0)
				return false;
			done += (size_t)w;
		}
		left -= n;
		at += (off_t)n;
	}
	return true;
}

// judgebridge's descriptor is closed on exec (the bridge runs from it all
// the same); tripjudge's is inherited, for the bridge to find.
static int
descriptorFlags(const Program &p)
{
	return strcmp(p.Name, "judgebridge") == 0 ? FD_CLOEXEC : 0;
}

// The program in an anonymous memory file; -1 where the kernel has none.
static int
inMemory(int self, const Program &p)
{
#ifdef MFD_CLOEXEC
	int fd = memfd_create(p.Name, 0);
	if (fd < 0)
		return -1;
	if (!copyProgram(self, p, fd)) {
		int err = errno;
		close(fd);
		fail(reason(std::string("cannot copy ") + p.Name + " into memory", err));
	}
	fcntl(fd, F_SETFD, descriptorFlags(p));
	return fd;
#else
	(void)self;
	(void)p;
	errno = ENOSYS;
	return -1;
#endif
}

// A place where a program may be written and run: not mounted noexec.
static bool
allowsPrograms(const char *dir)
{
	struct statvfs vfs;
	return statvfs(dir, &vfs) == 0 && (vfs.f_flag & ST_NOEXEC) == 0;
}

// The fallback: both programs written into a private folder, reopened
// read-only (a file open for writing cannot run), and the folder removed at
// once; the descriptors keep the files.
static void
throughFolder(int self, Program &bridge, Program &judge)
{
	int firstErr = 0;
	std::string dir;
	const char *tmp = getenv("TMPDIR");
	for (const char *parent : { tmp, "/tmp", "." }) {
		if (parent == nullptr || *parent == '\0' || !allowsPrograms(parent))
			continue;
		std::string path = std::string(parent) + "/cmschecker.XXXXXX";
		if (mkdtemp(path.data()) != nullptr) {
			dir = path;
			break;
		}
		if (firstErr == 0)
			firstErr = errno;
	}
	if (dir.empty())
		fail(firstErr != 0 ? reason("cannot make a private directory in $TMPDIR, /tmp or the current directory", firstErr)
				   : "no memory file can run here, and $TMPDIR, /tmp and the current directory do not allow programs to run");
	std::string why;
	for (Program *p : { &bridge, &judge }) {
		std::string path = dir + "/" + p->Name;
		int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
		bool ok = fd >= 0 && copyProgram(self, *p, fd);
		int err = errno;
		if (fd >= 0 && close(fd) != 0 && ok) {
			ok = false;
			err = errno;
		}
		if (ok) {
			p->Fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
			ok = p->Fd >= 0;
			err = errno;
		}
		if (!ok) {
			why = reason("cannot write " + path, err);
			break;
		}
		fcntl(p->Fd, F_SETFD, descriptorFlags(*p));
	}
	for (const char *name : { "judgebridge", "tripjudge" })
		unlink((dir + "/" + name).c_str());
	rmdir(dir.c_str());
	if (!why.empty())
		fail(why);
}

int
main(int argc, char *argv[])
{
	int self = openSelf(argc > 0 ? argv[0] : nullptr);
	Program bridge{ "judgebridge", 0, 0, -1 }, judge{ "tripjudge", 0, 0, -1 };
	findPrograms(self, bridge, judge);

	std::vector<char *> args = { (char *)"judgebridge", (char *)"--text", (char *)"utf8", (char *)"--admin-message",
		(char *)"cms", (char *)"tripjudge" };
	for (int i = 1; i < argc; i++)
		args.push_back(argv[i]);
	args.push_back(nullptr);

	// The launcher becomes the bridge: CMS sees the bridge's own outcome
	// and exit, and no process waits between them.
	bridge.Fd = inMemory(self, bridge);
	if (bridge.Fd >= 0)
		judge.Fd = inMemory(self, judge);
	if (bridge.Fd >= 0 && judge.Fd >= 0)
		fexecve(bridge.Fd, args.data(), environ);
	// No memory file, or one the kernel will not run (vm.memfd_noexec).
	for (Program *p : { &bridge, &judge })
		if (p->Fd >= 0)
			close(p->Fd);
	throughFolder(self, bridge, judge);
	fexecve(bridge.Fd, args.data(), environ);
	fail(reason("cannot run judgebridge", errno));
}
