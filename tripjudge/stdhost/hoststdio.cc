// The standard C library's side of the text-file layer.

#include "hoststdio.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// Does the directory part of path exist? The standard library has no
// directory lookup, but opening a directory for reading either works (Linux)
// or is refused (Windows); only a missing one is "no such file".
bool
hostDirectoryExists(const char *path)
{
	const char *slash = std::strrchr(path, '/');
#ifdef _WIN32
	const char *backslash = std::strrchr(path, '\\');
	if (backslash != nullptr && (slash == nullptr || backslash > slash))
		slash = backslash;
#endif
	if (slash == nullptr || slash == path)
		return true;
	char dir[4096];
	size_t len = (size_t)(slash - path);
	if (len >= sizeof dir)
		return false;
	std::memcpy(dir, path, len);
	dir[len] = '\0';
	errno = 0;
	std::FILE *d = std::fopen(dir, "rb");
	if (d != nullptr) {
		std::fclose(d);
		return true;
	}
	return errno != ENOENT;
}

// The files opened by name, each with a block read ahead as the POSIX host
// reads regular files: the same spans of the same bytes. A handle is a
// slot's number above the standard ones.
namespace {

struct HostFile {
	std::FILE *Stream;
	bool Reading;
	size_t Start;
	size_t End;
};

}

static constexpr size_t FileSlots = 8;
static_assert(ReadAheadSize % ReadAheadSpan == 0, "a block is handed out in whole spans");
static HostFile hostFiles[FileSlots];
static uint8_t hostBlocks[FileSlots][ReadAheadSize];

static HostFile *
fileOf(uint16_t handle)
{
	if (handle <= LastStdHandle || handle - LastStdHandle - 1u >= FileSlots)
		return nullptr;
	HostFile &f = hostFiles[handle - LastStdHandle - 1u];
	return f.Stream != nullptr ? &f : nullptr;
}

static uint16_t
openStream(const char *name, const char *mode, bool reading, uint16_t *handle)
{
	for (size_t i = 0; i < FileSlots; i++) {
		if (hostFiles[i].Stream != nullptr)
			continue;
		errno = 0;
		std::FILE *s = std::fopen(name, mode);
		if (s == nullptr)
			return errno != 0 ? hostErrorCode(errno, name) : CodeGeneralFailure;
		// Some libraries open a directory for reading: its first read
		// fails, and as with the POSIX host that is the open's failure.
		if (reading) {
			errno = 0;
			int c = std::getc(s);
			if (c == EOF && std::ferror(s)) {
				int err = errno;
				std::fclose(s);
				return err != 0 ? hostErrorCode(err, name) : CodeGeneralFailure;
			}
			if (c != EOF)
				std::ungetc(c, s);
			else
				std::clearerr(s);
		}
		hostFiles[i] = HostFile{ s, reading, 0, 0 };
		*handle = (uint16_t)(i + LastStdHandle + 1u);
		return 0;
	}
	return CodeTooManyFiles;
}

uint16_t
hostOpenRead(const char *name, uint16_t *handle)
{
	return openStream(name, "rb", true, handle);
}

uint16_t
hostCreate(const char *name, uint16_t *handle)
{
	return openStream(name, "wb", false, handle);
}

// Links, FIFOs and devices are beyond the standard library: on the regular
// files it can see, a file that opens for reading is emptied, as the POSIX
// host empties an existing file of one link, and a new one is made.
uint16_t
hostCreateOwnFile(const char *name, uint16_t *handle)
{
	return hostCreate(name, handle);
}

uint16_t
hostClose(uint16_t handle)
{
	HostFile *f = fileOf(handle);
	if (f == nullptr)
		return handle <= LastStdHandle ? 0 : CodeBadHandle;
	errno = 0;
	int result = std::fclose(f->Stream);
	f->Stream = nullptr;
	if (result != 0)
		return errno != 0 ? hostErrorCode(errno, nullptr) : CodeGeneralFailure;
	return 0;
}

// The standard library cannot tell a console from a file.
bool
hostIsCharDevice(uint16_t)
{
	return false;
}

// Windows opens the standard streams as text, which turns CR LF into LF and
// ends at the first byte 26: the judge reads and writes bytes.
static void
takeStandardStreamsAsBytes()
{
#ifdef _WIN32
	static bool done;
	if (!done) {
		_setmode(_fileno(stdin), _O_BINARY);
		_setmode(_fileno(stdout), _O_BINARY);
		done = true;
	}
#endif
}

static ssize_t
readStandardInput(int, void *buf, size_t n)
{
	takeStandardStreamsAsBytes();
	size_t got = std::fread(buf, 1, n, stdin);
	if (got == 0 && std::ferror(stdin))
		return -1;
	return (ssize_t)got;
}

static HostReadCall readCall = readStandardInput;

void
hostSetReadCall(HostReadCall call)
{
	readCall = call != nullptr ? call : readStandardInput;
}

static uint16_t
readBlock(HostFile &f, uint8_t *block)
{
	errno = 0;
	size_t got = std::fread(block, 1, ReadAheadSize, f.Stream);
	if (got == 0 && std::ferror(f.Stream))
		return errno != 0 ? hostErrorCode(errno, nullptr) : CodeGeneralFailure;
	f.Start = 0;
	f.End = got;
	return 0;
}

uint16_t
hostRead(uint16_t handle, uint8_t *own, uint16_t max, const uint8_t **data,
    uint16_t *count)
{
	*data = own;
	*count = 0;
	HostFile *f = fileOf(handle);
	if (f == nullptr) {
		if (handle != StdInputHandle)
			return handle <= LastStdHandle ? CodeAccessDenied : CodeBadHandle;
		errno = 0;
		ssize_t n = readCall(StdInputHandle, own, max);
		if (n < 0)
			return errno != 0 ? hostErrorCode(errno, nullptr) : CodeGeneralFailure;
		*count = (uint16_t)n;
		return 0;
	}
	if (!f->Reading)
		return CodeAccessDenied;
	uint8_t *block = hostBlocks[f - hostFiles];
	if (f->Start == f->End) {
		uint16_t code = readBlock(*f, block);
		if (code != 0)
			return code;
	}
	handOutSpan(block, f->Start, f->End, data, count);
	return 0;
}

// Each write is flushed at once, so that a full disk is this write's
// failure, as it is for the POSIX host, and not a later close's.
uint16_t
hostWrite(uint16_t handle, const uint8_t *bytes, uint16_t n, uint16_t *written)
{
	*written = 0;
	HostFile *f = fileOf(handle);
	std::FILE *s = f != nullptr ? f->Stream : handle == StdOutputHandle ? stdout : handle == LastStdHandle ? stderr : nullptr;
	if (s == nullptr || (f != nullptr && f->Reading))
		return CodeBadHandle;
	takeStandardStreamsAsBytes();
	errno = 0;
	size_t w = std::fwrite(bytes, 1, n, s);
	if (std::fflush(s) != 0 || w < n) {
		*written = (uint16_t)w;
		return errno != 0 ? hostErrorCode(errno, nullptr) : CodeDiskFull;
	}
	*written = (uint16_t)w;
	return 0;
}

static void
writeStandardOutput(const uint8_t *bytes, size_t n)
{
	takeStandardStreamsAsBytes();
	std::fwrite(bytes, 1, n, stdout);
	std::fflush(stdout);
}

static HostConsoleWriter consoleWriter = writeStandardOutput;

void
hostSetConsoleWriter(HostConsoleWriter writer)
{
	consoleWriter = writer != nullptr ? writer : writeStandardOutput;
}

void
hostWriteConsole(const uint8_t *bytes, size_t n)
{
	consoleWriter(bytes, n);
}

// A console break ends the run at once, nothing written out: _Exit is one
// of the few calls a signal handler may make.
static void
onBreak(int)
{
	std::_Exit(255);
}

static bool breakInstalled;

void
hostInstallBreakHandler()
{
	breakInstalled = std::signal(SIGINT, onBreak) != SIG_ERR;
}

void
hostRemoveBreakHandler()
{
	if (breakInstalled) {
		std::signal(SIGINT, SIG_DFL);
		breakInstalled = false;
	}
}

void
hostExit(uint8_t status)
{
	std::_Exit(status);
}
