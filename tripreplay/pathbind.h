// Binding the judge's three files by whole paths, for a tool that replays a
// judging (tripexplain; judgebridge for the jury's message). The files are
// opened by the same open, refill and close hooks as tripjudge's, so they
// are read by the judge's rules; on top of that:
// - the output file's line ends are counted as they are consumed, to name
//   the lines of the legs;
// - with utf8, every file is converted from UTF-8 with LF line ends to code
//   page 866 with CR LF as it is read, by the streaming conversion that
//   judgebridge's copies use (utf8text.h);
// - without it, a file whose bytes read hold LF and no CR is noted for the
//   hint (lineends.h);
// - a file that could not be opened keeps the host's words for the cause.
#ifndef TRIPREPLAY_PATHBIND_H
#define TRIPREPLAY_PATHBIND_H

#include "itinerary.h"

void setReplayPaths(const char *answer, const char *output, const char *problem, bool utf8);
void bindByPath(TextFile &f, TripFile which);

// The output file's line ends consumed so far.
int outputLineEndsConsumed();

// Whether the bytes of the file read so far had LF line ends and no CR
// (always false with utf8).
bool readLfOnly(TripFile which);

// The host's words for why the file could not be opened, or null.
const char *openFailureText(TripFile which);

// The path the file was bound to (null before setReplayPaths), and whether
// the files are read as UTF-8: for a tool that reads a file once more for
// the picture.
const char *replayPath(TripFile which);
bool replayReadsUtf8();

// For a second replay, of the itinerary the answer file holds after the
// jury's cost: the output file's binding made the answer file's path, and
// put back as it was (its counts and conversion state with it).
void bindAnswerAsOutput();
void restoreOutputBinding();

#endif
