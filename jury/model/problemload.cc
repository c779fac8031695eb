// The memory file behind the reader, and the catch of its run-time error
// through the frame's end hook.

#include "problemload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "program.h"
#include "routenet.h"

static const uint8_t *memoryBytes;
static size_t memoryLength;
static size_t memoryNext;

// The text layer's buffers count in 16 bits, so the memory file hands out
// its bytes in slices.
static constexpr size_t MemorySlice = 32768;

static uint16_t
memoryRefill(TextFile &f)
{
	size_t n = memoryLength - memoryNext;
	if (n > MemorySlice)
		n = MemorySlice;
	f.BufferRef = memoryBytes + memoryNext;
	f.FillEnd = (uint16_t)n;
	f.Position = 0;
	memoryNext += n;
	return 0;
}

static uint16_t
memoryClose(TextFile &)
{
	return 0;
}

static uint16_t
memoryOpen(TextFile &f)
{
	memoryNext = 0;
	f.transferHook = memoryRefill;
	f.flushHook = nullptr;
	f.closeHook = memoryClose;
	return 0;
}

namespace {

struct ReaderStopped {
	uint8_t Status;
};


// The reader's run-time error message goes to standard output, which is the
// tool's own report: it is sent to /dev/null while the reader runs.
class QuietStandardOutput {
public:
	QuietStandardOutput()
	{
		fflush(stdout);
		Saved = dup(STDOUT_FILENO);
		FILE *null = fopen("/dev/null", "w");
		if (null != nullptr) {
			dup2(fileno(null), STDOUT_FILENO);
			fclose(null);
		}
	}
	~QuietStandardOutput()
	{
		if (Saved >= 0) {
			dup2(Saved, STDOUT_FILENO);
			close(Saved);
		}
	}
	QuietStandardOutput(const QuietStandardOutput &) = delete;
	QuietStandardOutput &operator=(const QuietStandardOutput &) = delete;

private:
	int Saved;
};

} // namespace

static void
throwReaderStop(uint8_t status)
{
	throw ReaderStopped{ status };
}

LoadOutcome
loadProblemBytes(const std::string &judgeText)
{
	clearTextLayer();
	clearRouteNetwork();
	memoryBytes = (const uint8_t *)judgeText.data();
	memoryLength = judgeText.size();
	assignName(ProblemFile, "");
	ProblemFile.openHook = memoryOpen;

	LoadOutcome outcome{ false, 0 };
	setProgramEndHook(throwReaderStop);
	try {
		QuietStandardOutput quiet;
		readProblemFile();
	} catch (const ReaderStopped &stop) {
		outcome.Stopped = true;
		outcome.Error = stop.Status;
	}
	setProgramEndHook(nullptr);
	// The frame's end closes standard files that a tool never opened;
	// what that latched means nothing here.
	takeIoStatus();
	return outcome;
}

bool
readWholeFile(const char *path, std::string &bytes)
{
	bool standardInput = strcmp(path, "-") == 0;
	FILE *f = standardInput ? stdin : fopen(path, "rb");
	if (f == nullptr)
		return false;
	bytes.clear();
	char buffer[65536];
	size_t n;
	while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
		bytes.append(buffer, n);
	bool ok = !ferror(f);
	int err = errno;
	if (!standardInput)
		fclose(f);
	errno = err;
	return ok;
}
