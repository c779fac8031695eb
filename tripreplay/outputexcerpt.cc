// The output file about the place where reading stopped.

#include "outputexcerpt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pathbind.h"
#include "utf8text.h"

namespace {

enum class StopKind : uint8_t {
	FirstToken,		// the claim's token: the first byte above 32, or end of text
	LineStart,		// the start of line Line
	LineAfterFirstToken,	// the start of the line after the claim's
};

struct Stop {
	StopKind Kind;
	int Line;
};

constexpr int LinesBefore = 3;
constexpr uint8_t EndOfTextByte = 26;

// The judge's text byte by byte, as its reads see it: a CR ends a line, an
// LF right after a CR belongs to that line end (the judge's skip of the
// line takes it), any other byte is the line's.
class Scanner {
public:
	Scanner(Stop stop, OutputExcerpt &x) : stop_(stop), x_(x)
	{
		target_ = stop.Kind == StopKind::LineStart ? stop.Line : 0;
		cur_ = ExcerptLine{ 1, 0, "", false };
		if (target_ == 1)
			markStop();
	}

	bool done() const { return phase_ == Phase::Done; }

	void take(uint8_t b)
	{
		if (phase_ == Phase::Done)
			return;
		if (afterCr_) {
			afterCr_ = false;
			if (b == 10)
				return;
		}
		if (b == 13) {
			endLine();
			afterCr_ = true;
			return;
		}
		if (phase_ == Phase::Seeking && stop_.Kind != StopKind::LineStart && !tokenSeen_ && (b > 32 || b == EndOfTextByte)) {
			tokenSeen_ = true;
			if (stop_.Kind == StopKind::FirstToken) {
				markStop();
				inToken_ = b != EndOfTextByte;
			} else {
				target_ = cur_.Number + 1;
			}
		}
		if (phase_ == Phase::InStopLine) {
			if (stop_.Kind != StopKind::FirstToken)
				x_.StopLength++;
			else if (inToken_ && b > 32 && x_.StopLength < 255)
				x_.StopLength++;
			else
				inToken_ = false;
		}
		if (cur_.Bytes.size() < KeptPerLine)
			cur_.Bytes += (char)b;
		else
			cur_.More = true;
		recent_ += (char)b;
		if (recent_.size() > KeptBeforeStop)
			recent_.erase(0, 1);
		column_++;
	}

	// The end of the data, or of what is scanned: reached says which.
	void finish(bool reached)
	{
		switch (phase_) {
		case Phase::Seeking:
			if (!reached)
				return;
			x_.AtEnd = true;
			x_.StopLine = cur_.Number;
			x_.StopColumn = column_ + 1;
			x_.Reached = true;
			keepLinesBefore();
			if (!cur_.Bytes.empty())
				x_.Lines.push_back(cur_);
			break;
		case Phase::InStopLine:
			// A stop at the start of a line that the data ends on is
			// the end of the data.
			if (reached && cur_.Bytes.empty() && !cur_.More && x_.StopColumn == 1)
				x_.AtEnd = true;
			keepLinesBefore();
			x_.Lines.push_back(cur_);
			break;
		case Phase::InNextLine:
			if (!cur_.Bytes.empty() || cur_.More)
				x_.Lines.push_back(cur_);
			break;
		case Phase::Done:
			break;
		}
	}

private:
	enum class Phase : uint8_t { Seeking, InStopLine, InNextLine, Done };

	void markStop()
	{
		phase_ = Phase::InStopLine;
		x_.Reached = true;
		x_.StopLine = cur_.Number;
		x_.StopColumn = column_ + 1;
		x_.StopLength = 0;
		// Far into a long line, the line is kept from a little before the
		// stop on.
		if (column_ + 24 > KeptPerLine) {
			cur_.Bytes = recent_;
			cur_.From = column_ - recent_.size();
			cur_.More = false;
		}
	}

	void keepLinesBefore()
	{
		for (const ExcerptLine &l : before_)
			x_.Lines.push_back(l);
	}

	void endLine()
	{
		switch (phase_) {
		case Phase::Seeking:
			before_.push_back(cur_);
			if (before_.size() > LinesBefore)
				before_.erase(before_.begin());
			break;
		case Phase::InStopLine:
			keepLinesBefore();
			x_.Lines.push_back(cur_);
			phase_ = Phase::InNextLine;
			inToken_ = false;
			break;
		case Phase::InNextLine:
			x_.Lines.push_back(cur_);
			phase_ = Phase::Done;
			return;
		case Phase::Done:
			return;
		}
		cur_ = ExcerptLine{ cur_.Number + 1, 0, "", false };
		column_ = 0;
		recent_.clear();
		if (phase_ == Phase::Seeking && target_ == cur_.Number)
			markStop();
	}

	Stop stop_;
	OutputExcerpt &x_;
	Phase phase_ = Phase::Seeking;
	int target_ = 0;
	bool tokenSeen_ = false;
	bool inToken_ = false;
	bool afterCr_ = false;
	size_t column_ = 0;
	ExcerptLine cur_;
	std::vector<ExcerptLine> before_;
	std::string recent_;
};

}

static bool
stopFor(const Replay &r, const Decision &d, Stop &stop)
{
	int k = d.LegNumber;
	int lineOfLeg = k >= 1 && k <= MaxCities + 1 ? r.Decisive.LineNumber : 0;
	int afterLastLeg = k > 1 && k - 1 <= r.LegsReplayed && r.Legs[k - 1].LineNumber > 0 ? r.Legs[k - 1].LineNumber + 1 : 0;
	switch (d.Why) {
	case Reason::OutputEmpty:
		stop = { StopKind::FirstToken, 0 };
		return true;
	case Reason::OutputReadFailed:
		if (k > 0 && lineOfLeg > 0)
			stop = { StopKind::LineStart, lineOfLeg };
		else if (k > 1 && afterLastLeg > 0)
			stop = { StopKind::LineStart, afterLastLeg };
		else
			stop = { k == 0 ? StopKind::FirstToken : StopKind::LineAfterFirstToken, 0 };
		return true;
	case Reason::OutputTooShort:
		if (afterLastLeg > 0)
			stop = { StopKind::LineStart, afterLastLeg };
		else
			stop = { StopKind::LineAfterFirstToken, 0 };
		return true;
	case Reason::NoDigit:
	case Reason::NameTooLong:
	case Reason::UnknownCity:
		if (lineOfLeg <= 0)
			return false;
		stop = { StopKind::LineStart, lineOfLeg };
		return true;
	default:
		return false;
	}
}

bool
outputStopOf(const Replay &r, const Decision &d)
{
	Stop stop;
	return stopFor(r, d, stop);
}

OutputExcerpt
readOutputExcerpt(const Replay &r, const Decision &d)
{
	OutputExcerpt x{};
	Stop stop;
	const char *path = replayPath(TripFile::Output);
	if (!stopFor(r, d, stop) || path == nullptr)
		return x;
	// Only a regular file gives its bytes again as the judge read them (a
	// FIFO's open would even wait for a writer).
	struct stat st;
	if (path[0] == '\0' || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
		return x;
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return x;
	x.Read = true;
	Scanner scan(stop, x);
	bool utf8 = replayReadsUtf8();
	Utf8ToJudgeText text;
	static uint8_t raw[16 * 1024];
	static uint8_t converted[Utf8ToJudgeText::roomFor(sizeof raw)];
	uint64_t scanned = 0;
	bool ended = false;
	while (!scan.done() && scanned < ScanLimit) {
		ssize_t n = read(fd, raw, sizeof raw);
		if (n <= 0) {
			ended = true;
			break;
		}
		scanned += (uint64_t)n;
		const uint8_t *bytes = raw;
		size_t count = (size_t)n;
		if (utf8) {
			count = text.feed(raw, count, converted);
			bytes = converted;
		}
		for (size_t i = 0; i < count && !scan.done(); i++)
			scan.take(bytes[i]);
	}
	if (ended && utf8) {
		size_t count = text.finish(converted);
		for (size_t i = 0; i < count; i++)
			scan.take(converted[i]);
	}
	close(fd);
	scan.finish(ended || scan.done());
	return x;
}
