// The text-file layer: binding, opening, the scan loop and its scanners,
// writing and closing, all over one latch.

#include "textfile.h"

#include <cstring>

#include "bytescan.h"
#include "host.h"

uint16_t ioStatus;

uint16_t
takeIoStatus()
{
	uint16_t code = ioStatus;
	ioStatus = 0;
	return code;
}

void
clearTextLayer()
{
	ioStatus = 0;
}

static void
latch(uint16_t code)
{
	if (code != 0)
		ioStatus = code;
}

// --- Hooks ---------------------------------------------------------------

// One read of up to BufferSize bytes into Buffer, or, for a file the host
// reads ahead, the next span of its block (up to ReadAheadSpan bytes), in
// place: BufferRef then points at the block rather than at Buffer.
static uint16_t
refillHook(TextFile &f)
{
	const uint8_t *data;
	uint16_t count;
	uint16_t code = hostRead(f.Handle, f.Buffer, f.BufferSize, &data, &count);
	f.Position = 0;
	if (code != 0) {
		f.BufferRef = f.Buffer;
		f.FillEnd = 0;
		return code;
	}
	f.BufferRef = data;
	f.FillEnd = count;
	return 0;
}

static uint16_t
writeOut(TextFile &f, bool reportShort)
{
	uint16_t n = f.Position;
	f.Position = 0;
	if (n == 0)
		return 0;
	uint16_t written;
	uint16_t code = hostWrite(f.Handle, f.Buffer, n, &written);
	if (code != 0)
		return code;
	if (reportShort && written < n)
		return CodeDiskFull;
	return 0;
}

static uint16_t
diskWriteHook(TextFile &f)
{
	return writeOut(f, true);
}

// A device takes what it takes; a short write there is not a failure.
static uint16_t
deviceWriteHook(TextFile &f)
{
	return writeOut(f, false);
}

static uint16_t
closeHandleHook(TextFile &f)
{
	return hostClose(f.Handle);
}

// The hooks of a file whose handle is open.
static void
chooseHooks(TextFile &f)
{
	bool reading = f.Mode == ModeInput;
	if (reading) {
		f.transferHook = refillHook;
		f.flushHook = nullptr;
	} else if (hostIsCharDevice(f.Handle)) {
		// Every line goes out at its end.
		f.transferHook = deviceWriteHook;
		f.flushHook = deviceWriteHook;
	} else {
		f.transferHook = diskWriteHook;
		f.flushHook = nullptr;
	}
	f.closeHook = closeHandleHook;
}

// The one open of every hook: an empty path is standard input or output,
// any other is opened for reading or made by create, and the other hooks
// are chosen for the handle. The hooks differ only in create.
static uint16_t
openWith(TextFile &f, const char *path, uint16_t (*create)(const char *, uint16_t *))
{
	bool reading = f.Mode == ModeInput;
	f.Handle = reading ? StdInputHandle : StdOutputHandle;
	if (path[0] != '\0') {
		uint16_t code = reading ? hostOpenRead(path, &f.Handle)
		    : create(path, &f.Handle);
		if (code != 0)
			return code;
	}
	chooseHooks(f);
	return 0;
}

uint16_t
openTextPath(TextFile &f, const char *path)
{
	return openWith(f, path, hostCreate);
}

uint16_t
openOwnFileHook(TextFile &f)
{
	return openWith(f, f.Name, hostCreateOwnFile);
}

static uint16_t
openTextHook(TextFile &f)
{
	return openTextPath(f, f.Name);
}

// --- Binding, opening, closing -------------------------------------------

void
assignName(TextFile &f, const uint8_t *name, size_t n)
{
	f.Handle = 0;
	f.Mode = ModeClosed;
	f.BufferSize = TextBufferSize;
	f.Position = 0;
	f.FillEnd = 0;
	f.BufferRef = f.Buffer;
	f.openHook = openTextHook;
	f.transferHook = nullptr;
	f.flushHook = nullptr;
	f.closeHook = nullptr;
	if (n > TextNameSize)
		n = TextNameSize;
	const void *zero = memchr(name, 0, n);
	if (zero != nullptr)
		n = (size_t)((const uint8_t *)zero - name);
	memcpy(f.Name, name, n);
	f.Name[n] = '\0';
}

void
assignName(TextFile &f, const char *name)
{
	assignName(f, (const uint8_t *)name, strlen(name));
}

static void
openFile(TextFile &f, uint16_t mode)
{
	if (f.Mode == ModeInput || f.Mode == ModeOutput) {
		closeFile(f);
	} else if (f.Mode != ModeClosed) {
		ioStatus = CodeNotAssigned;
		return;
	}
	f.Mode = mode;
	f.Position = 0;
	f.FillEnd = 0;
	f.BufferRef = f.Buffer;
	uint16_t code = f.openHook(f);
	if (code != 0) {
		ioStatus = code;
		f.Mode = ModeClosed;
	}
}

void
openRead(TextFile &f)
{
	openFile(f, ModeInput);
}

void
openWrite(TextFile &f)
{
	openFile(f, ModeOutput);
}

// Closing does not look at the latch: an output is written out and closed
// even while a failure is pending.
void
closeFile(TextFile &f)
{
	if (f.Mode == ModeOutput) {
		latch(f.transferHook(f));
		latch(f.closeHook(f));
	} else if (f.Mode == ModeInput) {
		latch(f.closeHook(f));
	} else {
		ioStatus = CodeNotOpen;
		return;
	}
	f.Mode = ModeClosed;
}

// --- The scan loop -------------------------------------------------------

static bool
refill(TextFile &f)
{
	latch(f.transferHook(f));
	return f.FillEnd > 0;
}

// The guard of every read: false while a failure is pending, and false with
// CodeNotInput latched when the file is not open for reading.
static bool
mayRead(TextFile &f)
{
	if (ioStatus != 0)
		return false;
	if (f.Mode != ModeInput) {
		ioStatus = CodeNotInput;
		return false;
	}
	return true;
}

// Is there a byte at Position, after a refill when the buffer is used up?
static bool
haveByte(TextFile &f)
{
	return f.Position != f.FillEnd || refill(f);
}

// Runs a scanner over the buffer, refilling it until the scanner is done or
// the data ends. A scanner consumes bytes from Position on and returns true
// when it reached the fill end wanting more; it keeps its own state, so no
// result depends on where a refill falls. The loop answers false when it
// did nothing because a failure was pending or the file is not an input.
template <class Scanner>
static bool
runScanner(TextFile &f, Scanner &scan)
{
	if (!mayRead(f))
		return false;
	if (!haveByte(f))
		return true;
	while (scan(f)) {
		if (!refill(f))
			break;
	}
	return true;
}

namespace {

struct NumberScan {
	uint8_t Token[32];
	uint8_t Length = 0;
	bool InToken = false;

	bool operator()(TextFile &f)
	{
		const uint8_t *b = f.BufferRef;
		uint16_t p = f.Position;
		uint16_t end = f.FillEnd;
		if (!InToken) {
			p = (uint16_t)(p + findTokenStart(b + p, (size_t)(end - p)));
			f.Position = p;
			if (p == end)
				return true;
			if (b[p] == EndOfText)
				return false;
			InToken = true;
		}
		while (p < end && b[p] > 32 && Length < sizeof Token)
			Token[Length++] = b[p++];
		f.Position = p;
		return p == end && Length < sizeof Token;
	}
};

}

static int
hexDigit(uint8_t c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

bool
convertNumber(const uint8_t *t, uint8_t n, int32_t *value)
{
	size_t i = 0;
	bool negative = false;
	if (i < n && (t[i] == '+' || t[i] == '-')) {
		negative = t[i] == '-';
		i++;
	}
	uint64_t v = 0;
	if (i < n && t[i] == '$') {
		// At most 32 significant bits, read as signed; the sign then
		// negates modulo 2^32.
		if (++i == n)
			return false;
		for (; i < n; i++) {
			int d = hexDigit(t[i]);
			if (d < 0)
				return false;
			v = v * 16 + (uint64_t)d;
			if (v > 0xFFFFFFFFu)
				return false;
		}
		uint32_t u = (uint32_t)v;
		*value = (int32_t)(negative ? 0u - u : u);
		return true;
	}
	if (i == n)
		return false;
	const uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
	for (; i < n; i++) {
		if (t[i] < '0' || t[i] > '9')
			return false;
		v = v * 10 + (uint64_t)(t[i] - '0');
		if (v > limit)
			return false;
	}
	uint32_t u = (uint32_t)v;
	*value = (int32_t)(negative ? 0u - u : u);
	return true;
}

int32_t
readNumber(TextInput &f)
{
	NumberScan scan;
	if (!runScanner(f, scan) || ioStatus != 0 || scan.Length == 0)
		return 0;
	int32_t value;
	if (!convertNumber(scan.Token, scan.Length, &value)) {
		ioStatus = CodeBadNumber;
		return 0;
	}
	return value;
}

namespace {

struct SkipScan {
	bool SawCR = false;

	bool operator()(TextFile &f)
	{
		const uint8_t *b = f.BufferRef;
		uint16_t p = f.Position;
		uint16_t end = f.FillEnd;
		if (SawCR) {
			if (b[p] == 10)
				p++;
			f.Position = p;
			return false;
		}
		p = (uint16_t)(p + findLineStop(b + p, (size_t)(end - p)));
		if (p == end) {
			f.Position = end;
			return true;
		}
		if (b[p] == EndOfText) {
			f.Position = p;
			return false;
		}
		p++;
		if (p == end) {
			f.Position = p;
			SawCR = true;
			return true;
		}
		if (b[p] == 10)
			p++;
		f.Position = p;
		return false;
	}
};

}

static void
runFlushHook(TextFile &f)
{
	if (f.flushHook != nullptr)
		latch(f.flushHook(f));
}

void
skipLine(TextInput &f)
{
	SkipScan scan;
	if (runScanner(f, scan))
		runFlushHook(f);
}

namespace {

struct LineScan {
	LongString &Out;
	uint8_t Capacity;

	// Copies up to the line's stop or up to the room left, whichever
	// comes first, and wants more only when the buffer ran out first.
	bool operator()(TextFile &f)
	{
		const uint8_t *b = f.BufferRef;
		uint16_t p = f.Position;
		size_t available = (size_t)(f.FillEnd - p);
		size_t room = (size_t)(Capacity - Out.Length);
		size_t look = available < room ? available : room;
		size_t k = findLineStop(b + p, look);
		memcpy(Out.Bytes + Out.Length, b + p, k);
		Out.Length = (uint8_t)(Out.Length + k);
		f.Position = (uint16_t)(p + k);
		if (k < look)
			return false;
		return Out.Length < Capacity;
	}
};

}

void
readLine(TextInput &f, uint8_t capacity, LongString &result)
{
	result.Length = 0;
	LineScan scan{ result, capacity };
	runScanner(f, scan);
	if (ioStatus != 0)
		result.Length = 0;
}

void
endRead(TextInput &f)
{
	if (ioStatus == 0)
		runFlushHook(f);
}

// The next byte without consuming it, or -1 when the data has ended, a
// failure is pending or the file is not open for input (then latched as
// CodeNotInput), as for every scan.
static int
peekByte(TextFile &f)
{
	if (!mayRead(f) || !haveByte(f))
		return -1;
	return f.BufferRef[f.Position];
}

bool
atEof(TextInput &f)
{
	int b = peekByte(f);
	return b < 0 || b == EndOfText;
}

bool
atEoln(TextInput &f)
{
	int b = peekByte(f);
	return b < 0 || b == 13 || b == EndOfText;
}

bool
atEndOfData(TextInput &f)
{
	return peekByte(f) < 0;
}

size_t
lineEndsConsumed(const TextInput &f)
{
	uint16_t consumed = f.Position < f.FillEnd ? f.Position : f.FillEnd;
	return f.BufferRef == nullptr ? 0 : countLineEnds(f.BufferRef, consumed);
}

uint8_t
readChar(TextInput &f)
{
	if (!mayRead(f) || !haveByte(f))
		return EndOfText;
	return f.BufferRef[f.Position++];
}

// --- Writing ---------------------------------------------------------------

static bool
mayWrite(TextFile &f)
{
	if (ioStatus != 0)
		return false;
	if (f.Mode != ModeOutput) {
		ioStatus = CodeNotOutput;
		return false;
	}
	return true;
}

static void
putBytes(TextFile &f, const uint8_t *bytes, size_t n)
{
	while (n > 0) {
		size_t room = (size_t)(f.BufferSize - f.Position);
		size_t k = n < room ? n : room;
		memcpy(f.Buffer + f.Position, bytes, k);
		f.Position = (uint16_t)(f.Position + k);
		bytes += k;
		n -= k;
		if (f.Position == f.BufferSize) {
			uint16_t code = f.transferHook(f);
			if (code != 0) {
				ioStatus = code;
				return;
			}
		}
	}
}

void
writeText(TextOutput &f, const uint8_t *bytes, size_t n)
{
	if (mayWrite(f))
		putBytes(f, bytes, n);
}

void
writeText(TextOutput &f, const char *text)
{
	writeText(f, (const uint8_t *)text, strlen(text));
}

void
writeNumber(TextOutput &f, int32_t value)
{
	if (!mayWrite(f))
		return;
	// Through unsigned, so that -2^31 has its ten digits.
	uint32_t u = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
	uint8_t digits[11];
	size_t i = sizeof digits;
	do {
		digits[--i] = (uint8_t)('0' + u % 10);
		u /= 10;
	} while (u != 0);
	if (value < 0)
		digits[--i] = '-';
	putBytes(f, digits + i, sizeof digits - i);
}

void
endLine(TextOutput &f)
{
	if (!mayWrite(f))
		return;
	static const uint8_t crlf[] = { 13, 10 };
	putBytes(f, crlf, sizeof crlf);
	runFlushHook(f);
}
