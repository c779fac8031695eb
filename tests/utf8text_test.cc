// The conversion of UTF-8 text (LF line ends) to the judge's (code page 866,
// CR LF): a table of texts and what the judge must read, each fed whole,
// split at every place, and a byte at a time, since a chunk boundary may fall
// anywhere in a stream.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp866.h"
#include "utf8text.h"

namespace {

std::string
convert(const std::string &text, const std::vector<size_t> &cuts)
{
	Utf8ToJudgeText conv;
	std::string out;
	size_t from = 0;
	auto feed = [&](size_t to) {
		std::vector<uint8_t> room(Utf8ToJudgeText::roomFor(to - from));
		size_t n = conv.feed(reinterpret_cast<const uint8_t *>(text.data()) + from, to - from, room.data());
		EXPECT_LE(n, room.size());
		out.append(reinterpret_cast<const char *>(room.data()), n);
		from = to;
	};
	for (size_t c : cuts)
		feed(c);
	feed(text.size());
	uint8_t tail[4];
	out.append(reinterpret_cast<const char *>(tail), conv.finish(tail));
	return out;
}

struct TextCase {
	const char *name;
	std::string utf8;
	std::string judge;
};

void
PrintTo(const TextCase &c, std::ostream *os)
{
	*os << c.name;
}

const std::string HomeUtf8 = "Новониколаевск";
const std::string HomeCp866 = "\x8d\xae\xa2\xae\xad\xa8\xaa\xae\xab\xa0\xa5\xa2\xe1\xaa";

const std::vector<TextCase> Cases = {
	{ "plain_ascii", "220 A 1", "220 A 1" },
	{ "lf_becomes_cr_lf", "220\nA 1\n", "220\r\nA 1\r\n" },
	{ "cr_lf_stays", "220\r\nA 1\r\n", "220\r\nA 1\r\n" },
	{ "lone_cr_stays", "220\rA 1\r", "220\rA 1\r" },
	{ "cr_cr_lf", "1\r\r\n2", "1\r\r\n2" },
	{ "lf_lf", "\n\n", "\r\n\r\n" },
	{ "home_city", HomeUtf8 + " 4\n", HomeCp866 + " 4\r\n" },
	{ "bom_at_start_dropped", "\xEF\xBB\xBF" "220\n", "220\r\n" },
	{ "bom_later_kept", "2\xEF\xBB\xBF" "0", "2\xEF\xBB\xBF" "0" },
	{ "second_bom_kept", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF" },
	{ "yo_and_signs", "Ёё№\u00A0", "\xF0\xF1\xFC\xFF" },
	{ "box_drawing", "═╬█", "\xCD\xCE\xDB" },
	{ "not_in_code_page_passes", "é€😀", "é€😀" },
	{ "already_cp866_passes", HomeCp866 + " 4\r\n", HomeCp866 + " 4\r\n" },
	{ "lone_continuation_byte", "A\x80 B", "A\x80 B" },
	{ "broken_sequence_then_lf", "\xD0\n", "\xD0\r\n" },
	{ "broken_sequence_then_letter", "\xD0" "A", "\xD0" "A" },
	{ "lead_then_lead", "\xD0\xD0\x9D", "\xD0\x8D" },
	{ "unfinished_at_end", "A\xE2\x95", "A\xE2\x95" },
	{ "overlong_slash", "\xC0\xAF", "\xC0\xAF" },
	{ "overlong_three_bytes", "\xE0\x80\xAF", "\xE0\x80\xAF" },
	{ "surrogate", "\xED\xA0\x80", "\xED\xA0\x80" },
	{ "above_unicode", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80" },
	{ "end_of_text_byte_passes", "0\x1A\n", "0\x1A\r\n" },
	// A byte-order mark is dropped only as the text's first bytes: after a
	// broken lead byte it is text.
	{ "broken_lead_then_bom", "\xD0\xEF\xBB\xBF" "2", "\xD0\xEF\xBB\xBF" "2" },
	// The edges of the Cyrillic ranges: what lies just outside passes as it
	// is, so a name in a letter the judge's code page lacks never becomes a
	// name of the test.
	{ "u0080_passes", "\xC2\x80", "\xC2\x80" },
	{ "u040f_below_a_passes", "\xD0\x8F", "\xD0\x8F" },
	{ "u0410_a_first", "\xD0\x90", "\x80" },
	{ "u043f_pe_end_of_low_half", "\xD0\xBF", "\xAF" },
	{ "u0440_er_start_of_high_half", "\xD1\x80", "\xE0" },
	{ "u044f_ya_last", "\xD1\x8F", "\xEF" },
	{ "u0450_above_ya_passes", "\xD1\x90", "\xD1\x90" },
	{ "u0452_beside_yo_passes", "\xD1\x92", "\xD1\x92" },
	{ "empty", "", "" },
};

class Utf8Text : public testing::TestWithParam<TextCase> {};

TEST_P(Utf8Text, WholeAndSplitEverywhere)
{
	const TextCase &c = GetParam();
	EXPECT_EQ(convert(c.utf8, {}), c.judge);
	for (size_t cut = 0; cut <= c.utf8.size(); cut++)
		EXPECT_EQ(convert(c.utf8, { cut }), c.judge) << "split at " << cut;
	std::vector<size_t> every;
	for (size_t i = 1; i < c.utf8.size(); i++)
		every.push_back(i);
	EXPECT_EQ(convert(c.utf8, every), c.judge) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Text, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<TextCase> &i) { return std::string(i.param.name); });

// Long plain runs are copied sixteen bytes at a time; fed a byte at a time
// the same text takes the byte loop alone. Each special byte (LF, CR, a
// sequence, a stray byte) at every offset of a run of 40 must give the same
// result both ways.
TEST(Utf8TextRuns, SpecialBytesAtEveryOffset)
{
	const std::vector<std::string> specials = { "\n", "\r", "\r\n", "Ё", "\xD0", "\x80", "\xEF\xBB\xBF", "€", "\x7F" };
	for (const std::string &special : specials) {
		for (size_t at = 0; at <= 40; at++) {
			std::string text = std::string(at, 'a') + special + std::string(40 - at, 'b') + special;
			std::vector<size_t> every;
			for (size_t i = 1; i < text.size(); i++)
				every.push_back(i);
			EXPECT_EQ(convert(text, {}), convert(text, every)) << "special " << testing::PrintToString(special) << " at " << at;
		}
	}
	// Built by appending, not by operator+ on temporaries: g++ 12's
	// link-time optimisation warns falsely of an overflow in the latter.
	std::string lf, crLf;
	for (std::string *s : { &lf, &crLf }) {
		s->append(37, 'x').append(s == &lf ? "\n" : "\r\n");
		s->append(20, 'y').append(s == &lf ? "\n" : "\r\n");
	}
	EXPECT_EQ(convert(lf, {}), crLf);
}

// A whole two-byte sequence in one block is looked up at once; a byte at a
// time it takes the byte loop. Every lead byte from 0xC0 to 0xDF with every
// second byte, between ASCII, after a CR, at a text's start and after a
// broken lead byte, must give the same result both ways.
TEST(Utf8TextRuns, EveryTwoByteSequenceBothWays)
{
	for (int lead = 0xC0; lead <= 0xDF; lead++) {
		for (int second = 0; second <= 0xFF; second++) {
			std::string pair = { (char)lead, (char)second };
			for (const std::string &text : { "a" + pair + "b\n", pair + "\n", "\r" + pair + "\n", "\xD0" + pair, pair + pair }) {
				std::vector<size_t> every;
				for (size_t i = 1; i < text.size(); i++)
					every.push_back(i);
				EXPECT_EQ(convert(text, {}), convert(text, every)) << testing::PrintToString(text);
			}
		}
	}
}

// The sequences that the conversion takes as characters, at the edges of each
// range of lead and second bytes, and what stops one: a cut, a stray byte,
// an overlong form, a surrogate, a code point above U+10FFFF.
TEST(Utf8SequenceAt, TakesExactlyTheValidSequences)
{
	struct Case {
		std::string bytes;
		size_t length;
		uint32_t codePoint;
	};
	const std::vector<Case> cases = {
		{ "", 0, 0 }, { "A", 0, 0 }, { "\x80", 0, 0 }, { "\xC1\xBF", 0, 0 },
		{ "\xC2\x80", 2, 0x80 }, { "\xDF\xBF", 2, 0x7FF }, { "\xD0\x81", 2, 0x401 },
		{ "\xD0", 0, 0 }, { "\xD0" "A", 0, 0 }, { "\xE0\x9F\xBF", 0, 0 },
		{ "\xE0\xA0\x80", 3, 0x800 }, { "\xED\x9F\xBF", 3, 0xD7FF }, { "\xED\xA0\x80", 0, 0 },
		{ "\xEF\xBF\xBF", 3, 0xFFFF }, { "\xE2\x95", 0, 0 }, { "\xE2\x95\x90" "A", 3, 0x2550 },
		{ "\xF0\x8F\xBF\xBF", 0, 0 }, { "\xF0\x90\x80\x80", 4, 0x10000 },
		{ "\xF4\x8F\xBF\xBF", 4, 0x10FFFF }, { "\xF4\x90\x80\x80", 0, 0 }, { "\xF5\x80\x80\x80", 0, 0 },
		{ "\xF0\x9F\x98", 0, 0 },
	};
	for (const Case &c : cases) {
		uint32_t codePoint = 0;
		size_t length = utf8SequenceAt(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size(), &codePoint);
		EXPECT_EQ(length, c.length) << testing::PrintToString(c.bytes);
		if (c.length > 0) {
			EXPECT_EQ(codePoint, c.codePoint) << testing::PrintToString(c.bytes);
		}
	}
}

// Every character of the code page, written in UTF-8, reads as its byte, and
// the table and its inverse agree.
TEST(Cp866, EveryByteRoundTrips)
{
	for (int b = 0; b < 256; b++) {
		if (b == '\n')
			continue;
		char utf8[3];
		size_t n = cp866ToUtf8((uint8_t)b, utf8);
		EXPECT_EQ(unicodeToCp866(cp866ToUnicode((uint8_t)b)), b);
		EXPECT_EQ(convert(std::string(utf8, n), {}), std::string(1, (char)b)) << "byte " << b;
	}
	EXPECT_EQ(unicodeToCp866(0x00E9), -1);
	EXPECT_EQ(unicodeToCp866(0xFEFF), -1);
}

}
