// The command tail, the same on every host.
#ifndef TRIPJUDGE_TEXTIO_COMMANDTAIL_H
#define TRIPJUDGE_TEXTIO_COMMANDTAIL_H

#include <cstddef>
#include <cstdint>

// The command tail as the host delivers it: argv[1..] joined by single
// blanks. It is handed over in pieces, in order: piece k (from 0) is a word
// or the blank between two words, and there is none after the last word.
// A scan over the pieces touches each byte once.
void hostSetCommandLine(int argc, char **argv);
bool hostCommandTailPiece(size_t k, const uint8_t **bytes, size_t *n);

#endif
