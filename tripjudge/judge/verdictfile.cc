#include "verdictfile.h"

#include "program.h"

static constexpr CodeLocation AtVerdictCreate{ 0x0B11, 0x00D4 };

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

void
recordVerdict(Verdict v)
{
	writeNumber(VerdictFile, verdictCode(v));
	endLine(VerdictFile);
	writeText(VerdictFile, verdictMessage(v));
	endLine(VerdictFile);
	closeFile(OutputFile);
	closeFile(VerdictFile);
	endProgram(0);
}
