// The hint for a file whose lines end in LF alone: the judge reads code page
// 866 text with CR LF line ends, and to it such a file is one long line. A
// UTF-8 file with LF line ends, as contest systems and problem packages keep
// them, is read with --text utf8 (tripexplain, judgebridge).
#ifndef TRIPREPLAY_LINEENDS_H
#define TRIPREPLAY_LINEENDS_H

#include <cstddef>
#include <cstdint>
#include <string>

// Which line-end bytes a text holds, seen in pieces as it is read.
struct LineEndsSeen {
	bool Cr = false;
	bool Lf = false;

	void see(const uint8_t *bytes, size_t n);
	// LF line ends and not one CR: the file the hint is for.
	bool lfOnly() const { return Lf && !Cr; }
};

// Whether the file at path has LF line ends and not one CR (read without
// waiting on a fifo); false when it cannot be read.
bool hasLfLineEndsOnly(const char *path);

// "the problem file has LF line ends and no CR: ...", for the file named by
// what ("the problem file", "the output file"), naming the option.
std::string lineEndHint(const char *what);

#endif
