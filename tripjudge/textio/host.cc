// The POSIX side of the text-file layer.

#include "host.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ownfile.h"

static HostReadCall readCall = ::read;

void
hostSetReadCall(HostReadCall call)
{
	readCall = call != nullptr ? call : ::read;
}

// Does the directory part of path exist as a directory?
bool
hostDirectoryExists(const char *path)
{
	const char *slash = strrchr(path, '/');
	if (slash == nullptr)
		return true;
	char dir[4096];
	size_t len = (size_t)(slash - path);
	if (len == 0)
		return true;
	if (len >= sizeof dir)
		return false;
	memcpy(dir, path, len);
	dir[len] = '\0';
	struct stat st;
	return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// Large blocks behind the 128-byte record, for regular files opened by
// name. Four are enough: the judge has at most one input open at a time.
// The slots' bookkeeping is kept apart from their blocks so that finding
// a handle's slot on every refill touches one small table.
static constexpr size_t ReadAheadSlots = 4;
static_assert(ReadAheadSize % ReadAheadSpan == 0, "a block is handed out in whole spans");

namespace {

struct ReadAhead {
	int Fd;
	bool InUse;
	size_t Start;
	size_t End;
	uint8_t *Block;
};

}

static uint8_t readAheadBlocks[ReadAheadSlots][ReadAheadSize];
static ReadAhead readAheads[ReadAheadSlots];
static ReadAhead *lastReadAhead;

static ReadAhead *
readAheadOf(int fd)
{
	if (lastReadAhead != nullptr && lastReadAhead->InUse && lastReadAhead->Fd == fd)
		return lastReadAhead;
	for (ReadAhead &r : readAheads) {
		if (r.InUse && r.Fd == fd) {
			lastReadAhead = &r;
			return &r;
		}
	}
	return nullptr;
}

// A handle that open has just returned is new, whatever a slot remembers
// of an earlier file under that number.
static void
attachReadAhead(int fd)
{
	if (ReadAhead *old = readAheadOf(fd))
		old->InUse = false;
	for (size_t i = 0; i < ReadAheadSlots; i++) {
		ReadAhead &r = readAheads[i];
		if (!r.InUse) {
			r.Fd = fd;
			r.InUse = true;
			r.Start = r.End = 0;
			r.Block = readAheadBlocks[i];
			return;
		}
	}
}

// A handle must fit the record's 16 bits; one that does not is as good as
// no free handle.
static uint16_t
keepHandle(int fd, uint16_t *handle)
{
	if (fd > 0xFFFF) {
		close(fd);
		return CodeTooManyFiles;
	}
	*handle = (uint16_t)fd;
	return 0;
}

uint16_t
hostOpenRead(const char *name, uint16_t *handle)
{
	int fd;
	do
		fd = open(name, O_RDONLY | O_CLOEXEC);
	while (fd < 0 && errno == EINTR);
	if (fd < 0)
		return hostErrorCode(errno, name);

	// A directory is no text file: opening one is access denied (5), so a
	// path that names one fails at the open, not at the first read.
	struct stat st;
	if (fstat(fd, &st) != 0) {
		int err = errno;
		close(fd);
		return hostErrorCode(err, name);
	}
	if (S_ISDIR(st.st_mode)) {
		close(fd);
		return CodeAccessDenied;
	}
	uint16_t code = keepHandle(fd, handle);
	if (code == 0 && S_ISREG(st.st_mode) && fd > LastStdHandle)
		attachReadAhead(fd);
	return code;
}

uint16_t
hostCreate(const char *name, uint16_t *handle)
{
	int fd;
	do
		fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	while (fd < 0 && errno == EINTR);
	if (fd < 0)
		return hostErrorCode(errno, name);
	return keepHandle(fd, handle);
}

// Every refusal of a file of the program's own (a symbolic link, a FIFO,
// socket or device, a second name of another file) is access denied, as a
// directory is; every host error is the table's.
uint16_t
hostCreateOwnFile(const char *name, uint16_t *handle)
{
	int reason;
	int fd = createOwnFile(name, &reason);
	if (fd < 0)
		return reason < 0 ? CodeAccessDenied : hostErrorCode(reason, name);
	return keepHandle(fd, handle);
}

uint16_t
hostClose(uint16_t handle)
{
	if (handle <= LastStdHandle)
		return 0;
	if (ReadAhead *r = readAheadOf(handle))
		r->InUse = false;
	if (close(handle) != 0 && errno != EINTR)
		return hostErrorCode(errno, nullptr);
	return 0;
}

bool
hostIsCharDevice(uint16_t handle)
{
	struct stat st;
	return fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
}

static uint16_t
readOnce(int fd, uint8_t *buf, size_t max, size_t *got)
{
	ssize_t n;
	do
		n = readCall(fd, buf, max);
	while (n < 0 && errno == EINTR);
	if (n < 0) {
		*got = 0;
		return hostErrorCode(errno, nullptr);
	}
	*got = (size_t)n;
	return 0;
}

uint16_t
hostRead(uint16_t handle, uint8_t *own, uint16_t max, const uint8_t **data,
    uint16_t *count)
{
	*data = own;
	*count = 0;
	ReadAhead *r = readAheadOf(handle);
	if (r == nullptr) {
		size_t got;
		uint16_t code = readOnce(handle, own, max, &got);
		*count = (uint16_t)got;
		return code;
	}
	if (r->Start == r->End) {
		size_t got;
		r->Start = r->End = 0;
		uint16_t code = readOnce(handle, r->Block, ReadAheadSize, &got);
		if (code != 0)
			return code;
		r->End = got;
	}
	handOutSpan(r->Block, r->Start, r->End, data, count);
	return 0;
}

uint16_t
hostWrite(uint16_t handle, const uint8_t *bytes, uint16_t n, uint16_t *written)
{
	ssize_t w;
	do
		w = write(handle, bytes, n);
	while (w < 0 && errno == EINTR);
	if (w < 0) {
		*written = 0;
		return hostErrorCode(errno, nullptr);
	}
	*written = (uint16_t)w;
	return 0;
}

void
hostWriteConsole(const uint8_t *bytes, size_t n)
{
	while (n > 0) {
		ssize_t w = write(StdOutputHandle, bytes, n);
		if (w < 0 && errno == EINTR)
			continue;
		if (w <= 0)
			return;
		bytes += w;
		n -= (size_t)w;
	}
}

// A console break ends the run at once: no message, nothing buffered
// written out. Only async-signal-safe calls here.
static void
onBreak(int)
{
	_exit(255);
}

static struct sigaction savedBreak;
static bool breakInstalled;

void
hostInstallBreakHandler()
{
	struct sigaction sa;
	memset(&sa, 0, sizeof sa);
	sa.sa_handler = onBreak;
	sigemptyset(&sa.sa_mask);
	if (sigaction(SIGINT, &sa, &savedBreak) == 0)
		breakInstalled = true;
}

void
hostRemoveBreakHandler()
{
	if (breakInstalled) {
		sigaction(SIGINT, &savedBreak, nullptr);
		breakInstalled = false;
	}
}

void
hostExit(uint8_t status)
{
	_exit(status);
}
