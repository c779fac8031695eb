// A stand-in judge for judgebridge's tests: called as "tripjudge answer
// output problem", it writes the signal mask and ignored set it started
// with (the SigBlk and SigIgn lines of /proc/self/status) into the problem
// path, then records an accepted verdict. Unlike a shell, it changes
// neither before it looks.

#include <cstdio>
#include <cstring>

int
main(int argc, char **argv)
{
	if (argc < 4)
		return 2;
	FILE *status = fopen("/proc/self/status", "r");
	FILE *report = fopen(argv[3], "w");
	if (status == nullptr || report == nullptr)
		return 3;
	char line[256];
	while (fgets(line, sizeof line, status) != nullptr)
		if (strncmp(line, "SigBlk:", 7) == 0 || strncmp(line, "SigIgn:", 7) == 0)
			fputs(line, report);
	fclose(status);
	FILE *verdict = fopen("res.out", "w");
	if (verdict == nullptr)
		return 4;
	fputs("0\r\nOK\r\n", verdict);
	return fclose(verdict) == 0 && fclose(report) == 0 ? 0 : 5;
}
