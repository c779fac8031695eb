// tripjudgeall's page on arbitrary bytes where a run's words stand (the
// submission's name, the validator's reason and message, a compiler's
// error) and where a validator's picture stands. The page must stay inert
// and readable whatever they hold: no script element anywhere (the words
// "javascript:" may stand as text), no control byte but
// tab and line ends, valid UTF-8 throughout; a picture is either inline as
// one svg element or an image of it as a data: URI.
//
// Input: two bytes give the length of the words; the rest is the picture.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "matrixpage.h"

namespace {

bool
validUtf8(const std::string &s)
{
	for (size_t i = 0; i < s.size();) {
		unsigned char c = (unsigned char)s[i];
		size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
		if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size())
			return false;
		for (size_t k = 1; k < n; k++)
			if (((unsigned char)s[i + k] & 0xC0) != 0x80)
				return false;
		i += n;
	}
	return true;
}

bool
holdsScript(const std::string &s)
{
	std::string lower = s;
	for (char &c : lower)
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
	return lower.find("<script") != std::string::npos;
}

void
checkInert(const std::string &page)
{
	if (holdsScript(page) || !validUtf8(page))
		abort();
	for (unsigned char c : page)
		if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
			abort();
}

}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2)
		return 0;
	size_t wordsLen = ((size_t)data[0] << 8 | data[1]) % (size - 1);
	std::string words((const char *)data + 2, wordsLen);
	std::string picture((const char *)data + 2 + wordsLen, size - 2 - wordsLen);

	std::string inlined = inlinePicture(picture);
	bool inlineDrawing = inlined.rfind("<svg", 0) == 0;
	bool image = inlined.rfind("<img ", 0) == 0 && inlined.find(" src=\"data:image/svg+xml;base64,") != std::string::npos;
	if (!inlineDrawing && !image)
		abort();
	checkInert(inlined);

	MatrixPage page;
	page.Package = words;
	page.Tests = { words, "secret/01" };
	page.Limit = 1;
	page.Margin = 2;
	page.LimitFrom = words;
	page.Version = "fuzz";
	MatrixRow row;
	row.Submission = "wrong_answer/" + words;
	row.Result = "WA";
	row.Summary = words;
	MatrixCell cell;
	cell.Verdict = "WA";
	cell.Reason = words;
	cell.Message = words;
	cell.Picture = picture;
	row.Cells = { cell, cell };
	row.Cells[1].Picture.clear();
	row.Cells[1].NoPicture = words;
	MatrixRow broken;
	broken.Submission = words;
	broken.Compiled = false;
	broken.CompileError = words;
	broken.Result = "CE";
	page.Rows = { row, broken };
	checkInert(matrixPage(page));
	return 0;
}
