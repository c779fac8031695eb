#include "utf8text.h"

#include "cp866.h"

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
Utf8ToJudgeText::flushPending(uint8_t *out)
{
	size_t n = pendingLength_;
	for (size_t i = 0; i < n; i++)
		out[i] = pending_[i];
	pendingLength_ = pendingNeeds_ = 0;
	return n;
}

// A byte outside any sequence.
size_t
Utf8ToJudgeText::takeByte(uint8_t b, uint8_t *out)
{
	size_t n = 0;
	if (pendingLength_ > 0) {
		if (continues(pending_[0], pendingLength_, b)) {
			pending_[pendingLength_++] = b;
			if (pendingLength_ < pendingNeeds_)
				return 0;
			uint32_t c = codePointOf(pending_, pendingLength_);
			// A byte-order mark at the very start is no text.
			if (c == 0xFEFF && atStart_) {
				pendingLength_ = pendingNeeds_ = 0;
				atStart_ = false;
				return 0;
			}
			atStart_ = false;
			int judgeByte = unicodeToCp866(c);
			if (judgeByte < 0)
				return flushPending(out);
			pendingLength_ = pendingNeeds_ = 0;
			out[0] = (uint8_t)judgeByte;
			return 1;
		}
		// The sequence broke off: its bytes pass unchanged and b starts
		// afresh.
		n = flushPending(out);
	}
	if (uint8_t len = sequenceLength(b); len > 0) {
		// A sequence that opens the text may still be a byte-order mark.
		if (n > 0)
			atStart_ = false;
		pending_[0] = b;
		pendingLength_ = 1;
		pendingNeeds_ = len;
		lastWasCr_ = false;
		return n;
	}
	atStart_ = false;
	if (b == '\n' && !lastWasCr_)
		out[n++] = '\r';
	out[n++] = b;
	lastWasCr_ = b == '\r';
	return n;
}

size_t
Utf8ToJudgeText::feed(const uint8_t *in, size_t n, uint8_t *out)
{
	size_t w = 0;
	for (size_t i = 0; i < n; i++) {
		uint8_t b = in[i];
		// The common case, a plain byte with no sequence open, in line.
		if (pendingLength_ == 0 && b < 0x80 && b != '\n' && !atStart_) {
			out[w++] = b;
			lastWasCr_ = b == '\r';
			continue;
		}
		w += takeByte(b, out + w);
	}
	return w;
}

size_t
Utf8ToJudgeText::finish(uint8_t *out)
{
	return flushPending(out);
}
