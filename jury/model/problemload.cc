// The memory file behind the reader, and the catch of its run-time error
// through the frame's end hook.

#include "problemload.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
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

ProblemFileRead
readProblemFileBytes(const char *path, std::string &bytes)
{
	bool standardInput = strcmp(path, "-") == 0;
	FILE *f = standardInput ? stdin : fopen(path, "rb");
	if (f == nullptr)
		return { FileRead::Unreadable, 0, errno };
	ProblemFileRead read{ FileRead::Read, 0, 0 };
	struct stat st;
	bytes.clear();
	if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && (uint64_t)st.st_size > MostProblemBytes) {
		read = { FileRead::TooLarge, (uint64_t)st.st_size, 0 };
	} else {
		// One byte past the bound tells a stream that goes on.
		char buffer[65536];
		size_t n;
		while (bytes.size() <= MostProblemBytes && (n = fread(buffer, 1, sizeof buffer, f)) > 0)
			bytes.append(buffer, n);
		if (ferror(f))
			read = { FileRead::Unreadable, 0, errno };
		else if (bytes.size() > MostProblemBytes)
			read = { FileRead::TooLarge, 0, 0 };
	}
	if (read.Result != FileRead::Read)
		bytes.clear();
	if (!standardInput)
		fclose(f);
	return read;
}

std::string
tooLargeText(const ProblemFileRead &read)
{
	std::string most = std::to_string(MostProblemBytes) + " bytes (1 MiB)";
	if (read.Size > 0)
		return "the file has " + std::to_string(read.Size) + " bytes; a test has at most " + most + ", so it is not read";
	return "the input goes on past " + most + ", the most a test has, so it is not read further";
}
