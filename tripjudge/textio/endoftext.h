// The end-of-text byte, which both the text files and the byte searches below
// them stop at.
#ifndef TRIPJUDGE_TEXTIO_ENDOFTEXT_H
#define TRIPJUDGE_TEXTIO_ENDOFTEXT_H

#include <cstdint>

// The end-of-text byte: it ends the data for every read but readChar.
constexpr uint8_t EndOfText = 26;

#endif
