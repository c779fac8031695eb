// Passes over a file with one skipLine, as tripjudge passes over a long
// contestant line.

#include "program.h"
#include "textfile.h"

int
main(int argc, char **argv)
{
	takeCommandLine(argc, argv);
	startProgram();
	static TextFile f;
	assignName(f, paramStr(1));
	openRead(f);
	skipLine(f);
	closeFile(f);
	endProgram((uint8_t)takeIoStatus());
}
