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
		if (!continuation && columns > 0 && characters == columns)
			break;
		if (!continuation)
			characters++;
		shown += c < 0x20 || c == 0x7F ? '?' : (char)c;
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
