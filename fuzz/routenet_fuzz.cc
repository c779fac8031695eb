// Runs readProblemFile on arbitrary bytes, served as standard input in
// reads of every size. Every run must end, either with the tables filled
// or with a run-time error, and never touch memory outside the tables.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "host.h"
#include "program.h"
#include "routenet.h"

namespace {

struct ProgramEnded {
	uint8_t status;
};

void
throwEnd(uint8_t status)
{
	throw ProgramEnded{ status };
}

const uint8_t *served;
size_t servedSize;
size_t servedAt;

ssize_t
servedRead(int fd, void *buf, size_t n)
{
	if (fd != 0)
		return ::read(fd, buf, n);
	size_t k = servedSize - servedAt;
	// Uneven reads, so that refills fall everywhere.
	size_t chunk = 1 + (servedAt * 7 + servedSize) % 128;
	if (k > n)
		k = n;
	if (k > chunk)
		k = chunk;
	memcpy(buf, served + servedAt, k);
	servedAt += k;
	return (ssize_t)k;
}

}

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	// Run-time error messages go to standard output; keep them out of the
	// fuzzer's log.
	int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	close(null);
	setProgramEndHook(throwEnd);
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	served = data;
	servedSize = size;
	servedAt = 0;
	hostSetReadCall(servedRead);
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
