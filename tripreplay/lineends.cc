// Spotting a text with LF line ends, and the hint that names the option.

#include "lineends.h"

#include <cstring>

void
LineEndsSeen::see(const uint8_t *bytes, size_t n)
{
	if (!Cr && memchr(bytes, '\r', n) != nullptr)
		Cr = true;
	if (!Lf && memchr(bytes, '\n', n) != nullptr)
		Lf = true;
}

std::string
lineEndHint(const char *what)
{
	return std::string(what) +
	    " has LF line ends and no CR; the judge reads code page 866 with CR LF, so to it the file is one line."
	    " If it is UTF-8 text with LF line ends, give --text utf8";
}
