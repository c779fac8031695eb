// The progress of a long run on standard error, for a jury watching it on a
// terminal: one line, rewritten in place ("\r" and an erase to the line's
// end), with how much is done of how much, the time since the start and
// what runs now. Where standard error is not a terminal (a file, a pipe, a
// CI log) nothing of it is written, so logs hold only what is reported.
#ifndef JURY_PROGRESS_H
#define JURY_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

class ProgressLine {
public:
	// program heads the line; the clock starts here.
	explicit ProgressLine(const char *program);

	bool onTerminal() const { return terminal_; }
	// "PROGRAM: DONE of TOTAL UNIT, M:SS: NOW", cut to the terminal's width.
	void show(uint64_t done, uint64_t total, const char *unit, const std::string &now);
	// Erases the line, so that what is printed next starts a clean line.
	void clear();

private:
	std::string program_;
	bool terminal_;
	bool shown_ = false;
	std::chrono::steady_clock::time_point start_;
};

// The time since a start as a terminal shows it: "0:07", "12:34", "1:02:03".
std::string elapsedText(double seconds);

// The line as it is written, without "\r" and the erase: control bytes shown
// as '?', cut to at most `columns` characters of UTF-8 (0: no cut).
std::string progressText(const std::string &line, unsigned columns);

// A program's bytes (its output, a validator's words about it, a compiler's
// message quoting it) as the runners print them for the jury: a control byte
// that would move the cursor, clear the screen or retitle the terminal, a C1
// control and a byte that is not UTF-8 as \xNN (a C1 control as \u0080..\u009F),
// a character that reorders the text around it (U+061C, U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069) as \uNNNN; a backslash stays itself. Tab
// and LF are kept, and CR where an LF follows it.
std::string shownText(const std::string &text);

#endif
