// tripgen: writes a random well-formed test of the trip problem to standard
// output, the same bytes for the same seed and knobs on every machine.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check.h"
#include "generate.h"
#include "judgetext.h"

static constexpr int Done = 0, BadUsage = 2;

static const char Usage[] = "Usage: tripgen --seed S [--cities N] [--density P] [--few-days P] [--price LO-HI]\n"
		     "               [--day-cost LO-HI] [--work-days LO-HI] [--names latin|cyrillic|mixed]\n"
		     "               [--text utf8]\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Writes a random well-formed trip test to standard output, the same bytes for the\n"
	      "same arguments on every machine. A round trip through every city is always\n"
	      "among the flights, so an itinerary exists.\n"
	      "  --seed S           the random sequence, 0 to 18446744073709551615 (required)\n"
	      "  --cities N         cities besides the home city, 1 to 10 (default 5)\n"
	      "  --density P        percent of the other pairs of cities with a flight (50)\n"
	      "  --few-days P       percent of flights on 1 to 3 weekdays only (30)\n"
	      "  --price LO-HI      flight prices, 0 to 32767 (10-1000)\n"
	      "  --day-cost LO-HI   cost of a day in a city, 0 to 32767 (0-100)\n"
	      "  --work-days LO-HI  working days in a city, 0 to 177 (0-5)\n"
	      "  --names SCRIPT     latin, cyrillic or mixed (mixed)\n"
	      "  --text utf8        UTF-8 with LF line ends (otherwise code page 866 with CR LF)\n"
	      "  --help, --version\n", stdout);
}

static bool
parseNumber(const char *s, long long low, long long high, long long *v)
{
	if (*s < '0' || *s > '9')
		return false;
	char *end;
	errno = 0;
	unsigned long long u = strtoull(s, &end, 10);
	if (errno != 0 || *end != '\0' || u > (unsigned long long)high || (long long)u < low)
		return false;
	*v = (long long)u;
	return true;
}

static bool
parseRange(const char *s, int32_t high, Range *r)
{
	const char *dash = strchr(s, '-');
	if (dash == nullptr)
		return false;
	std::string low(s, (size_t)(dash - s));
	long long lo, hi;
	if (!parseNumber(low.c_str(), 0, high, &lo) || !parseNumber(dash + 1, lo, high, &hi))
		return false;
	r->Low = (int32_t)lo;
	r->High = (int32_t)hi;
	return true;
}

static int
bad(const char *option, const char *value)
{
	fprintf(stderr, "tripgen: bad value for %s: %s\n%s", option, value, Usage);
	return BadUsage;
}

int
main(int argc, char *argv[])
{
	GenKnobs knobs;
	bool seeded = false, utf8 = false;
	for (int i = 1; i < argc; i++) {
		const char *a = argv[i];
		if (strcmp(a, "--help") == 0) {
			printHelp();
			return Done;
		}
		if (strcmp(a, "--version") == 0) {
			printf("tripgen %s\n", JUDGES_VERSION);
			return Done;
		}
		if (i + 1 >= argc) {
			fprintf(stderr, "tripgen: %s needs a value\n%s", a, Usage);
			return BadUsage;
		}
		const char *v = argv[++i];
		long long n;
		if (strcmp(a, "--seed") == 0) {
			if (*v < '0' || *v > '9')
				return bad(a, v);
			char *end;
			errno = 0;
			knobs.Seed = strtoull(v, &end, 10);
			if (errno != 0 || *end != '\0')
				return bad(a, v);
			seeded = true;
		} else if (strcmp(a, "--cities") == 0) {
			if (!parseNumber(v, 1, 10, &n))
				return bad(a, v);
			knobs.Cities = (int)n;
		} else if (strcmp(a, "--density") == 0) {
			if (!parseNumber(v, 0, 100, &n))
				return bad(a, v);
			knobs.Density = (int)n;
		} else if (strcmp(a, "--few-days") == 0) {
			if (!parseNumber(v, 0, 100, &n))
				return bad(a, v);
			knobs.FewDays = (int)n;
		} else if (strcmp(a, "--price") == 0) {
			if (!parseRange(v, 32767, &knobs.Price))
				return bad(a, v);
		} else if (strcmp(a, "--day-cost") == 0) {
			if (!parseRange(v, 32767, &knobs.DayCost))
				return bad(a, v);
		} else if (strcmp(a, "--work-days") == 0) {
			if (!parseRange(v, mostWorkDays(), &knobs.WorkDays))
				return bad(a, v);
		} else if (strcmp(a, "--names") == 0) {
			if (strcmp(v, "latin") == 0)
				knobs.Names = NameScript::Latin;
			else if (strcmp(v, "cyrillic") == 0)
				knobs.Names = NameScript::Cyrillic;
			else if (strcmp(v, "mixed") == 0)
				knobs.Names = NameScript::Mixed;
			else
				return bad(a, v);
		} else if (strcmp(a, "--text") == 0) {
			if (strcmp(v, "utf8") != 0)
				return bad(a, v);
			utf8 = true;
		} else {
			fprintf(stderr, "tripgen: unknown option %s\n%s", a, Usage);
			return BadUsage;
		}
	}
	if (!seeded) {
		fprintf(stderr, "tripgen: --seed is required\n%s", Usage);
		return BadUsage;
	}
	std::string test = generateTest(knobs);
	if (!utf8)
		test = judgeTextOf(test, TextForm::Utf8);
	if (fwrite(test.data(), 1, test.size(), stdout) != test.size() || fflush(stdout) != 0) {
		fprintf(stderr, "tripgen: cannot write the test: %s\n", strerror(errno));
		return BadUsage;
	}
	return Done;
}
