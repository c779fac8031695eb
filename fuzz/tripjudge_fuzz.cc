// Runs the whole judge on an arbitrary (problem, answer, output) triple in
// files of a directory of its own. Every run must end with one of the four
// verdicts and status 0, or with a run-time error that leaves no verdict
// file, clean under the sanitizers.
//
// Input: two bytes give the problem's length, two more the answer's; the
// rest is the output.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fuzz_scratch.h"
#include "support/program_end.h"
#include "run.h"

namespace {

std::string
slurp(const char *name)
{
	std::string s;
	int fd = open(name, O_RDONLY);
	if (fd < 0)
		return "absent";
	char buf[256];
	ssize_t n;
	while ((n = read(fd, buf, sizeof buf)) > 0)
		s.append(buf, (size_t)n);
	close(fd);
	return s;
}

const char *const scratchFiles[] = { "problem", "answer", "output", "res.out", nullptr };

char arg0[] = "tripjudge";
char arg1[] = "answer";
char arg2[] = "output";
char arg3[] = "problem";
char *argv[] = { arg0, arg1, arg2, arg3, nullptr };

}

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	enterFuzzScratch("tripfuzz", scratchFiles);
	silenceStandardOutput();
	catchProgramEnds();
	takeCommandLine(4, argv);
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 4)
		return 0;
	size_t rest = size - 4;
	size_t problemLen = ((size_t)data[0] << 8 | data[1]) % (rest + 1);
	size_t answerLen = ((size_t)data[2] << 8 | data[3]) % (rest - problemLen + 1);
	const uint8_t *p = data + 4;
	putFuzzFile("problem", p, problemLen);
	putFuzzFile("answer", p + problemLen, answerLen);
	putFuzzFile("output", p + problemLen + answerLen, rest - problemLen - answerLen);
	unlink("res.out");

	// The judge leaves the handles of a stopped run to the process end;
	// here they are closed after each run.
	int base = dup(0);
	close(base);
	uint8_t status = 255;
	try {
		runTripJudge();
	} catch (const ProgramEnded &e) {
		status = e.status;
	}
	for (int fd = base; fd < base + 16; fd++)
		close(fd);

	std::string verdict = slurp("res.out");
	if (status == 0) {
		if (verdict != "0\r\nOK\r\n" && verdict != "1\r\nWrong answer\r\n" &&
		    verdict != "2\r\nWrong output format\r\n" && verdict != "2\r\nWrong format\r\n")
			abort();
	} else {
		if (status != 106 && status != 100 && status != 201)
			abort();
		if (verdict != "absent")
			abort();
	}
	return 0;
}
