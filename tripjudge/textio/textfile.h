// The buffered text files of tripjudge and its single error latch.
//
// No operation returns an error. A failure is recorded in ioStatus, and
// while it is pending the reads give neutral values (26, 0, the empty
// string, true) and the writes are dropped. The caller takes the code with
// takeIoStatus or stops the program with checkIo.
#ifndef TRIPJUDGE_TEXTIO_TEXTFILE_H
#define TRIPJUDGE_TEXTIO_TEXTFILE_H

#include <cstdint>

#include "bytestring.h"
#include "endoftext.h"

constexpr uint16_t ModeClosed = 0xD7B0;
constexpr uint16_t ModeInput = 0xD7B1;
constexpr uint16_t ModeOutput = 0xD7B2;

constexpr uint16_t TextBufferSize = 128;
constexpr uint16_t TextNameSize = 79;

// Codes the layer itself latches.
constexpr uint16_t CodeNotAssigned = 102;
constexpr uint16_t CodeNotOpen = 103;
constexpr uint16_t CodeNotInput = 104;
constexpr uint16_t CodeNotOutput = 105;
constexpr uint16_t CodeBadNumber = 106;

struct TextFile;
using TextHook = uint16_t (*)(TextFile &f);

struct TextFile {
	uint16_t Handle;
	uint16_t Mode;
	uint16_t BufferSize;
	uint16_t Position;	// input: next unread byte; output: bytes waiting
	uint16_t FillEnd;	// input: valid bytes in the buffer
	const uint8_t *BufferRef;	// the bytes being read, or Buffer
	TextHook openHook;
	TextHook transferHook;
	TextHook flushHook;
	TextHook closeHook;
	char Name[TextNameSize + 1];
	uint8_t Buffer[TextBufferSize];
};

// A TextFile is a TextInput or a TextOutput by its mode.
using TextInput = TextFile;
using TextOutput = TextFile;

extern uint16_t ioStatus;
uint16_t takeIoStatus();

void assignName(TextFile &f, const uint8_t *name, size_t n);
template <size_t C>
void assignName(TextFile &f, const ByteString<C> &name) { assignName(f, name.Bytes, name.Length); }
void assignName(TextFile &f, const char *name);

void openRead(TextFile &f);
void openWrite(TextFile &f);
void closeFile(TextFile &f);

uint8_t readChar(TextInput &f);
int32_t readNumber(TextInput &f);
void readLine(TextInput &f, uint8_t capacity, LongString &result);
void skipLine(TextInput &f);
void endRead(TextInput &f);
bool atEof(TextInput &f);
bool atEoln(TextInput &f);

// True when no byte is left at all: unlike atEof it is false before an
// end-of-text byte, which is still a byte for readChar. Neutral (true) while
// a failure is pending; 104 and true on a file not open for reading.
bool atEndOfData(TextInput &f);

// The line ends (CR bytes) among the bytes of the buffer that the reads have
// consumed so far. A tool that names the lines of an input adds it up in its
// refill hook, which runs only once the whole buffer is consumed, and adds
// the current buffer's count to that total.
size_t lineEndsConsumed(const TextInput &f);

void writeText(TextOutput &f, const uint8_t *bytes, size_t n);
template <size_t C>
void writeText(TextOutput &f, const ByteString<C> &s) { writeText(f, s.Bytes, s.Length); }
void writeText(TextOutput &f, const char *text);
void writeNumber(TextOutput &f, int32_t value);
void endLine(TextOutput &f);

// The work of the standard openHook for a path of any length: opens it (an
// empty path is standard input or output) and chooses the other hooks. A
// tool that must open names longer than a record holds installs an openHook
// of its own that calls this.
uint16_t openTextPath(TextFile &f, const char *path);

// An openHook for an output that must be a file of the program's own, such
// as a verdict file in a directory that others may have written: opened for
// writing it is a new regular file or an existing one with no other link,
// emptied only after that check; anything else planted under the name is
// access denied (5) and left as it is, with what it points at
// (hostCreateOwnFile). Opened for reading, or with an empty name, it is the
// standard hook's work.
uint16_t openOwnFileHook(TextFile &f);

// Number conversion of one token, as readNumber does it: false when the
// token is no valid number.
bool convertNumber(const uint8_t *token, uint8_t length, int32_t *value);

// Clears the layer's own variables (program start).
void clearTextLayer();

#endif
