// The one way the tools show the judge's bytes to people: a city name in
// tripcheck's findings and tripexplain's tables, a res.out that judgebridge
// cannot read as a verdict.
//
// A byte below 32, 127, the backslash and the double quote are shown as \xNN,
// two upper-case hexadecimal digits; every other byte as its character of
// code page 866, the judge's code page, in UTF-8. Why this form:
// - Unambiguous: the backslash is itself escaped, so every backslash shown
//   opens an escape and every escape is one byte; the shown text gives back
//   the bytes exactly. The quote is escaped too, so a text shown between
//   double quotes ends at the closing quote.
// - Safe for a terminal: no control byte (ESC, BEL, backspace, CR) reaches
//   it, and the upper half of code page 866 holds only printable characters,
//   so no C1 control or stray UTF-8 byte is written either.
// - One line: CR and LF are escapes like any other control byte, so a shown
//   text fits into a one-line message of a contest system.
// - One rule: every escape has the same four columns, which tables that pad
//   names can count, and there are no short forms (\n, \\) to remember.
#ifndef COMMON_TEXTCONV_SHOWNBYTES_H
#define COMMON_TEXTCONV_SHOWNBYTES_H

#include <cstddef>
#include <cstdint>
#include <string>

// The most bytes that showByte writes: an escape, or a character of three
// bytes in UTF-8.
constexpr size_t MostShownBytes = 4;

// Writes how the byte b is shown into out and returns the number of bytes
// written, 1 to MostShownBytes.
size_t showByte(uint8_t b, char out[MostShownBytes]);

// The columns that the shown byte b takes on a terminal: 4 for an escape, 1
// for a character.
int shownColumns(uint8_t b);

// The n bytes at bytes as shown.
std::string shownText(const uint8_t *bytes, size_t n);
std::string shownText(const std::string &bytes);

#endif
