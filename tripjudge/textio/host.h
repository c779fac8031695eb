// The host seam of the text-file layer: the few operating-system services
// that the hooks and the program frame need, with the host's errors already
// turned into the layer's 16-bit codes. Nothing above this file calls the
// operating system.
#ifndef TRIPJUDGE_TEXTIO_HOST_H
#define TRIPJUDGE_TEXTIO_HOST_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// What every host shares: the error table and the command tail.
#include "commandtail.h"
#include "errorcode.h"

// The standard handles stay open whatever the program closes.
constexpr uint16_t StdInputHandle = 0;
constexpr uint16_t StdOutputHandle = 1;
constexpr uint16_t LastStdHandle = 2;

// Error codes the host reports, beside the ones the layer makes itself.
constexpr uint16_t CodeFileNotFound = 2;
constexpr uint16_t CodePathNotFound = 3;
constexpr uint16_t CodeTooManyFiles = 4;
constexpr uint16_t CodeAccessDenied = 5;
constexpr uint16_t CodeBadHandle = 6;
constexpr uint16_t CodeDiskFull = 101;
constexpr uint16_t CodeWriteProtected = 150;
constexpr uint16_t CodeGeneralFailure = 162;


uint16_t hostOpenRead(const char *name, uint16_t *handle);
uint16_t hostCreate(const char *name, uint16_t *handle);

// Creates name as a file of the program's own: a new regular file, or an
// existing regular file with no other link, cut to length 0 only once that
// is known. The name is never followed as a symbolic link and never waited
// on, so whatever someone else planted under it (a link to another file, a
// FIFO, a device, a second name of another file) is access denied, as a
// directory is, and neither it nor what it points at is touched. The work is
// createOwnFile's (ownfile.h), the routine plainjudge's verdict file uses.
uint16_t hostCreateOwnFile(const char *name, uint16_t *handle);
uint16_t hostClose(uint16_t handle);
bool hostIsCharDevice(uint16_t handle);

// A regular file opened by name is read from the disk in blocks of this
// size behind the caller's back.
constexpr size_t ReadAheadSize = 128 * 1024;
// The most bytes of such a block that one hostRead hands out: the scanners
// then run over 32 KiB at a time, and a 16-bit count still holds it.
constexpr uint16_t ReadAheadSpan = 32 * 1024;

// The next span of a block read ahead, from start up to end: at most
// ReadAheadSpan bytes. Spans, not the record's 128 bytes: no result depends
// on where a refill falls, and over a long run of blanks or one long line
// the scanners then see thousands of bytes a call.
inline void
handOutSpan(const uint8_t *block, size_t &start, size_t end, const uint8_t **data, uint16_t *count)
{
	size_t n = end - start;
	if (n > ReadAheadSpan)
		n = ReadAheadSpan;
	*data = block + start;
	*count = (uint16_t)n;
	start += n;
}

// Delivers the next bytes of a readable handle: *data points at them and
// *count says how many; 0 is the end of the data. A regular file opened by
// name hands out the next span of its block, up to ReadAheadSpan bytes;
// standard input and everything else get one read of at most max bytes into
// own, so that files sharing standard input see exactly their own bytes.
uint16_t hostRead(uint16_t handle, uint8_t *own, uint16_t max,
    const uint8_t **data, uint16_t *count);

// One write of n bytes; *written says how many went out.
uint16_t hostWrite(uint16_t handle, const uint8_t *bytes, uint16_t n,
    uint16_t *written);


void hostWriteConsole(const uint8_t *bytes, size_t n);
void hostInstallBreakHandler();
void hostRemoveBreakHandler();
[[noreturn]] void hostExit(uint8_t status);

// Test seam: the raw read that hostRead uses, so that a harness can serve
// standard input from memory in chunks of its choosing.
using HostReadCall = ssize_t (*)(int fd, void *buf, size_t n);
void hostSetReadCall(HostReadCall call);

#endif
