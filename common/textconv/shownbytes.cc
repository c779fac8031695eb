/*
 * Turns bytes into escapes or UTF-8 characters; showByte and shownColumns share the test
 * isEscaped, so the counted columns match what is written.
 */
#include "shownbytes.h"

#include "cp866.h"

static bool
isEscaped(uint8_t b)
{
	return b < 32 || b == 127 || b == '\\' || b == '"';
}

size_t
showByte(uint8_t b, char out[MostShownBytes])
{
	static const char digits[] = "0123456789ABCDEF";
	if (!isEscaped(b))
		return cp866ToUtf8(b, out);
	out[0] = '\\';
	out[1] = 'x';
	// Byte 27 gives 1 here and 11, digit B, next: \x1B.
	out[2] = digits[b >> 4];
	out[3] = digits[b & 15];
	return 4;
}

int
shownColumns(uint8_t b)
{
	return isEscaped(b) ? 4 : 1;
}

std::string
shownText(const uint8_t *bytes, size_t n)
{
	std::string s;
	for (size_t i = 0; i < n; i++) {
		char shown[MostShownBytes];
		s.append(shown, showByte(bytes[i], shown));
	}
	return s;
}

std::string
shownText(const std::string &bytes)
{
	return shownText((const uint8_t *)bytes.data(), bytes.size());
}
