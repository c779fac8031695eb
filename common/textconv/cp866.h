// Code page 866, the encoding of the judge's texts (the home city's name
// among them), and its relation to Unicode. The tools around the judges
// show those texts in UTF-8 and take UTF-8 texts in; the judges themselves
// only compare bytes and need none of this.
#ifndef COMMON_TEXTCONV_CP866_H
#define COMMON_TEXTCONV_CP866_H

#include <cstddef>
#include <cstdint>

// The Unicode code point of a byte of code page 866. Bytes below 128 are
// ASCII and stand for themselves.
uint16_t cp866ToUnicode(uint8_t b);

// Writes the UTF-8 form of a byte of code page 866 into out and returns its
// length, 1 to 3.
size_t cp866ToUtf8(uint8_t b, char out[3]);

// The byte of code page 866 that stands for a code point, or -1 when the
// code page has no such character.
int unicodeToCp866(uint32_t codePoint);

#endif
