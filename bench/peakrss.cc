// Runs a command once and prints the largest resident set it reached.
// Usage: peakrss [--stdin FILE] LIMIT_KIB LABEL COMMAND...
//        peakrss [--stdin FILE] --kib COMMAND...
// The first form prints a line beside the limit ("NOT met" when the peak
// reaches it, and the label is then added to the file BENCH_MISSES names,
// as benchrun does); the second prints the peak in KiB alone, for a script
// that compares two peaks. Standard input is FILE (or /dev/null) and
// standard output /dev/null, as in benchrun. The kernel counts into a
// child's peak the memory of the process that started it until the exec,
// so this launcher is static and small: its own share stays far below what
// is measured.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "missnote.h"

extern char **environ;

static long
peakOf(const char *input, char **command)
{
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	if (posix_spawn(&pid, command[0], &fa, nullptr, command, environ) != 0) {
		fprintf(stderr, "peakrss: cannot start %s\n", command[0]);
		exit(2);
	}
	int status;
	rusage usage{};
	while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
	}
	posix_spawn_file_actions_destroy(&fa);
	return usage.ru_maxrss;
}

int
main(int argc, char **argv)
{
	int i = 1;
	const char *input = "/dev/null";
	if (i + 1 < argc && strcmp(argv[i], "--stdin") == 0) {
		input = argv[i + 1];
		i += 2;
	}
	if (i + 1 < argc && strcmp(argv[i], "--kib") == 0) {
		printf("%ld\n", peakOf(input, argv + i + 1));
		return 0;
	}
	if (argc < i + 3) {
		fprintf(stderr, "usage: peakrss [--stdin FILE] LIMIT_KIB LABEL COMMAND... | peakrss [--stdin FILE] --kib COMMAND...\n");
		return 2;
	}
	long limit = atol(argv[i]);
	const char *label = argv[i + 1];
	long rss = peakOf(input, argv + i + 2);
	bool met = rss < limit;
	printf("%s\n  max RSS %ld KiB  (target < %ld KiB: %s)\n", label, rss, limit, met ? "met" : "NOT met");
	if (!met)
		noteMiss(label);
	return 0;
}
