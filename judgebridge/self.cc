/*
 * Tries the kernel's link first and turns to argv0 only when that link gives nothing; both routes
 * end in cutting the path before its last slash.
 */
#include "self.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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
