// The floor of a program that runs another: start, spawn, wait, end.

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

int
main(int argc, char **argv)
{
	if (argc < 2)
		return 2;
	pid_t pid;
	if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0)
		return 1;
	int status;
	waitpid(pid, &status, 0);
	return 0;
}
