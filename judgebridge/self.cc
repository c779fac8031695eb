#include "self.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "progsearch.h"
#include "hostio.h"

static std::string
directoryOf(const std::string &path)
{
	size_t slash = path.rfind('/');
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

std::string
ownDirectory(const char *procExe, const char *argv0, std::string &error)
{
	char self[4096];
	ssize_t n = readlink(procExe, self, sizeof self - 1);
	if (n > 0) {
		self[n] = '\0';
		return directoryOf(self);
	}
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
	if (realpath(path.c_str(), real) != nullptr)
		path = real;
	return directoryOf(path);
}

// The link of a descriptor or of the running program, without the
// " (deleted)" the kernel adds to a removed file's name.
static std::string
linkOf(const char *path)
{
	char target[4096];
	ssize_t n = readlink(path, target, sizeof target - 1);
	if (n <= 0)
		return std::string();
	std::string s(target, (size_t)n);
	static const std::string deleted = " (deleted)";
	if (s.size() > deleted.size() && s.compare(s.size() - deleted.size(), deleted.size(), deleted) == 0)
		s.resize(s.size() - deleted.size());
	return s;
}

static bool
runsFromDescriptor(const char *procExe)
{
	char target[4096];
	ssize_t n = readlink(procExe, target, sizeof target - 1);
	if (n <= 0)
		return false;
	std::string s(target, (size_t)n);
	return s.rfind("/memfd:", 0) == 0 || (s.size() > 10 && s.compare(s.size() - 10, 10, " (deleted)") == 0);
}

std::string
carriedJudge(const char *procExe, const std::string &name)
{
	if (!runsFromDescriptor(procExe))
		return std::string();
	DIR *fds = opendir("/proc/self/fd");
	if (fds == nullptr)
		return std::string();
	std::string found;
	while (dirent *e = readdir(fds)) {
		if (e->d_name[0] < '0' || e->d_name[0] > '9')
			continue;
		std::string path = std::string("/proc/self/fd/") + e->d_name;
		std::string file = linkOf(path.c_str());
		size_t slash = file.rfind('/');
		std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
		if (file.empty() || (base != name && base != "memfd:" + name))
			continue;
		int fd = atoi(e->d_name);
		if (fd > 2 && fd != dirfd(fds)) {
			fcntl(fd, F_SETFD, FD_CLOEXEC);
			found = path;
			break;
		}
	}
	closedir(fds);
	return found;
}
