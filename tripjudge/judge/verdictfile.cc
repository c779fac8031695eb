#include "verdictfile.h"

static constexpr CodeLocation AtVerdictCreate{ 0x0B11, 0x00D4 };

void
createVerdictFile()
{
	assignName(VerdictFile, "res.out");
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
