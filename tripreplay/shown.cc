// The bytes as a person reads them, and text made safe for XML.

#include "shown.h"

#include <cstdio>

#include "cp866.h"

void
appendShown(std::string &to, const uint8_t *bytes, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		uint8_t b = bytes[i];
		if (b == '\\') {
			to += "\\\\";
		} else if (b < 32 || b == 127) {
			char escape[5];
			snprintf(escape, sizeof escape, "\\x%02X", b);
			to += escape;
		} else {
			char utf8[3];
			to.append(utf8, cp866ToUtf8(b, utf8));
		}
	}
}

void
appendXml(std::string &to, const std::string &text)
{
	for (char c : text) {
		switch (c) {
		case '<': to += "&lt;"; break;
		case '>': to += "&gt;"; break;
		case '&': to += "&amp;"; break;
		case '"': to += "&quot;"; break;
		case '\'': to += "&apos;"; break;
		default: to += c;
		}
	}
}

void
appendFormat(std::string &to, const char *format, va_list args)
{
	char piece[512];
	int n = vsnprintf(piece, sizeof piece, format, args);
	if (n > 0)
		to.append(piece, (size_t)n < sizeof piece ? (size_t)n : sizeof piece - 1);
}
