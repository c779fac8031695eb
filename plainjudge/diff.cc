// Running diff, found through "PATH" by the lookup that judgebridge shares
// (progsearch.cc).

#include "diff.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "progsearch.h"

extern char **environ;

static const char programName[] = "diff";

bool
diffMatches(const char *answer, const char *output)
{
	const char *program = findProgram(programName);
	if (program == nullptr)
		return false;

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
		execve(program, args, environ);
		_exit(127);
	}
	if (pid < 0)
		return false;

	int status;
	while (waitpid(pid, &status, 0) < 0) {
		if (errno != EINTR)
			return false;
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
