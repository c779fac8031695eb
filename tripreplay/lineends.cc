// Spotting a text with LF line ends, and the hint that names the option.

#include "lineends.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void
LineEndsSeen::see(const uint8_t *bytes, size_t n)
{
	if (!Cr && memchr(bytes, '\r', n) != nullptr)
		Cr = true;
	if (!Lf && memchr(bytes, '\n', n) != nullptr)
		Lf = true;
}

std::string
lineEndHint(const char *what)
{
	return std::string(what) +
	    " has LF line ends and no CR; the judge reads code page 866 with CR LF, so to it the file is one line."
	    " If it is UTF-8 text with LF line ends, give --text utf8";
}

bool
hasLfLineEndsOnly(const char *path)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return false;
	LineEndsSeen seen;
	uint8_t buf[65536];
	// Block by block, up to the first CR, which settles it.
	while (!seen.Cr) {
		ssize_t n = read(fd, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		seen.see(buf, (size_t)n);
	}
	close(fd);
	return seen.lfOnly();
}
