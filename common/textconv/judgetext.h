// A whole file turned into the judge's text, for the jury's tools that hold
// a test in memory: the streaming conversion of utf8text.h run over it.
#ifndef COMMON_TEXTCONV_JUDGETEXT_H
#define COMMON_TEXTCONV_JUDGETEXT_H

#include <cstdint>
#include <string>

// How a file's text is encoded.
enum class TextForm : uint8_t {
	Judge,		// code page 866, lines ended by CR LF: what tripjudge reads
	Utf8,		// UTF-8, lines ended by LF: what problem packages hold
};

// Turns a file into the judge's text: UTF-8 through the streaming
// converter, the judge's own text as it stands.
std::string judgeTextOf(const std::string &bytes, TextForm form);

#endif
