/*
 * Wraps read and write in loops that carry on after short or interrupted calls, with writeAndClose
 * built on writeAll and readToEnd on readUpTo, and makes relative paths absolute.
 */
#include "hostio.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

bool
writeAll(int fd, const void *bytes, size_t n)
{
	const uint8_t *p = static_cast<const uint8_t *>(bytes);
	while (n > 0) {
		ssize_t w = write(fd, p, n);
		if (w < 0 && errno == EINTR)
			continue;
		if (w <= 0)
			return false;
		p += w;
		n -= (size_t)w;
	}
	return true;
}

bool
writeAndClose(int fd, const void *bytes, size_t n, int &err)
{
	bool ok = writeAll(fd, bytes, n);
	// Taken before close, which may overwrite errno.
	err = ok ? 0 : errno;
	if (close(fd) != 0 && ok) {
		ok = false;
		err = errno;
	}
	return ok;
}

bool
absolutePath(const std::string &path, std::string &into, std::string &error)
{
	if (path.empty()) {
		error = "cannot reach an empty path";
		return false;
	}
	if (path[0] == '/') {
		into = path;
		return true;
	}
	char cwd[4096];
	if (getcwd(cwd, sizeof cwd) == nullptr) {
		error = std::string("cannot tell the current directory: ") + strerror(errno);
		return false;
	}
	// Joined as text only: "../a" in /w gives "/w/../a".
	into = std::string(cwd) + "/" + path;
	return true;
}

size_t
readUpTo(int fd, char *buf, size_t room)
{
	size_t got = 0;
	while (got < room) {
		ssize_t n = read(fd, buf + got, room - got);
		if (n < 0 && errno == EINTR)
			continue;
		// An error ends the loop just as the end does; the caller gets only the count so far.
		if (n <= 0)
			break;
		got += (size_t)n;
	}
	return got;
}

std::string
readToEnd(int fd, size_t most)
{
	std::string text;
	char buf[65536];
	for (;;) {
		size_t n = readUpTo(fd, buf, sizeof buf);
		// With most at 100000, the second full block adds 34464 bytes and later ones nothing.
		if (text.size() < most)
			text.append(buf, std::min(n, most - text.size()));
		// readUpTo stops short only at the end or an error; exactly 65536 bytes take a second,
		// empty round.
		if (n < sizeof buf)
			break;
	}
	return text;
}
