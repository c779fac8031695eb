// Alternates two commands, runs each the given number of times, and prints
// both medians of the wall time and the ratio of the first to the second.
// Usage: benchrun RUNS TARGET LABEL [--fresh FILE] [--stdin FILE] -- A... -- B...
// Both run in the current directory with standard input and output on
// /dev/null. With --fresh, FILE is removed before each run, outside the
// timing, as a contest system removes an old verdict file; with --stdin, A
// reads FILE as its standard input. A TARGET of 0 prints no target.
// Measuring them side by side in one run keeps a shared, noisy machine's
// drift out of the ratio.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

static double
now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double
runOnce(std::vector<char *> &argv, const char *input = "/dev/null")
{
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
	double start = now();
	pid_t pid;
	if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
		fprintf(stderr, "benchrun: cannot start %s\n", argv[0]);
		exit(2);
	}
	int status;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	double t = now() - start;
	posix_spawn_file_actions_destroy(&fa);
	return t;
}

static double
median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	size_t n = v.size();
	return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int
main(int argc, char **argv)
{
	const char *fresh = nullptr;
	const char *input = "/dev/null";
	int i = 4;
	for (; i + 1 < argc && strcmp(argv[i], "--") != 0; i += 2) {
		if (strcmp(argv[i], "--fresh") == 0)
			fresh = argv[i + 1];
		else if (strcmp(argv[i], "--stdin") == 0)
			input = argv[i + 1];
		else
			break;
	}
	if (argc < i + 3 || strcmp(argv[i], "--") != 0) {
		fprintf(stderr, "usage: benchrun RUNS TARGET LABEL [--fresh FILE] [--stdin FILE] -- A... -- B...\n");
		return 2;
	}
	int runs = atoi(argv[1]);
	double target = atof(argv[2]);
	const char *label = argv[3];
	std::vector<char *> a, b;
	i++;
	for (; i < argc && strcmp(argv[i], "--") != 0; i++)
		a.push_back(argv[i]);
	for (i++; i < argc; i++)
		b.push_back(argv[i]);
	if (a.empty() || b.empty()) {
		fprintf(stderr, "benchrun: two commands are needed\n");
		return 2;
	}
	a.push_back(nullptr);
	b.push_back(nullptr);

	runOnce(a, input);	// warm the page cache and the loader
	runOnce(b);
	std::vector<double> ta, tb;
	for (int r = 0; r < runs; r++) {
		if (fresh != nullptr)
			unlink(fresh);
		ta.push_back(runOnce(a, input));
		if (fresh != nullptr)
			unlink(fresh);
		tb.push_back(runOnce(b));
	}
	double ma = median(ta), mb = median(tb);
	double ratio = ma / mb;
	char verdict[64] = "no target";
	if (target > 0)
		snprintf(verdict, sizeof verdict, "target <= %.2f: %s", target, ratio <= target ? "met" : "NOT met");
	printf("%-48s %4d runs each  median %9.3f ms  vs %9.3f ms  ratio %.3f  (%s)\n",
	    label, runs, ma * 1e3, mb * 1e3, ratio, verdict);
	return 0;
}
