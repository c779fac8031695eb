// The command tail as the host delivers it, the same on every host: the
// words of argv, handed over where they stand.

#include "commandtail.h"

#include <cstring>

static int commandArgc;
static char **commandArgv;

void
hostSetCommandLine(int argc, char **argv)
{
	commandArgc = argc;
	commandArgv = argv;
}

// The tail is never built: the words are handed over where they stand,
// with one blank between two of them.
bool
hostCommandTailPiece(size_t k, const uint8_t **bytes, size_t *n)
{
	static const uint8_t blank = ' ';
	// Even pieces are the words argv[1], argv[2], ...; an odd piece is the
	// blank before the word that follows it, so it exists only with it.
	size_t word = (k + 1) / 2 + 1;
	if (commandArgc < 0 || word >= (size_t)commandArgc)
		return false;
	if (k % 2 == 1) {
		*bytes = &blank;
		*n = 1;
		return true;
	}
	*bytes = (const uint8_t *)commandArgv[word];
	*n = strlen(commandArgv[word]);
	return true;
}
