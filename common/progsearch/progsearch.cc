// The search differs from a shell's in one deliberate way: the current
// directory is searched only where "PATH" names it. A contestant's program
// runs in the judging directory and could leave a "diff" there that accepts
// everything.

#include "progsearch.h"

#include <climits>
#include <cstring>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Room for the default path and for one candidate at a time.
static char defaultPath[PATH_MAX];
static char candidate[PATH_MAX];

static bool
isExecutableFile(const char *path)
{
	struct stat st;
	return stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
	    access(path, X_OK) == 0;
}

// An unset or empty "PATH" means the system's default path, never the
// current directory.
static const char *
searchPath()
{
	const char *path = getenv("PATH");
	if (path != nullptr && *path != '\0')
		return path;
	size_t n = confstr(_CS_PATH, defaultPath, sizeof defaultPath);
	if (n == 0 || n > sizeof defaultPath)
		return "/bin:/usr/bin";
	return defaultPath;
}

// Builds dir + "/" + name into candidate. An empty element means the
// current directory, because "PATH" said so. A directory too long for the
// buffer cannot hold a usable program and is passed over.
static bool
makeCandidate(const char *dir, size_t len, const char *name, size_t nameLen)
{
	if (len == 0) {
		dir = ".";
		len = 1;
	}
	if (len + 1 + nameLen + 1 > sizeof candidate)
		return false;
	memcpy(candidate, dir, len);
	candidate[len] = '/';
	memcpy(candidate + len + 1, name, nameLen + 1);
	return true;
}

// Element by element, ":" separating them.
const char *
findProgram(const char *name)
{
	size_t nameLen = strlen(name);
	const char *p = searchPath();
	for (;;) {
		const char *end = strchr(p, ':');
		size_t len = end != nullptr ? (size_t)(end - p) : strlen(p);
		if (makeCandidate(p, len, name, nameLen) && isExecutableFile(candidate))
			return candidate;
		if (end == nullptr)
			return nullptr;
		p = end + 1;
	}
}
