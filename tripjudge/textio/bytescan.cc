// The searches run over rounds of eight blocks of sixteen bytes, 128 bytes
// a round, that are tested together with one branch; the exact place is
// looked for block by block only in the round that holds a hit, and the
// bytes that do not fill a block are looked at one by one. Building with
// TEXTIO_PLAIN_SCAN defined leaves only the byte loops, so that the tests
// can hold both ways against each other on one machine.

#include "bytescan.h"

#include "endoftext.h"

#if defined(__SSE2__) && !defined(TEXTIO_PLAIN_SCAN)
#define TEXTIO_SSE2_SCAN 1
#include <emmintrin.h>
#endif

static constexpr uint8_t CarriageReturn = 13;

static bool
isLineStop(uint8_t c)
{
	return c == CarriageReturn || c == EndOfText;
}

static bool
isTokenStart(uint8_t c)
{
	return c > 32 || c == EndOfText;
}

#if TEXTIO_SSE2_SCAN
static __m128i
load16(const uint8_t *at)
{
	return _mm_loadu_si128((const __m128i *)at);
}

// All ones in the lanes that hold a CR or an end-of-text byte.
static __m128i
lineStops(const uint8_t *at)
{
	__m128i v = load16(at);
	return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8((char)CarriageReturn)),
	    _mm_cmpeq_epi8(v, _mm_set1_epi8((char)EndOfText)));
}

// Each lane as it is, except that an end-of-text byte becomes 255: a lane
// starts a token exactly when it is then above 32.
static __m128i
tokenStartsAbove32(const uint8_t *at)
{
	__m128i v = load16(at);
	return _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_set1_epi8((char)EndOfText)));
}

// One bit per lane above 32.
static unsigned
lanesAbove32(__m128i v)
{
	__m128i k32 = _mm_set1_epi8(32);
	return (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, k32), v)) ^ 0xFFFFu;
}

// Any line stop in the 128 bytes from at on?
static bool
roundHasLineStop(const uint8_t *at)
{
	__m128i low = _mm_or_si128(_mm_or_si128(lineStops(at), lineStops(at + 16)),
	    _mm_or_si128(lineStops(at + 32), lineStops(at + 48)));
	__m128i high = _mm_or_si128(_mm_or_si128(lineStops(at + 64), lineStops(at + 80)),
	    _mm_or_si128(lineStops(at + 96), lineStops(at + 112)));
	return _mm_movemask_epi8(_mm_or_si128(low, high)) != 0;
}

// Any token start in the 128 bytes from at on? The largest lane of the
// round is above 32 exactly when one of them is.
static bool
roundHasTokenStart(const uint8_t *at)
{
	__m128i low = _mm_max_epu8(_mm_max_epu8(tokenStartsAbove32(at), tokenStartsAbove32(at + 16)),
	    _mm_max_epu8(tokenStartsAbove32(at + 32), tokenStartsAbove32(at + 48)));
	__m128i high = _mm_max_epu8(_mm_max_epu8(tokenStartsAbove32(at + 64), tokenStartsAbove32(at + 80)),
	    _mm_max_epu8(tokenStartsAbove32(at + 96), tokenStartsAbove32(at + 112)));
	return lanesAbove32(_mm_max_epu8(low, high)) != 0;
}
#endif

size_t
findLineStop(const uint8_t *b, size_t n)
{
	size_t i = 0;
#if TEXTIO_SSE2_SCAN
	for (; i + 128 <= n; i += 128)
		if (roundHasLineStop(b + i))
			break;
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
	for (; i + 128 <= n; i += 128)
		if (roundHasTokenStart(b + i))
			break;
	for (; i + 16 <= n; i += 16) {
		unsigned mask = lanesAbove32(tokenStartsAbove32(b + i));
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
