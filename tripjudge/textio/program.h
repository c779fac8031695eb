// The program frame of tripjudge: start, end, arguments and the run-time
// error stop.
#ifndef TRIPJUDGE_TEXTIO_PROGRAM_H
#define TRIPJUDGE_TEXTIO_PROGRAM_H

#include <cstdint>

#include "bytestring.h"
#include "textfile.h"

// Where a check stands in the program, printed with a run-time error. Every
// checkIo site has a location of its own.
struct CodeLocation {
	uint16_t Segment;
	uint16_t Offset;
};

// The n-th argument (from 1) of the command tail: the n-th run of bytes
// above 32. Empty when there are fewer runs.
LongString paramStr(int n);

// Hands the host's argument words to paramStr; called once, before
// startProgram.
void takeCommandLine(int argc, char **argv);

void startProgram();
[[noreturn]] void endProgram(uint8_t status);

// Returns only when ioStatus is 0; otherwise a run-time error numbered by it.
void checkIo(CodeLocation where);
[[noreturn]] void runtimeError(uint16_t number, CodeLocation where);

// Test seam: called with the exit status where the process would end. A
// harness may unwind from it; if it returns, the process ends after all.
using ProgramEndHook = void (*)(uint8_t status);
void setProgramEndHook(ProgramEndHook hook);

// The standard input and output text files that the frame opens and closes.
extern TextFile StdInputFile;
extern TextFile StdOutputFile;

#endif
