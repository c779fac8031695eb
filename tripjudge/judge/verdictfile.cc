#include "verdictfile.h"

#include "program.h"

static constexpr CodeLocation AtVerdictCreate{ 0x0B11, 0x00D4 };
static constexpr CodeLocation AtVerdictClose{ 0x0B11, 0x0152 };

void
createVerdictFile()
{
	assignName(VerdictFile, "res.out");
	// A contestant's program may have planted the name: it is opened only
	// as a file of the judge's own, so no other file is emptied through it.
	VerdictFile.openHook = openOwnFileHook;
	openWrite(VerdictFile);
	// Only the create's own failure stops the run: a failure that the
	// answer file latched stays pending for the verdict to report.
	if (VerdictFile.Mode != ModeOutput)
		checkIo(AtVerdictCreate);
}

// The verdict is shorter than the file's buffer, so it goes out whole at
// the close, and a failure there (a full disk, a file-size limit, a short
// write, a failed close) is the only one the verdict file can have: the
// decision took the latch, so it was clear when the writing began. Such a
// failure is the run-time error of its code (101 for a full disk) rather
// than status 0 over an empty or cut "res.out", which would look like a
// judged run. The output file is closed after the check: its close decides
// nothing (it latches 103 when the output never opened).
void
recordVerdict(Verdict v)
{
	writeNumber(VerdictFile, verdictCode(v));
	endLine(VerdictFile);
	writeText(VerdictFile, verdictMessage(v));
	endLine(VerdictFile);
	closeFile(VerdictFile);
	checkIo(AtVerdictClose);
	closeFile(OutputFile);
	endProgram(0);
}
