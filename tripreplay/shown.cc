// Text for the replay's words and picture: printf into a string, and XML's
// escapes. (Showing the judge's bytes to people is shownbytes', in
// common/textconv.)

#include "shown.h"

#include <cstdio>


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
