#include "utf8text.h"

#include <cstdint>
#include <cstring>

#include "cp866.h"

#if defined(__SSE2__) && !defined(TEXTIO_PLAIN_SCAN)
#include <emmintrin.h>
#endif

// The length of the run at the start of b[0..n) that passes as it stands:
// bytes below 128 other than LF. Most of a text is such a run, so it is
// found sixteen bytes at a time where the machine has SSE2.
static size_t
plainRun(const uint8_t *b, size_t n)
{
	size_t i = 0;
#if defined(__SSE2__) && !defined(TEXTIO_PLAIN_SCAN)
	const __m128i lf = _mm_set1_epi8('\n');
	for (; i + 16 <= n; i += 16) {
		__m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
		// The high bit of each byte marks 128 and above; an equal LF
		// sets all of its bits.
		unsigned stop = (unsigned)_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, lf)));
		if (stop != 0)
			return i + (size_t)__builtin_ctz(stop);
	}
#endif
	while (i < n && b[i] < 0x80 && b[i] != '\n')
		i++;
	return i;
}

// The length of the sequence that a lead byte opens, or 0 for a byte that
// opens none (ASCII, a continuation byte, or a byte UTF-8 never uses).
static uint8_t
sequenceLength(uint8_t lead)
{
	if (lead >= 0xC2 && lead <= 0xDF)
		return 2;
	if (lead >= 0xE0 && lead <= 0xEF)
		return 3;
	if (lead >= 0xF0 && lead <= 0xF4)
		return 4;
	return 0;
}

// Whether b may stand at position i (1, 2 or 3) of a sequence opened by
// lead. The second byte's range rules out overlong forms, surrogates and
// code points above U+10FFFF.
static bool
continues(uint8_t lead, size_t i, uint8_t b)
{
	if (i == 1) {
		if (lead == 0xE0)
			return b >= 0xA0 && b <= 0xBF;
		if (lead == 0xED)
			return b >= 0x80 && b <= 0x9F;
		if (lead == 0xF0)
			return b >= 0x90 && b <= 0xBF;
		if (lead == 0xF4)
			return b >= 0x80 && b <= 0x8F;
	}
	return b >= 0x80 && b <= 0xBF;
}

static uint32_t
codePointOf(const uint8_t *s, size_t n)
{
	uint32_t c = s[0] & (0x7F >> n);
	for (size_t i = 1; i < n; i++)
		c = (c << 6) | (s[i] & 0x3Fu);
	return c;
}

size_t
utf8SequenceAt(const uint8_t *b, size_t n, uint32_t *codePoint)
{
	size_t len = n > 0 ? sequenceLength(b[0]) : 0;
	if (len == 0 || len > n)
		return 0;
	for (size_t i = 1; i < len; i++)
		if (!continues(b[0], i, b[i]))
			return 0;
	*codePoint = codePointOf(b, len);
	return len;
}

size_t
Utf8ToJudgeText::flushPending(uint8_t *out)
{
	size_t n = PendingLength;
	for (size_t i = 0; i < n; i++)
		out[i] = Pending[i];
	PendingLength = 0;
	return n;
}

// A byte outside any sequence.
size_t
Utf8ToJudgeText::takeByte(uint8_t b, uint8_t *out)
{
	size_t n = 0;
	if (PendingLength > 0) {
		if (continues(Pending[0], PendingLength, b)) {
			Pending[PendingLength++] = b;
			if (PendingLength < sequenceLength(Pending[0]))
				return 0;
			uint32_t c = codePointOf(Pending, PendingLength);
			// A byte-order mark at the very start is no text.
			if (c == 0xFEFF && AtStart) {
				PendingLength = 0;
				AtStart = false;
				return 0;
			}
			AtStart = false;
			int judgeByte = unicodeToCp866(c);
			if (judgeByte < 0)
				return flushPending(out);
			PendingLength = 0;
			out[0] = (uint8_t)judgeByte;
			return 1;
		}
		// The sequence broke off: its bytes pass unchanged and b starts
		// afresh.
		n = flushPending(out);
	}
	if (sequenceLength(b) > 0) {
		// A sequence that opens the text may still be a byte-order mark.
		if (n > 0)
			AtStart = false;
		Pending[0] = b;
		PendingLength = 1;
		LastWasCr = false;
		return n;
	}
	AtStart = false;
	if (b == '\n' && !LastWasCr)
		out[n++] = '\r';
	out[n++] = b;
	LastWasCr = b == '\r';
	return n;
}

// The byte of code page 866 for each two-byte sequence's code point,
// U+0080 to U+07FF, or -1 where the code page has none: Cyrillic text is
// such sequences, so each is looked up at once.
namespace {
struct TwoByteTable {
	int16_t Byte[0x800];
	TwoByteTable()
	{
		for (uint32_t c = 0; c < 0x800; c++)
			Byte[c] = (int16_t)(c < 0x80 ? -1 : unicodeToCp866(c));
	}
};
}

static const TwoByteTable twoByte;

size_t
Utf8ToJudgeText::feed(const uint8_t *in, size_t n, uint8_t *out)
{
	size_t w = 0;
	size_t i = 0;
	while (i < n) {
		// The common cases with no sequence open: a whole two-byte
		// sequence, taken as takeByte would take its two bytes (the code
		// page's byte, or both bytes unchanged), and a run of plain bytes,
		// copied whole.
		if (PendingLength == 0 && !AtStart) {
			if (in[i] >= 0xC2 && in[i] <= 0xDF && i + 1 < n && in[i + 1] >= 0x80 && in[i + 1] <= 0xBF) {
				int b = twoByte.Byte[(uint32_t)(in[i] & 0x1F) << 6 | (in[i + 1] & 0x3Fu)];
				if (b >= 0) {
					out[w++] = (uint8_t)b;
				} else {
					out[w++] = in[i];
					out[w++] = in[i + 1];
				}
				LastWasCr = false;
				i += 2;
				continue;
			}
			size_t run = plainRun(in + i, n - i);
			if (run > 0) {
				memcpy(out + w, in + i, run);
				w += run;
				i += run;
				LastWasCr = in[i - 1] == '\r';
				continue;
			}
		}
		w += takeByte(in[i], out + w);
		i++;
	}
	return w;
}

size_t
Utf8ToJudgeText::finish(uint8_t *out)
{
	return flushPending(out);
}
