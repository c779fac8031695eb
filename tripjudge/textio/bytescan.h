// The byte searches of the text layer: where a line stops, where the blanks
// before a number token end, and how many line ends a run of bytes holds.
// A contestant's output can be of any size and shape, and these loops are
// what reading it costs, so they look at sixteen bytes at a time where the
// machine has SSE2 and at one byte at a time otherwise, with the same
// results.
#ifndef TRIPJUDGE_TEXTIO_BYTESCAN_H
#define TRIPJUDGE_TEXTIO_BYTESCAN_H

#include <cstddef>
#include <cstdint>

// The index of the first CR (13) or end-of-text byte (26) in b[0..n), or n.
size_t findLineStop(const uint8_t *b, size_t n);

// The index of the first byte that is above 32 or is the end-of-text byte in
// b[0..n), or n: the end of the blanks and line ends that a number scan
// passes before its token.
size_t findTokenStart(const uint8_t *b, size_t n);

// The number of CR bytes (13) in b[0..n): the line ends a run holds.
size_t countLineEnds(const uint8_t *b, size_t n);

#endif
