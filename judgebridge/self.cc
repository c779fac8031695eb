#include "self.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "progsearch.h"
#include "hostio.h"

static std::string
directoryOf(const std::string &path)
{
	// "/judgebridge" would be cut to an empty string, which callers read as failure, so the root
	// is returned by name.
	size_t slash = path.rfind('/');
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

std::string
ownDirectory(const char *procExe, const char *argv0, std::string &error)
{
	char self[4096];
	// readlink adds no terminating NUL; one byte is kept back for it.
	ssize_t n = readlink(procExe, self, sizeof self - 1);
	if (n > 0) {
		self[n] = '\0';
		return directoryOf(self);
	}
	// Saved at once: later calls may change errno.
	int procErr = errno;
	std::string why = std::string("cannot find judgebridge's own directory: ") + procExe + ": " + strerror(procErr);
	if (argv0 == nullptr || *argv0 == '\0') {
		error = why + ", and the program was started without a name";
		return std::string();
	}
	std::string path = argv0;
	if (path.find('/') == std::string::npos) {
		const char *found = findProgram(argv0);
		if (found == nullptr) {
			error = why + ", and \"" + path + "\" is no program along PATH";
			return std::string();
		}
		path = found;
	}
	if (!absolutePath(path, path, error))
		return std::string();
	// Installed through a link (/usr/local/bin/judgebridge to the real
	// one), the judges stand beside the file, as /proc would have said.
	char real[PATH_MAX];
	// If links cannot be resolved, the unresolved path still serves.
	if (realpath(path.c_str(), real) != nullptr)
		path = real;
	return directoryOf(path);
}

static std::string carried;

std::string
carriedJudge()
{
	return carried;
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

// Copies size bytes at offset at of from into to, in the kernel where it
// can; errno tells why not.
static bool
copyBytes(int from, off_t at, uint64_t size, int to)
{
	uint64_t sent = 0;
	while (sent < size) {
		ssize_t n = sendfile(to, from, &at, (size_t)(size - sent));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		sent += (uint64_t)n;
	}
	if (sent == size)
		return true;
	if (lseek(to, (off_t)sent, SEEK_SET) < 0)
		return false;
	static uint8_t buf[64 * 1024];
	while (sent < size) {
		size_t n = size - sent < sizeof buf ? (size_t)(size - sent) : sizeof buf;
		if (!readAt(from, buf, n, at)) {
			if (errno == 0)
				errno = EIO;
			return false;
		}
		for (size_t done = 0; done < n;) {
			ssize_t w = write(to, buf + done, n - done);
			if (w < 0 && errno == EINTR)
				continue;
			if (w <= 0)
				return false;
			done += (size_t)w;
		}
		sent += n;
		at += (off_t)n;
	}
	return true;
}

// Whether a program copied into the memory file fd would run: the kernel
// refuses a memory file made without the right to run (vm.memfd_noexec
// 1 seals it, 2 refuses the file), which faccessat tells before an exec
// would.
static bool
runnable(int fd)
{
	std::string path = "/proc/self/fd/" + std::to_string(fd);
	return access(path.c_str(), X_OK) == 0;
}

static bool
allowsPrograms(const char *dir)
{
	struct statvfs vfs;
	return statvfs(dir, &vfs) == 0 && (vfs.f_flag & ST_NOEXEC) == 0;
}

// The fallback: the judge written into a private folder, reopened
// read-only (a file open for writing cannot run), the folder removed.
static int
judgeThroughFolder(int self, off_t at, uint64_t size, std::string &error)
{
	const char *tmp = getenv("TMPDIR");
	std::string dir;
	int firstErr = 0;
	for (const char *parent : { tmp, "/tmp", "." }) {
		if (parent == nullptr || *parent == '\0' || !allowsPrograms(parent))
			continue;
		std::string path = std::string(parent) + "/judgebridge.XXXXXX";
		if (mkdtemp(path.data()) != nullptr) {
			dir = path;
			break;
		}
		if (firstErr == 0)
			firstErr = errno;
	}
	if (dir.empty()) {
		error = firstErr != 0 ? std::string("cannot make a private directory for tripjudge in $TMPDIR, /tmp or the current directory: ") +
			strerror(firstErr)
				      : "no memory file can run here, and $TMPDIR, /tmp and the current directory do not allow programs to run";
		return -1;
	}
	std::string path = dir + "/tripjudge";
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
	bool ok = fd >= 0 && copyBytes(self, at, size, fd);
	int err = errno;
	if (fd >= 0 && close(fd) != 0 && ok) {
		ok = false;
		err = errno;
	}
	int judge = ok ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
	if (ok && judge < 0)
		err = errno;
	unlink(path.c_str());
	rmdir(dir.c_str());
	if (judge < 0)
		error = "cannot write " + path + ": " + strerror(err);
	return judge;
}

// The running file, opened, with its trailer: which magic it ends in
// (null when none) and the size it gives.
static int
openOwnFile(const char *procExe, int argc, char *argv[], const char *&magic, uint64_t &size, struct stat &st)
{
	magic = nullptr;
	int self = open(procExe, O_RDONLY | O_CLOEXEC);
	if (self < 0 && argc > 0 && argv[0] != nullptr && strchr(argv[0], '/') != nullptr)
		self = open(argv[0], O_RDONLY | O_CLOEXEC);
	if (self < 0)
		return -1;
	uint8_t trailer[CarriedTrailerSize];
	if (fstat(self, &st) != 0 || (uint64_t)st.st_size < sizeof trailer ||
	    !readAt(self, trailer, sizeof trailer, st.st_size - (off_t)sizeof trailer))
		return self;
	size = 0;
	for (int i = 7; i >= 0; i--)
		size = size << 8 | trailer[i];
	if (memcmp(trailer + 16, CarriedMagic, sizeof CarriedMagic) == 0)
		magic = CarriedMagic;
	else if (memcmp(trailer + 16, HeldMagic, sizeof HeldMagic) == 0)
		magic = HeldMagic;
	return self;
}

bool
runsAsHeldJudge(const char *procExe, int argc, char *argv[])
{
	if (argc < 1 || argv[0] == nullptr || strcmp(argv[0], "tripjudge") != 0)
		return false;
	const char *magic;
	uint64_t size;
	struct stat st;
	int self = openOwnFile(procExe, 0, argv, magic, size, st);
	if (self < 0)
		return false;
	close(self);
	return magic == HeldMagic && size == 0;
}

bool
carriesJudge(const char *procExe, int argc, char *argv[], std::vector<char *> &args, std::string &error)
{
	error.clear();
	const char *magic;
	uint64_t size;
	struct stat st;
	int self = openOwnFile(procExe, argc, argv, magic, size, st);
	if (self < 0)
		return false;
	if (magic == nullptr) {
		close(self);
		return false;
	}
	if (magic == HeldMagic) {
		if (size != 0) {
			close(self);
			error = "the trailer of its own file gives a judge it should hold";
			return false;
		}
		close(self);
		// The kernel's link to the running file, followed in the judge's
		// process itself: no descriptor of the bridge's to keep clear of
		// the ones the judge is given.
		carried = "/proc/self/exe";
	} else {
		if (size > (uint64_t)st.st_size - CarriedTrailerSize) {
			close(self);
			error = "the trailer of its own file gives a judge beyond the file";
			return false;
		}
		off_t at = (off_t)((uint64_t)st.st_size - CarriedTrailerSize - size);
		int judge = memfd_create("tripjudge", MFD_CLOEXEC);
		if (judge >= 0 && (!copyBytes(self, at, size, judge) || !runnable(judge))) {
			close(judge);
			judge = -1;
		}
		if (judge < 0)
			judge = judgeThroughFolder(self, at, size, error);
		close(self);
		if (judge < 0)
			return false;
		carried = "/proc/self/fd/" + std::to_string(judge);
	}

	static std::vector<std::string> words;
	words = { "judgebridge", "--text", "utf8", "--admin-message", "cms", "tripjudge" };
	args.clear();
	for (std::string &w : words)
		args.push_back(w.data());
	for (int i = 1; i < argc; i++)
		args.push_back(argv[i]);
	args.push_back(nullptr);
	return true;
}
