// Whether judge text written to standard output lands on a terminal that
// shows it garbled. A tool's bytes never depend on where they go (a file, a
// pipe and a terminal get the same), so the tools say instead, on standard
// error, how to read them.
#ifndef JURY_CLI_TERMINALHINT_H
#define JURY_CLI_TERMINALHINT_H

#include <string>

// True when standard output is a terminal and the text holds a byte of
// code page 866 above 127 (a Cyrillic letter, which a UTF-8 terminal
// shows as another sign or none).
bool showsGarbled(const std::string &judgeText);

#endif
