// plainjudge's reason: the first line where the answer and the output
// differ once white space and blank lines are ignored as diff's -bBw ignore
// them, found by a walk of both files of its own.

#include "reasons.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "privatedir.h"
#include "shownbytes.h"

namespace {

// One of the two files, read in blocks as a stream of the events that
// decide under -bBw: the bytes that are no white space, and the end of a
// line that held one. White space (as isspace has it in the C locale: blank,
// tab, CR, vertical tab, form feed) is skipped; a line of white space alone
// is blank and gives no event, so blank lines vanish.
class Side {
public:
	static constexpr int LineEnd = -1;
	static constexpr int FileEnd = -2;
	static constexpr int ReadFailed = -3;
	static constexpr size_t Before = 24;	// bytes of the line kept up to a difference
	static constexpr size_t After = 36;	// and read after it

	explicit Side(int fd) : fd_(fd) {}

	int event()
	{
		for (;;) {
			int c = byte();
			if (c < 0) {
				if (inLine_) {
					inLine_ = false;
					return LineEnd;
				}
				return c;
			}
			if (c == '\n') {
				eventLine_ = line_++;
				newLine_ = true;
				if (inLine_) {
					inLine_ = false;
					return LineEnd;
				}
				continue;
			}
			if (isWhite((uint8_t)c))
				continue;
			inLine_ = true;
			eventLine_ = line_;
			return c;
		}
	}

	// The line of the last event: its number and an excerpt around where
	// the event stands, read on to the line's end or After bytes.
	uint64_t eventLine() const { return eventLine_; }
	std::string excerpt(bool atLineEnd)
	{
		size_t from = ringLength_ > Before ? ringLength_ - Before : 0;
		bool dropped = dropped_ || from > 0;
		std::string kept(ring_ + from, ring_ + ringLength_);
		bool more = false;
		if (!atLineEnd) {
			for (size_t n = 0;; n++) {
				int c = byte(false);
				if (c < 0 || c == '\n')
					break;
				if (n == After) {
					more = true;
					break;
				}
				kept += (char)c;
			}
		}
		if (!kept.empty() && kept.back() == '\r')
			kept.pop_back();
		return (dropped ? "…" : "") + shownText(kept) + (more ? "…" : "");
	}
	int error() const { return error_; }
	bool inLine() const { return inLine_; }

	// The bytes read and not yet consumed, after a refill where none are
	// left; none at the end of the file or after a failed read.
	size_t pending(const uint8_t *&at)
	{
		if (pos_ == length_ && !ended_)
			refill();
		at = buffer_ + pos_;
		return length_ - pos_;
	}

	// Consumes n pending bytes at once, as event() would, for bytes that
	// the other file holds the same from the same state: they give the
	// same events on both sides, so only the line count, whether the
	// current line holds anything and its last bytes are kept.
	void consume(size_t n)
	{
		const uint8_t *p = buffer_ + pos_, *end = p + n;
		pos_ += n;
		const uint8_t *tail = p;
		for (const uint8_t *nl; (nl = (const uint8_t *)memchr(tail, '\n', (size_t)(end - tail))) != nullptr; tail = nl + 1)
			line_++;
		if (tail != p) {
			newLine_ = true;
			inLine_ = false;
		}
		if (tail == end)
			return;
		if (newLine_) {
			newLine_ = false;
			ringLength_ = 0;
			dropped_ = false;
		}
		for (const uint8_t *q = tail; q < end && !inLine_; q++)
			inLine_ = !isWhite(*q);
		size_t k = (size_t)(end - tail);
		if (k > Before) {
			dropped_ = true;
			tail = end - Before;
			k = Before;
			ringLength_ = 0;
		}
		for (; tail < end; tail++)
			keepByte(*tail);
	}

private:
	static bool isWhite(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

	// The next byte, kept in the ring of the current line unless not keep.
	void refill()
	{
		ssize_t n;
		do
			n = read(fd_, buffer_, sizeof buffer_);
		while (n < 0 && errno == EINTR);
		pos_ = 0;
		length_ = n > 0 ? (size_t)n : 0;
		if (n <= 0) {
			ended_ = true;
			if (n < 0)
				error_ = errno;
		}
	}

	// The ring holds up to twice Before bytes, the last Before of them
	// shown: halved when full, so each byte is moved once at most.
	void keepByte(uint8_t c)
	{
		if (ringLength_ == sizeof ring_) {
			memmove(ring_, ring_ + Before, Before);
			ringLength_ = Before;
			dropped_ = true;
		}
		ring_[ringLength_++] = (char)c;
	}

	int byte(bool keep = true)
	{
		if (pos_ == length_ && !ended_)
			refill();
		if (pos_ == length_)
			return error_ != 0 ? ReadFailed : FileEnd;
		uint8_t c = buffer_[pos_++];
		if (newLine_ && c != '\n' && keep) {
			newLine_ = false;
			ringLength_ = 0;
			dropped_ = false;
		}
		if (keep && c != '\n')
			keepByte(c);
		return c;
	}

	int fd_;
	uint8_t buffer_[65536];
	size_t pos_ = 0, length_ = 0;
	bool ended_ = false;
	int error_ = 0;
	uint64_t line_ = 1, eventLine_ = 1;
	bool inLine_ = false, newLine_ = false;
	char ring_[2 * Before];
	size_t ringLength_ = 0;
	bool dropped_ = false;
};

}

static std::string
lineWord(uint64_t n)
{
	return "line " + std::to_string(n);
}

// The first difference of the two streams, in the words of both forms.
static Explained
firstDifference(Side &answer, Side &output)
{
	Explained e;
	for (;;) {
		// Bytes both files hold alike, from the same state, are passed
		// over in blocks: the common case of an output that differs late.
		if (answer.inLine() == output.inLine()) {
			const uint8_t *pa, *po;
			size_t n = std::min(answer.pending(pa), output.pending(po));
			size_t same = 0;
			while (same < n) {
				size_t block = std::min(n - same, (size_t)256);
				if (memcmp(pa + same, po + same, block) == 0) {
					same += block;
					continue;
				}
				while (pa[same] == po[same])
					same++;
				break;
			}
			if (same > 0) {
				answer.consume(same);
				output.consume(same);
				continue;
			}
		}
		int a = answer.event(), o = output.event();
		if (a == Side::ReadFailed || o == Side::ReadFailed) {
			const char *which = a == Side::ReadFailed ? "the answer" : "the output";
			e.Jury = std::string("cannot read ") + which + ": " + strerror(a == Side::ReadFailed ? answer.error() : output.error());
			return e;
		}
		if (a == o && a == Side::FileEnd) {
			// diff -B ignores a change only where all its lines are
			// blank, and its shortest edit may pair blank lines and move
			// a line that holds something: then diff differs where the
			// lines, read in order, do not. Or diff itself failed.
			e.Jury = "no line differs once blank lines and white space are ignored: diff's difference is in where blank lines "
				 "stand among the others, or diff failed";
			return e;
		}
		if (a == o)
			continue;
		uint64_t al = answer.eventLine(), ol = output.eventLine();
		if (o == Side::FileEnd) {
			e.Jury = lineWord(al) + " of the answer: expected \"" + answer.excerpt(a == Side::LineEnd) + "\", but the output ends";
			e.Team = "the output ends before the answer does";
		} else if (a == Side::FileEnd) {
			e.Jury = lineWord(ol) + " of the output: got \"" + output.excerpt(o == Side::LineEnd) + "\" after the answer's end";
			e.Team = lineWord(ol) + " of the output goes on after the answer's end";
		} else {
			std::string where = al == ol ? lineWord(ol) : lineWord(ol) + " of the output (" + lineWord(al) + " of the answer)";
			e.Jury = where + ": expected \"" + answer.excerpt(a == Side::LineEnd) + "\", got \"" + output.excerpt(o == Side::LineEnd) + "\"";
			e.Team = lineWord(ol) + " of the output differs from the answer";
		}
		return e;
	}
}

// A file of the comparison, opened without waiting on a fifo and only when
// regular: anything else was diff's to read once.
static int
openRegular(const std::string &path)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	struct stat st;
	if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
		close(fd);
		fd = -1;
	}
	return fd;
}

Explained
explainPlain(const std::vector<std::string> &words)
{
	Explained e;
	if (words.size() < 3)
		return e;
	int a = openRegular(judgePath(words[1]));
	int o = a < 0 ? -1 : openRegular(judgePath(words[2]));
	if (o < 0) {
		if (a >= 0)
			close(a);
		e.Jury = std::string("no line compared: ") + (a < 0 ? "the answer" : "the output") + " is no regular file that can be read";
		return e;
	}
	// Two buffers of 64 KiB: on the heap, not the keeper's stack.
	auto answer = std::make_unique<Side>(a);
	auto output = std::make_unique<Side>(o);
	e = firstDifference(*answer, *output);
	close(a);
	close(o);
	return e;
}
