// The picture of a judging (tripexplain --svg, the bridge's judgeimage.svg)
// on an arbitrary answer and output against one fixed test, in either text
// form: the replay as tripexplain and the bridge make it, then the drawing,
// which also reads the output again where a format failure stopped it and
// the answer file's own itinerary after a claim above the jury's. The
// picture must read back as XML, hold no control byte but line ends, and
// stay small whatever the files hold.
//
// Input: the first byte chooses the text form, two more give the answer's
// length; the rest is the output.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "replayrun.h"
#include "support/fuzz_scratch.h"
#include "support/program_end.h"
#include "support/xmlread.h"
#include "tripsvg.h"

namespace {

// The worked example of the README: the home city, two cities, flights on
// working days.
const char ProblemJudge[] = "2\r\nAlpha 120 3\r\nBeta 80 2\r\n0 1 500\r\n1 2 300 1 3 5\r\n2 0 400\r\n";
const char ProblemUtf8[] = "2\nAlpha 120 3\nBeta 80 2\n0 1 500\n1 2 300 1 3 5\n2 0 400\n";

const char *const scratchFiles[] = { "problem", "problem8", "answer", "output", nullptr };

}

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	enterFuzzScratch("tripsvgfuzz", scratchFiles);
	putFuzzFile("problem", ProblemJudge, sizeof ProblemJudge - 1);
	putFuzzFile("problem8", ProblemUtf8, sizeof ProblemUtf8 - 1);
	silenceStandardOutput();
	catchProgramEnds();
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 3)
		return 0;
	bool utf8 = data[0] & 1;
	size_t rest = size - 3;
	size_t answerLen = ((size_t)data[1] << 8 | data[2]) % (rest + 1);
	putFuzzFile("answer", data + 3, answerLen);
	putFuzzFile("output", data + 3 + answerLen, rest - answerLen);

	int base = dup(0);
	close(base);
	std::string svg;
	try {
		Replay r = replayFiles("answer", "output", utf8 ? "problem8" : "problem", utf8);
		svg = drawReplaySvg(r);
	} catch (const ProgramEnded &) {
		// The test is fixed and well formed: the judge never stops on it.
		abort();
	}
	for (int fd = base; fd < base + 16; fd++)
		close(fd);

	std::string error;
	if (readXml(svg, &error) == nullptr)
		abort();
	for (unsigned char c : svg)
		if (c < 0x20 && c != '\n')
			abort();
	if (svg.size() > (256u << 10))
		abort();
	return 0;
}
