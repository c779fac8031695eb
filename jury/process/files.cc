/*
 * Wraps the POSIX file calls needed around a run: finding tools, making and clearing directories,
 * moving whole files. Failure mostly comes back as false or an empty result; makeScratch also
 * gives a reason and removeTree reports nothing. findTool tries the running program's directory
 * first and walks PATH when that yields no executable. The functions keep no state between calls,
 * but answers can depend on the environment and the current directory.
 */
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string
directoryOf(const std::string &path)
{
	// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

static bool
isExecutableFile(const std::string &path)
{
	struct stat st;
	// X_OK also holds for a directory that may be searched, so the regular-file test is needed.
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The running program's directory: the kernel's link to the running file,
// else the name it was started by (a path as it stands, a bare name along
// PATH), through links to the real file.
static std::string
ownDirectory(const char *argv0)
{
	char self[PATH_MAX];
	// readlink writes no end mark; one byte is held back for it.
	ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	if (n > 0) {
		self[n] = '\0';
		return directoryOf(self);
	}
	if (argv0 == nullptr || *argv0 == '\0')
		return std::string();
	std::string path = argv0;
	if (path.find('/') == std::string::npos)
		return std::string();
	char real[PATH_MAX];
	if (realpath(path.c_str(), real) == nullptr)
		return std::string();
	return directoryOf(real);
}

std::string
findTool(const std::string &name, const char *argv0)
{
	std::string own = ownDirectory(argv0);
	if (!own.empty() && isExecutableFile(own + "/" + name))
		return own + "/" + name;
	const char *path = getenv("PATH");
	std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
	size_t from = 0;
	for (;;) {
		size_t colon = dirs.find(':', from);
		std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
		// An empty entry means the current directory: "/a::/b" tries /a, then ".", then /b.
		std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
		if (isExecutableFile(candidate))
			return absolute(candidate);
		if (colon == std::string::npos)
			return std::string();
		from = colon + 1;
	}
}

std::string
makeScratch(const char *program, std::string &error)
{
	const char *tmp = getenv("TMPDIR");
	std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
	std::string pattern = base + "/" + program + ".XXXXXX";
	// mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	if (mkdtemp(name.data()) == nullptr) {
		error = "cannot make a scratch directory in " + base + ": " + strerror(errno);
		return std::string();
	}
	return name.data();
}

static int
removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
	// FTW_DP is a directory whose entries were already visited. Failures are ignored and 0
	// returned, so the walk goes on to the rest.
	if (type == FTW_DP)
		rmdir(path);
	else
		unlink(path);
	return 0;
}

// Opens every directory of the tree to its owner, before it is read: a
// program may have shut one of the directories it made.
static int
openEntry(const char *path, const struct stat *st, int type, struct FTW *)
{
	if (type == FTW_D || type == FTW_DNR)
		chmod(path, (st->st_mode & 07777) | 0700);
	return 0;
}

void
removeTree(const std::string &path)
{
	// Depth first, since rmdir takes only empty directories; FTW_PHYS has a link itself unlinked,
	// not its target's contents. The later passes run only if something is left at path.
	nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return;
	nftw(path.c_str(), openEntry, 16, FTW_PHYS);
	nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool
readBytes(const std::string &path, std::string &bytes, size_t limit)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	bytes.clear();
	char buffer[65536];
	while (bytes.size() < limit) {
		// A limit of 100000 reads at most 65536 bytes, then 34464; a longer file is cut there and
		// still counts as read.
		size_t want = std::min(sizeof buffer, limit - bytes.size());
		ssize_t n = read(fd, buffer, want);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			close(fd);
			return false;
		}
		if (n == 0)
			break;
		bytes.append(buffer, (size_t)n);
	}
	close(fd);
	return true;
}

std::string
firstLineOf(const std::string &path)
{
	std::string text;
	if (!readBytes(path, text, 4096))
		return std::string();
	text = text.substr(0, text.find('\n'));
	if (!text.empty() && text.back() == '\r')
		text.pop_back();
	return text.substr(0, 200);
}

bool
writeBytes(const std::string &path, const std::string &bytes)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (f == nullptr)
		return false;
	bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	// fclose stands first so that the file is closed even after a short write; its flush can fail
	// too.
	return fclose(f) == 0 && ok;
}

bool
isDirectory(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool
makeDirectory(const std::string &path)
{
	// EEXIST is also given for a plain file, hence the second test. Missing parents are not made.
	return mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && isDirectory(path));
}

bool
isFile(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string>
namesIn(const std::string &dir)
{
	std::vector<std::string> names;
	// A directory that cannot be opened gives the same empty list as an empty one.
	if (DIR *d = opendir(dir.c_str())) {
		while (dirent *e = readdir(d)) {
			if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
				names.push_back(e->d_name);
		}
		closedir(d);
	}
	std::sort(names.begin(), names.end());
	return names;
}

std::string
absolute(const std::string &path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	char cwd[PATH_MAX];
	// Without a current directory the path comes back still relative.
	if (getcwd(cwd, sizeof cwd) == nullptr)
		return path;
	return std::string(cwd) + "/" + path;
}
