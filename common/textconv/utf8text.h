// UTF-8 text to the judge's text: UTF-8 with LF line ends, as contest
// systems and problem packages keep their files, turned into the code page
// 866 and CR LF that the judges read.
//
// - A UTF-8 byte-order mark at the very start is dropped.
// - An LF not preceded by CR becomes CR LF; CR LF and a lone CR stay.
// - A valid UTF-8 sequence of a character that code page 866 has becomes
//   that byte; every other byte passes unchanged, so a text already in code
//   page 866 reads as it stands and nothing that was wrong becomes right.
//
// The conversion streams: it keeps the few bytes of state that a chunk
// boundary can split (an unfinished sequence, whether the last byte was a
// CR, whether anything has been seen yet) and never holds the whole text.
#ifndef COMMON_TEXTCONV_UTF8TEXT_H
#define COMMON_TEXTCONV_UTF8TEXT_H

#include <cstddef>
#include <cstdint>

// The valid UTF-8 sequence of two to four bytes at the start of the n bytes
// at b: its length, with its code point in *codePoint, or 0 when the bytes
// there open none (an ASCII byte, a stray or cut sequence, an overlong form,
// a surrogate, a code point above U+10FFFF). The conversion takes exactly
// these sequences as characters.
size_t utf8SequenceAt(const uint8_t *b, size_t n, uint32_t *codePoint);

class Utf8ToJudgeText {
public:
	// The room that feed needs in out for n bytes of input.
	static constexpr size_t roomFor(size_t n) { return 2 * n + 4; }

	// Converts the next n bytes of the text; returns the number of bytes
	// written to out, which has at least roomFor(n) bytes.
	size_t feed(const uint8_t *in, size_t n, uint8_t *out);

	// At the end of the text: writes out what an unfinished sequence held,
	// unchanged, and returns its length (at most 3).
	size_t finish(uint8_t *out);

private:
	size_t takeByte(uint8_t b, uint8_t *out);
	size_t flushPending(uint8_t *out);

	uint8_t Pending[4] = {};
	uint8_t PendingLength = 0;
	bool LastWasCr = false;
	bool AtStart = true;
};

#endif
