// Runs readProblemFile on arbitrary bytes, served as standard input in
// reads of every size. Every run must end, either with the tables filled
// or with a run-time error, and never touch memory outside the tables.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "routenet.h"
#include "support/fuzz_scratch.h"
#include "support/program_end.h"
#include "support/served_input.h"

namespace {

// Uneven reads, so that refills fall everywhere.
size_t
unevenChunk()
{
	return 1 + (servedInput.At * 7 + servedInput.Size) % 128;
}

}

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	// Run-time error messages go to standard output; keep them out of the
	// fuzzer's log.
	silenceStandardOutput();
	catchProgramEnds();
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	serveStandardInput(data, size, unevenChunk);
	clearTextLayer();
	clearRouteNetwork();
	assignName(ProblemFile, "");
	try {
		readProblemFile();
		if (CityCount > MaxCities)
			abort();
		if (!(CityTable[0].Name.Length == sizeof HomeCityName))
			abort();
		for (const CityEntry &c : CityTable)
			if (c.Name.Length > CityNameSize)
				abort();
	} catch (const ProgramEnded &e) {
		// A broken file: a run-time error of the reader's own numbers.
		if (e.status != 106 && e.status != 100 && e.status != 201)
			abort();
	}
	hostSetReadCall(nullptr);
	return 0;
}
