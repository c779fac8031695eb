/*
 * An exclusive create tells a free name from a taken one: a free name is filled in place, a taken
 * one through a temporary file in the same directory, so that the rename stays within one
 * directory. Both paths share one helper, which closes the descriptor and unlinks a file it could
 * not fill.
 */
#include "newfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostio.h"
#include "signals.h"

// Writes text into a file just made; the file goes again when it cannot.
static bool
fillNewFile(int fd, const std::string &path, const std::string &text, std::string &error)
{
	// mkostemp creates with mode 0600 and the umask can narrow open's 0644, so the mode is set
	// here for both.
	fchmod(fd, 0644);
	int err;
	bool written = writeAndClose(fd, text.data(), text.size(), err);
	if (!written) {
		error = "cannot write " + path + ": " + strerror(err);
		unlink(path.c_str());
	}
	return written;
}

bool
replaceFile(const std::string &dir, const std::string &name, const std::string &text, std::string &error)
{
	std::string path = dir + "/" + name;
	std::string fresh = dir + "/." + name + ".XXXXXX";
	SignalsHeld held;
	bool ok = false;
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
	if (fd >= 0) {
		ok = fillNewFile(fd, path, text, error);
	} else if (errno != EEXIST) {
		error = "cannot write " + path + ": " + strerror(errno);
	} else if ((fd = mkostemp(fresh.data(), O_CLOEXEC)) < 0) {
		error = "cannot write " + path + ": " + strerror(errno);
	} else if (fillNewFile(fd, fresh, text, error)) {
		ok = rename(fresh.c_str(), path.c_str()) == 0;
		if (!ok) {
			error = "cannot write " + path + ": " + strerror(errno);
			unlink(fresh.c_str());
		}
	}
	return ok;
}
