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

// Reads a whole file, or standard input for "-"; false (with errno set)
// when it cannot be read.
bool readWholeFile(const char *path, std::string &bytes);

#endif
