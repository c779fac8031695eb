// Alternates two commands, runs each the given number of times, and prints
// the least, the median and the most wall time of each and the ratio of the
// medians, the first's to the second's, against a target.
// Usage: benchrun RUNS TARGET LABEL [--fresh FILE]... [--stdin FILE]
//                 [--stdin-b FILE] -- A... -- B...
// Both run in the current directory with standard input and output on
// /dev/null. Each --fresh FILE is removed before every run of either,
// outside the timing, as a contest system gives each judging a fresh
// directory; with --stdin, A reads FILE as its standard input, with
// --stdin-b, B does. A TARGET of 0 prints no target. A missed target is
// printed as "NOT met", and its label is added, one a line, to the file
// that BENCH_MISSES names, when it names one, so that a script can list
// every target it missed.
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

#include "missnote.h"

extern char **environ;

static double
now()
{
	timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double
runOnce(std::vector<char *> &argv, const char *input)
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

struct Spread {
	double Least, Median, Most;
};

static Spread
spreadOf(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	size_t n = v.size();
	double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
	return Spread{ v.front(), median, v.back() };
}

static void
removeFresh(const std::vector<const char *> &fresh)
{
	for (const char *f : fresh)
		unlink(f);
}

int
main(int argc, char **argv)
{
	std::vector<const char *> fresh;
	const char *inputA = "/dev/null", *inputB = "/dev/null";
	int i = 4;
	for (; i + 1 < argc && strcmp(argv[i], "--") != 0; i += 2) {
		if (strcmp(argv[i], "--fresh") == 0)
			fresh.push_back(argv[i + 1]);
		else if (strcmp(argv[i], "--stdin") == 0)
			inputA = argv[i + 1];
		else if (strcmp(argv[i], "--stdin-b") == 0)
			inputB = argv[i + 1];
		else
			break;
	}
	if (argc < i + 3 || strcmp(argv[i], "--") != 0) {
		fprintf(stderr, "usage: benchrun RUNS TARGET LABEL [--fresh FILE]... [--stdin FILE] [--stdin-b FILE] -- A... -- B...\n");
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
	if (a.empty() || b.empty() || runs < 1) {
		fprintf(stderr, "benchrun: two commands and at least one run are needed\n");
		return 2;
	}
	a.push_back(nullptr);
	b.push_back(nullptr);

	// Warm the page cache and the loader.
	removeFresh(fresh);
	runOnce(a, inputA);
	removeFresh(fresh);
	runOnce(b, inputB);
	std::vector<double> ta, tb;
	for (int r = 0; r < runs; r++) {
		removeFresh(fresh);
		ta.push_back(runOnce(a, inputA));
		removeFresh(fresh);
		tb.push_back(runOnce(b, inputB));
	}
	removeFresh(fresh);
	Spread sa = spreadOf(ta), sb = spreadOf(tb);
	double ratio = sa.Median / sb.Median;
	char verdict[64] = "no target";
	if (target > 0) {
		bool met = ratio <= target;
		snprintf(verdict, sizeof verdict, "target <= %.2f: %s", target, met ? "met" : "NOT met");
		if (!met)
			noteMiss(label);
	}
	printf("%s\n  %4d runs each, ms min/median/max: %.3f / %.3f / %.3f  vs  %.3f / %.3f / %.3f\n"
	       "  ratio of medians %.3f  (%s)\n",
	    label, runs, sa.Least * 1e3, sa.Median * 1e3, sa.Most * 1e3,
	    sb.Least * 1e3, sb.Median * 1e3, sb.Most * 1e3, ratio, verdict);
	return 0;
}
