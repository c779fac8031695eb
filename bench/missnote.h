// Shared by benchrun and peakrss: a missed target's label is added, one a
// line, to the file that BENCH_MISSES names (when it names one), so that
// the script that ran them can list every target it missed.
#ifndef BENCH_MISSNOTE_H
#define BENCH_MISSNOTE_H

#include <cstdio>
#include <cstdlib>

inline void
noteMiss(const char *label)
{
	const char *misses = getenv("BENCH_MISSES");
	if (misses == nullptr || *misses == '\0')
		return;
	if (FILE *f = fopen(misses, "a")) {
		fprintf(f, "%s\n", label);
		fclose(f);
	}
}

#endif
