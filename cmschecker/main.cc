// cmschecker: the checker of a CMS task in one file. CMS copies only the
// manager "checker" into the sandbox where it runs it, so judgebridge and
// tripjudge travel inside it: scripts/package-format appends them to this
// launcher, with a trailer that gives their sizes. Run as CMS runs a checker
// (checker input correct_output contestant_output), it writes both into a
// private directory, runs judgebridge --text utf8 cms tripjudge there with
// the same arguments, removes them and ends as judgebridge ended. Its own
// failures are CMS's checker failures: a message and exit status 1, no
// outcome.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "payload.h"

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

static std::string dir;

static void
removeDir()
{
	for (const char *name : { "judgebridge", "tripjudge" })
		unlink((dir + "/" + name).c_str());
	rmdir(dir.c_str());
}

static void
makeDir()
{
	const char *tmp = getenv("TMPDIR");
	int firstErr = 0;
	for (const char *parent : { tmp, "/tmp", "." }) {
		if (parent == nullptr || *parent == '\0')
			continue;
		std::string path = std::string(parent) + "/cmschecker.XXXXXX";
		if (mkdtemp(path.data()) != nullptr) {
			dir = path;
			return;
		}
		if (firstErr == 0)
			firstErr = errno;
	}
	fail(reason("cannot make a private directory in $TMPDIR, /tmp or the current directory", firstErr));
}

static void
writeProgram(int self, const Program &p)
{
	std::string path = dir + "/" + p.Name;
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
	if (fd < 0) {
		int err = errno;
		removeDir();
		fail(reason("cannot write " + path, err));
	}
	static uint8_t buf[64 * 1024];
	uint64_t left = p.Size;
	off_t at = p.At;
	while (left > 0) {
		size_t n = left < sizeof buf ? (size_t)left : sizeof buf;
		bool ok = readAt(self, buf, n, at);
		for (size_t done = 0; ok && done < n;) {
			ssize_t w = write(fd, buf + done, n - done);
			if (w < 0 && errno == EINTR)
				continue;
			ok = w > 0;
			if (ok)
				done += (size_t)w;
		}
		if (!ok) {
			int err = errno;
			close(fd);
			removeDir();
			fail(reason("cannot write " + path, err));
		}
		left -= n;
		at += (off_t)n;
	}
	if (close(fd) != 0) {
		int err = errno;
		removeDir();
		fail(reason("cannot write " + path, err));
	}
}

int
main(int argc, char *argv[])
{
	int self = openSelf(argc > 0 ? argv[0] : nullptr);
	Program bridge{ "judgebridge", 0, 0 }, judge{ "tripjudge", 0, 0 };
	findPrograms(self, bridge, judge);
	makeDir();
	writeProgram(self, bridge);
	writeProgram(self, judge);
	close(self);

	std::string program = dir + "/judgebridge";
	std::vector<char *> args = { (char *)"judgebridge", (char *)"--text", (char *)"utf8",
		(char *)"cms", (char *)"tripjudge" };
	for (int i = 1; i < argc; i++)
		args.push_back(argv[i]);
	args.push_back(nullptr);
	fflush(nullptr);
	pid_t pid = fork();
	if (pid < 0) {
		int err = errno;
		removeDir();
		fail(reason("cannot start judgebridge", err));
	}
	if (pid == 0) {
		execv(program.c_str(), args.data());
		fprintf(stderr, "cmschecker: %s\n", reason("cannot run " + program, errno).c_str());
		_exit(Failed);
	}
	int status;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR) {
			int err = errno;
			removeDir();
			fail(reason("cannot wait for judgebridge", err));
		}
	}
	removeDir();
	if (WIFSIGNALED(status))
		fail("judgebridge was ended by signal " + std::to_string(WTERMSIG(status)));
	return WEXITSTATUS(status);
}
