// The searches run over whole blocks of sixteen bytes first, four blocks at
// a time, and look for the exact place only in the block that holds a hit;
// the bytes that do not fill a block are looked at one by one. Building
// with TEXTIO_PLAIN_SCAN defined leaves only the byte loops, so that the
// tests can hold both ways against each other on one machine.

#include "bytescan.h"

#include "textfile.h"

#if defined(__SSE2__) && !defined(TEXTIO_PLAIN_SCAN)
#define TEXTIO_SSE2_SCAN 1
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t CarriageReturn = 13;

bool
isLineStop(uint8_t c)
{
	return c == CarriageReturn || c == EndOfText;
}

bool
isTokenStart(uint8_t c)
{
	return c > 32 || c == EndOfText;
}

#if TEXTIO_SSE2_SCAN
__m128i
load16(const uint8_t *at)
{
	return _mm_loadu_si128((const __m128i *)at);
}

// All ones in the lanes that hold a CR or an end-of-text byte.
__m128i
lineStops(const uint8_t *at)
{
	__m128i v = load16(at);
	return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8((char)CarriageReturn)),
	    _mm_cmpeq_epi8(v, _mm_set1_epi8((char)EndOfText)));
}

// Non-zero in the lanes that start a token: an end-of-text byte is first
// made 255, and then everything above 32 stays above 0 when 32 is taken
// off with saturation.
__m128i
tokenStarts(const uint8_t *at)
{
	__m128i v = load16(at);
	__m128i t = _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8((char)EndOfText)));
	return _mm_subs_epu8(t, _mm_set1_epi8(32));
}

// One bit per lane that is not zero.
unsigned
nonZeroLanes(__m128i v)
{
	return (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) ^ 0xFFFFu;
}
#endif

}

size_t
findLineStop(const uint8_t *b, size_t n)
{
	size_t i = 0;
#if TEXTIO_SSE2_SCAN
	for (; i + 64 <= n; i += 64) {
		__m128i any = _mm_or_si128(_mm_or_si128(lineStops(b + i), lineStops(b + i + 16)),
		    _mm_or_si128(lineStops(b + i + 32), lineStops(b + i + 48)));
		if (_mm_movemask_epi8(any) != 0)
			break;
	}
	for (; i + 16 <= n; i += 16) {
		unsigned mask = (unsigned)_mm_movemask_epi8(lineStops(b + i));
		if (mask != 0)
			return i + (size_t)__builtin_ctz(mask);
	}
#endif
	for (; i < n; i++)
		if (isLineStop(b[i]))
			return i;
	return n;
}

size_t
findTokenStart(const uint8_t *b, size_t n)
{
	size_t i = 0;
#if TEXTIO_SSE2_SCAN
	for (; i + 64 <= n; i += 64) {
		__m128i any = _mm_or_si128(_mm_or_si128(tokenStarts(b + i), tokenStarts(b + i + 16)),
		    _mm_or_si128(tokenStarts(b + i + 32), tokenStarts(b + i + 48)));
		if (nonZeroLanes(any) != 0)
			break;
	}
	for (; i + 16 <= n; i += 16) {
		unsigned mask = nonZeroLanes(tokenStarts(b + i));
		if (mask != 0)
			return i + (size_t)__builtin_ctz(mask);
	}
#endif
	for (; i < n; i++)
		if (isTokenStart(b[i]))
			return i;
	return n;
}

size_t
countLineEnds(const uint8_t *b, size_t n)
{
	size_t count = 0;
	size_t i = 0;
#if TEXTIO_SSE2_SCAN
	const __m128i cr = _mm_set1_epi8((char)CarriageReturn);
	// Each lane of sum counts up to four CRs a round, so 63 rounds fit in
	// its byte before the lanes are added up into count.
	while (i + 64 <= n) {
		__m128i sum = _mm_setzero_si128();
		for (int round = 0; round < 63 && i + 64 <= n; round++, i += 64) {
			__m128i pair1 = _mm_add_epi8(_mm_cmpeq_epi8(load16(b + i), cr), _mm_cmpeq_epi8(load16(b + i + 16), cr));
			__m128i pair2 = _mm_add_epi8(_mm_cmpeq_epi8(load16(b + i + 32), cr), _mm_cmpeq_epi8(load16(b + i + 48), cr));
			sum = _mm_sub_epi8(sum, _mm_add_epi8(pair1, pair2));
		}
		__m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
		count += (size_t)_mm_cvtsi128_si32(halves) + (size_t)_mm_cvtsi128_si32(_mm_srli_si128(halves, 8));
	}
#endif
	for (; i < n; i++)
		if (b[i] == CarriageReturn)
			count++;
	return count;
}
