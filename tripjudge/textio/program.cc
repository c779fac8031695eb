// The program frame.

#include "program.h"

#include <cstring>

#include "host.h"

TextFile StdInputFile;
TextFile StdOutputFile;

static ProgramEndHook endHook;

void
setProgramEndHook(ProgramEndHook hook)
{
	endHook = hook;
}

void
takeCommandLine(int argc, char **argv)
{
	hostSetCommandLine(argc, argv);
}

// One pass over the tail's pieces, each byte looked at once: bytes of 32 or
// less end a run, and the n-th run is kept up to the string's capacity.
LongString
paramStr(int n)
{
	LongString result;
	result.Length = 0;
	if (n < 1)
		return result;
	size_t wanted = (size_t)n;
	size_t run = 0;
	bool inRun = false;
	const uint8_t *bytes;
	size_t count;
	for (size_t k = 0; hostCommandTailPiece(k, &bytes, &count); k++) {
		for (size_t i = 0; i < count; i++) {
			uint8_t c = bytes[i];
			if (c <= 32) {
				if (inRun && run == wanted)
					return result;
				inRun = false;
				continue;
			}
			if (!inRun) {
				inRun = true;
				run++;
			}
			if (run == wanted)
				result.append(c);
		}
	}
	return result;
}

void
startProgram()
{
	clearTextLayer();
	memset(&StdInputFile, 0, sizeof StdInputFile);
	memset(&StdOutputFile, 0, sizeof StdOutputFile);
	hostInstallBreakHandler();
	assignName(StdInputFile, "");
	openRead(StdInputFile);
	assignName(StdOutputFile, "");
	openWrite(StdOutputFile);
}

// The steps every end shares: the standard text files are closed (nothing
// else: bytes waiting in any other output are lost), the break handler goes,
// and the process ends.
[[noreturn]] static void
finish(uint8_t status, const uint8_t *message, size_t length)
{
	closeFile(StdInputFile);
	closeFile(StdOutputFile);
	hostRemoveBreakHandler();
	if (message != nullptr)
		hostWriteConsole(message, length);
	if (endHook != nullptr)
		endHook(status);
	hostExit(status);
}

void
endProgram(uint8_t status)
{
	finish(status, nullptr, 0);
}

static uint8_t *
putHex4(uint8_t *p, uint16_t v)
{
	static const char hex[] = "0123456789ABCDEF";
	for (int shift = 12; shift >= 0; shift -= 4)
		*p++ = (uint8_t)hex[(v >> shift) & 15];
	return p;
}

void
runtimeError(uint16_t number, CodeLocation where)
{
	// "Runtime error NNN at SSSS:OOOO." and CR LF; the number is printed
	// modulo 256, as the exit status carries it.
	uint8_t status = (uint8_t)(number & 0xFF);
	uint8_t message[40];
	uint8_t *p = message;
	memcpy(p, "Runtime error ", 14);
	p += 14;
	*p++ = (uint8_t)('0' + status / 100);
	*p++ = (uint8_t)('0' + status / 10 % 10);
	*p++ = (uint8_t)('0' + status % 10);
	memcpy(p, " at ", 4);
	p += 4;
	p = putHex4(p, where.Segment);
	*p++ = ':';
	p = putHex4(p, where.Offset);
	memcpy(p, ".\r\n", 3);
	p += 3;
	finish(status, message, (size_t)(p - message));
}

void
checkIo(CodeLocation where)
{
	if (ioStatus != 0)
		runtimeError(ioStatus, where);
}
