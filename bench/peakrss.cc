// Runs a command once and prints the largest resident set it reached, beside
// a limit. Usage: peakrss LIMIT_KIB LABEL COMMAND...
// Standard input and output go to /dev/null, as in benchrun. The kernel
// counts into a child's peak the memory of the process that started it
// until the exec, so this launcher is static and small: its own share stays
// far below what is measured.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

int
main(int argc, char **argv)
{
	if (argc < 4) {
		fprintf(stderr, "usage: peakrss LIMIT_KIB LABEL COMMAND...\n");
		return 2;
	}
	long limit = atol(argv[1]);
	const char *label = argv[2];
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	if (posix_spawn(&pid, argv[3], &fa, nullptr, argv + 3, environ) != 0) {
		fprintf(stderr, "peakrss: cannot start %s\n", argv[3]);
		return 2;
	}
	int status;
	rusage usage{};
	while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
	}
	long rss = usage.ru_maxrss;
	printf("%-48s max RSS %6ld KiB  (target < %ld KiB: %s)\n", label, rss, limit, rss < limit ? "met" : "NOT met");
	return 0;
}
