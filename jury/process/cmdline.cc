/*
 * Turns option text into numbers through the C library's converters, storing a value only when the
 * whole text and its range pass.
 */
#include "cmdline.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool
parseCount(const char *text, uint64_t low, uint64_t high, uint64_t &value)
{
	// Without this test strtoull would take "-1" as 2^64 - 1.
	if (*text < '0' || *text > '9')
		return false;
	char *end;
	errno = 0;
	unsigned long long v = strtoull(text, &end, 10);
	if (errno != 0 || *end != '\0' || v < low || v > high)
		return false;
	value = v;
	return true;
}

bool
parseSeconds(const char *text, double &value)
{
	if ((*text < '0' || *text > '9') && *text != '.')
		return false;
	char *end;
	errno = 0;
	double v = strtod(text, &end);
	if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 86400)
		return false;
	value = v;
	return true;
}
