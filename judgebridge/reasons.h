// Why a judge rejected an output, in words for the jury and in words safe to
// show its team, and the judging drawn as a picture. Each is made after the
// judge has given its verdict and only when it is wanted: an accepted output
// costs nothing here unless its picture is asked for. One file each:
// tripreason.cc, plainreason.cc.
#ifndef JUDGEBRIDGE_REASONS_H
#define JUDGEBRIDGE_REASONS_H

#include <string>
#include <vector>

struct Explained {
	std::string Jury;	// one line, no line end; empty when none was made
	std::string Team;	// the same without the jury's figures or text
	std::string Image;	// an SVG document, when asked for
};

// tripjudge's judging replayed by the judge's own steps on the files it was
// given (words: its command line, relative to the private directory, which
// must still exist), in a child of its own: the replay sets up the judge's
// run and ends the process on a broken problem file. An output that is no
// regular file or directory (a fifo, a device) is not read twice: nothing
// is made then, nor when the replay's verdict is not the judge's (verdict,
// its message): the files changed, or the judge is not the one replayed.
// withReason false makes the picture alone.
Explained explainTrip(const std::vector<std::string> &words, const std::string &verdict, bool withReason, bool withImage);

// plainjudge's rejection: the first line where the two files differ once
// white space and blank lines are ignored as diff's -bBw ignore them, with
// an excerpt of each. words as for explainTrip.
Explained explainPlain(const std::vector<std::string> &words);

#endif
