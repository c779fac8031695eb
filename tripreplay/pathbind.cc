// The judge's files by whole paths, read as they stand or converted from
// UTF-8.

#include "pathbind.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lineends.h"
#include "utf8text.h"

namespace {

// The conversion hands out at most this much input at a time, so that what
// it writes (roomFor) still fits a 16-bit fill count.
constexpr size_t ConvertSpan = 16 * 1024;

struct BoundFile {
	const char *Path;
	TextHook Refill;	// the layer's own
	Utf8ToJudgeText Text;
	const uint8_t *Raw;	// unconverted bytes of the last refill
	size_t RawLeft;
	bool RawEnded;
	bool Finished;
	LineEndsSeen Ends;
	char Failure[128];
	bool Failed;
	uint8_t Converted[Utf8ToJudgeText::roomFor(ConvertSpan)];
};

}

static BoundFile files[4];
static bool readUtf8;
static uint64_t lineEndsBefore;	// in the output file's buffers already passed

static BoundFile &
boundOf(const TextFile &f)
{
	return files[(int)(&f == &AnswerFile ? TripFile::Answer : &f == &OutputFile ? TripFile::Output : TripFile::Problem)];
}

static uint16_t
convertingRefill(TextFile &f, BoundFile &b)
{
	for (;;) {
		if (b.RawLeft == 0 && !b.RawEnded) {
			uint16_t code = b.Refill(f);
			if (code != 0)
				return code;
			b.Raw = f.BufferRef;
			b.RawLeft = f.FillEnd;
			b.RawEnded = f.FillEnd == 0;
		}
		size_t n = 0;
		if (b.RawLeft > 0) {
			size_t take = b.RawLeft < ConvertSpan ? b.RawLeft : ConvertSpan;
			n = b.Text.feed(b.Raw, take, b.Converted);
			b.Raw += take;
			b.RawLeft -= take;
		} else if (!b.Finished) {
			n = b.Text.finish(b.Converted);
			b.Finished = true;
		}
		// A piece may convert to nothing (a byte-order mark, the start of
		// a sequence); only the end of the text delivers no bytes.
		if (n > 0 || b.Finished) {
			f.BufferRef = b.Converted;
			f.FillEnd = (uint16_t)n;
			f.Position = 0;
			return 0;
		}
	}
}

// A refill runs only once every byte of the buffer is consumed, so the
// buffer's line ends all lie behind the reads by then.
static uint16_t
boundRefill(TextFile &f)
{
	BoundFile &b = boundOf(f);
	if (&f == &OutputFile)
		lineEndsBefore += lineEndsConsumed(f);
	if (readUtf8)
		return convertingRefill(f, b);
	uint16_t code = b.Refill(f);
	if (code == 0)
		b.Ends.see(f.BufferRef, f.FillEnd);
	return code;
}

// The host's words for a path that does not open: the open is tried once
// more to learn them, as the layer keeps only its own code. A directory
// opens, but is no text file.
static void
noteOpenFailure(BoundFile &b)
{
	if (b.Path == nullptr || b.Path[0] == '\0')
		return;
	int err = 0;
	int fd = open(b.Path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		err = errno;
	} else {
		struct stat st;
		if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
			err = EISDIR;
		close(fd);
	}
	if (err == 0)
		return;
	strncpy(b.Failure, strerror(err), sizeof b.Failure - 1);
	b.Failed = true;
}

static uint16_t
openWholePath(TextFile &f)
{
	BoundFile &b = boundOf(f);
	uint16_t code = openTextPath(f, b.Path);
	if (code != 0) {
		noteOpenFailure(b);
		return code;
	}
	b.Refill = f.transferHook;
	f.transferHook = boundRefill;
	if (&f == &OutputFile)
		lineEndsBefore = 0;
	return 0;
}

void
setReplayPaths(const char *answer, const char *output, const char *problem, bool utf8)
{
	for (BoundFile &b : files)
		b = BoundFile{};
	files[(int)TripFile::Answer].Path = answer;
	files[(int)TripFile::Output].Path = output;
	files[(int)TripFile::Problem].Path = problem;
	readUtf8 = utf8;
}

void
bindByPath(TextFile &f, TripFile which)
{
	assignName(f, files[(int)which].Path);
	f.openHook = openWholePath;
}

// A line number is an int; an output of more line ends than that holds
// (gigabytes of them) gets the largest one that a following + 1 leaves
// valid, rather than an overflow.
int
outputLineEndsConsumed()
{
	uint64_t n = lineEndsBefore + lineEndsConsumed(OutputFile);
	return n < (uint64_t)INT_MAX ? (int)n : INT_MAX - 1;
}

bool
readLfOnly(TripFile which)
{
	return !readUtf8 && files[(int)which].Ends.lfOnly();
}

const char *
openFailureText(TripFile which)
{
	const BoundFile &b = files[(int)which];
	return b.Failed ? b.Failure : nullptr;
}

const char *
replayPath(TripFile which)
{
	return files[(int)which].Path;
}

bool
replayReadsUtf8()
{
	return readUtf8;
}

static BoundFile savedOutput;
static uint64_t savedLineEndsBefore;

void
bindAnswerAsOutput()
{
	BoundFile &out = files[(int)TripFile::Output];
	savedOutput = out;
	savedLineEndsBefore = lineEndsBefore;
	out = BoundFile{};
	out.Path = files[(int)TripFile::Answer].Path;
}

void
restoreOutputBinding()
{
	files[(int)TripFile::Output] = savedOutput;
	lineEndsBefore = savedLineEndsBefore;
}
