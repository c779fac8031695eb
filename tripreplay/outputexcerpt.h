// What the output file holds where the judge's reading of it stopped, for
// the picture of a format failure: the line and column of the stop, and the
// lines about it as the judge's text has them (code page 866, a line ended
// by CR; read as UTF-8 they are first converted as the judge's files are).
// The file is read once more by the path the replay was bound with, at most
// ScanLimit bytes of it, and only a few bytes of each line are kept, so that
// a hostile output gives a small excerpt.
#ifndef TRIPREPLAY_OUTPUTEXCERPT_H
#define TRIPREPLAY_OUTPUTEXCERPT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay.h"

constexpr uint64_t ScanLimit = 64ull << 20;
constexpr size_t KeptPerLine = 112;	// bytes of a line kept, from its window's start
constexpr size_t KeptBeforeStop = 40;	// of a long line, the bytes kept before the stop

struct ExcerptLine {
	int Number;		// from 1, as the judge counts lines
	size_t From;		// the column (from 0) of the first byte kept
	std::string Bytes;	// the bytes kept, the line end left out
	bool More;		// the line goes on after them
};

struct OutputExcerpt {
	bool Read;		// the file was opened
	bool Reached;		// the stop lies within ScanLimit bytes
	bool AtEnd;		// the stop is the end of the data
	int StopLine;		// from 1
	size_t StopColumn;	// from 1
	size_t StopLength;	// bytes of the token or line at the stop
	std::vector<ExcerptLine> Lines;	// a few before the stop's line, it, one after
};

// Where a format failure stopped the reading, for the decision d of replay r
// (the claim's token, the leg line at fault, the end of the data); false for
// a decision that is no format failure of the output.
bool outputStopOf(const Replay &r, const Decision &d);

// The excerpt for that decision, read by the bound paths (pathbind.h).
OutputExcerpt readOutputExcerpt(const Replay &r, const Decision &d);

#endif
