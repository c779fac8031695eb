// Running diff. The program is looked up through "PATH" the way a POSIX shell
// looks up a command, with one deliberate difference from the judge's old
// home: the current directory is searched only where "PATH" names it. The
// contestant's program runs in the judging directory and could leave a
// "diff" there that accepts everything.

#include "diff.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static const char programName[] = "diff";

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

// Builds dir + "/diff" into candidate. An empty element means the current
// directory, because "PATH" said so. A directory too long for the buffer
// cannot hold a usable program and is passed over.
static bool
makeCandidate(const char *dir, size_t len)
{
	if (len == 0) {
		dir = ".";
		len = 1;
	}
	if (len + 1 + sizeof programName > sizeof candidate)
		return false;
	memcpy(candidate, dir, len);
	candidate[len] = '/';
	memcpy(candidate + len + 1, programName, sizeof programName);
	return true;
}

// Fills candidate with the first executable regular file named diff along
// the search path, element by element, ":" separating them.
static bool
findProgram()
{
	const char *p = searchPath();
	for (;;) {
		const char *end = strchr(p, ':');
		size_t len = end != nullptr ? (size_t)(end - p) : strlen(p);
		if (makeCandidate(p, len) && isExecutableFile(candidate))
			return true;
		if (end == nullptr)
			return false;
		p = end + 1;
	}
}

int16_t
rundiff(const char *answer, const char *output)
{
	if (!findProgram())
		return -1;

	// The four words go over as separate arguments, never through a shell,
	// so no byte of a path can change what runs.
	char option[] = "-bBwq";
	char name[sizeof programName];
	memcpy(name, programName, sizeof programName);
	char *const args[] = { name, option, const_cast<char *>(answer),
		const_cast<char *>(output), nullptr };

	fflush(stdout);
	fflush(stderr);

	// vfork: the child only calls execve and _exit, and the judge's whole
	// cost is meant to be one process start. A child that cannot run diff
	// ends with 127, which counts as a difference like a failed start.
	pid_t pid = vfork();
	if (pid == 0) {
		execve(candidate, args, environ);
		_exit(127);
	}
	if (pid < 0)
		return -1;

	int status;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR)
			return -1;
	}
	if (WIFEXITED(status))
		return (int16_t)WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		return (int16_t)(0x100 | WTERMSIG(status));
	return -1;
}
