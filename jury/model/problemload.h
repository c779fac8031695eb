// Loading a test for the jury's tools: the bytes of a problem file, held in
// memory, go through tripjudge's own reader, so the tools see exactly the
// tables that the judge would build from the same file.
#ifndef JURY_MODEL_PROBLEMLOAD_H
#define JURY_MODEL_PROBLEMLOAD_H

#include <cstdint>
#include <string>

// What tripjudge makes of a problem file: the tables (CityCount, CityTable,
// RouteTable of routenet.h), or the run-time error that stops it.
struct LoadOutcome {
	bool Stopped;		// the reader ended the program
	uint16_t Error;		// the run-time error's number when it did
};

// Runs readProblemFile on judge text (code page 866, CR LF) held in memory.
// The reader's stop is caught, and the message it would print is kept off
// standard output.
LoadOutcome loadProblemBytes(const std::string &judgeText);

// The most bytes a problem file may have. A valid test has a few
// kilobytes (11 city lines and 110 route lines at most); a file far beyond
// that is refused before it is read, so that no input, /dev/zero or an
// endless pipe included, makes a tool hold more than a few megabytes.
constexpr uint64_t MostProblemBytes = 1 << 20;

enum class FileRead { Read, TooLarge, Unreadable };

struct ProblemFileRead {
	FileRead Result;
	uint64_t Size;	// TooLarge: the file's size, or 0 for an input that went on past the bound
	int Error;	// Unreadable: errno
};

// Reads a whole problem file, or standard input for "-", of at most
// MostProblemBytes bytes. A regular file above the bound is refused
// unread, a stream (a pipe, a device) once it goes past it.
ProblemFileRead readProblemFileBytes(const char *path, std::string &bytes);

// What a refused file is told: its size and the bound.
std::string tooLargeText(const ProblemFileRead &read);

#endif
