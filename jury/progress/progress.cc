/*
 * Keeps one status line on standard error up to date and turns raw bytes into printable text.
 * ProgressLine::show joins the counts, the elapsedText and the current item, has progressText cut
 * the result, and writes it over the previous line. It sets shown_, and clear erases only while
 * that is set. shownText works apart from the line: it steps through a string with characterAt and
 * escapes what a terminal would act on.
 */
#include "progress.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

ProgressLine::ProgressLine(const char *program)
    : program_(program), terminal_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now())
{
}

std::string
elapsedText(double seconds)
{
	// A negative or NaN value fails the comparison and counts as 0; fractions are dropped, so 59.9
	// gives "0:59".
	uint64_t s = seconds > 0 ? (uint64_t)seconds : 0;
	char text[48];
	if (s >= 3600)
		snprintf(text, sizeof text, "%llu:%02u:%02u", (unsigned long long)(s / 3600), (unsigned)(s / 60 % 60), (unsigned)(s % 60));
	else
		snprintf(text, sizeof text, "%u:%02u", (unsigned)(s / 60), (unsigned)(s % 60));
	return text;
}

std::string
progressText(const std::string &line, unsigned columns)
{
	std::string shown;
	unsigned characters = 0;
	for (unsigned char c : line) {
		bool continuation = (c & 0xC0) == 0x80;
		// The cut is tested only where a character starts, so the last one counted still gets its
		// remaining bytes.
		if (!continuation && columns > 0 && characters == columns)
			break;
		if (!continuation)
			characters++;
		shown += c < 0x20 || c == 0x7F ? '?' : (char)c;
	}
	return shown;
}

// The length of the UTF-8 character at `at` (its code in code), 0 where
// the bytes there are none: overlong, a surrogate, past U+10FFFF, cut.
static size_t
characterAt(const std::string &text, size_t at, uint32_t &code)
{
	unsigned char c = (unsigned char)text[at];
	size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
	if (n == 0 || at + n > text.size())
		return 0;
	code = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
	for (size_t i = 1; i < n; i++) {
		unsigned char d = (unsigned char)text[at + i];
		if ((d & 0xC0) != 0x80)
			return 0;
		code = (code << 6) | (d & 0x3Fu);
	}
	// Indexed by length, the smallest code that needs it: C0 AF decodes to 0x2F, below 0x80, and
	// is refused as overlong.
	static const uint32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
	if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
		return 0;
	return n;
}

static bool
reorders(uint32_t code)
{
	return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string
shownText(const std::string &text)
{
	std::string shown;
	shown.reserve(text.size());
	char escape[16];
	for (size_t at = 0; at < text.size();) {
		unsigned char c = (unsigned char)text[at];
		uint32_t code = 0;
		size_t n = characterAt(text, at, code);
		bool lineEnd = c == '\n' || c == '\t' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
		if (n == 0 || (code < 0x20 && !lineEnd) || code == 0x7F) {
			snprintf(escape, sizeof escape, "\\x%02X", c);
			shown += escape;
			// Only one byte is passed, so the next is judged afresh: E2 41 becomes "\xE2A".
			at++;
			continue;
		}
		if ((code >= 0x80 && code <= 0x9F) || reorders(code)) {
			snprintf(escape, sizeof escape, "\\u%04X", (unsigned)code);
			shown += escape;
		} else {
			shown.append(text, at, n);
		}
		at += n;
	}
	return shown;
}

// The terminal's width; 0 when it does not say.
static unsigned
terminalColumns()
{
	winsize w{};
	if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) != 0)
		return 0;
	return w.ws_col;
}

void
ProgressLine::show(uint64_t done, uint64_t total, const char *unit, const std::string &now)
{
	if (!terminal_)
		return;
	double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
	char head[128];
	snprintf(head, sizeof head, ": %llu of %llu %s, %s", (unsigned long long)done, (unsigned long long)total, unit,
	    elapsedText(seconds).c_str());
	std::string line = program_ + head + (now.empty() ? std::string() : ": " + now);
	// One column short of the width: a line that fills it wraps on some
	// terminals, and "\r" would then rewrite only its last row.
	unsigned columns = terminalColumns();
	// The "\r" and the erase are added after progressText, which would turn their control bytes
	// into '?'. A width of 80 leaves 79 characters; 0 or 1 means no cut.
	std::string text = "\r" + progressText(line, columns > 1 ? columns - 1 : 0) + "\033[K";
	fputs(text.c_str(), stderr);
	fflush(stderr);
	shown_ = true;
}

void
ProgressLine::clear()
{
	if (!terminal_ || !shown_)
		return;
	fputs("\r\033[K", stderr);
	fflush(stderr);
	shown_ = false;
}
