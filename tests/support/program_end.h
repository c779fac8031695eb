// The test seam of tripjudge's frame: where the process would end, unwind
// to the harness instead, carrying the exit status.
#ifndef TESTS_SUPPORT_PROGRAM_END_H
#define TESTS_SUPPORT_PROGRAM_END_H

#include <cstdint>

#include "program.h"

struct ProgramEnded {
	uint8_t status;
};

inline void
throwProgramEnd(uint8_t status)
{
	throw ProgramEnded{ status };
}

// From now on every end of the program unwinds.
inline void
catchProgramEnds()
{
	setProgramEndHook(throwProgramEnd);
}

#endif
