/*
 * Feeds the text to one converter in 4096-byte chunks, so a sequence split between chunks still
 * converts.
 */
#include "judgetext.h"

#include "utf8text.h"

std::string
judgeTextOf(const std::string &bytes, TextForm form)
{
	if (form == TextForm::Judge)
		return bytes;
	constexpr size_t Chunk = 4096;
	std::string out;
	Utf8ToJudgeText convert;
	// 8196 bytes, since each LF of a chunk may grow to CR LF.
	uint8_t buffer[Utf8ToJudgeText::roomFor(Chunk)];
	for (size_t at = 0; at < bytes.size(); at += Chunk) {
		size_t n = bytes.size() - at < Chunk ? bytes.size() - at : Chunk;
		size_t w = convert.feed((const uint8_t *)bytes.data() + at, n, buffer);
		out.append((const char *)buffer, w);
	}
	size_t w = convert.finish(buffer);
	out.append((const char *)buffer, w);
	return out;
}
