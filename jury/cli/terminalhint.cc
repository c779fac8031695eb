/*
 * Looks for a terminal first, then scans until one byte above 127.
 */
#include "terminalhint.h"

#include <unistd.h>

bool
showsGarbled(const std::string &judgeText)
{
	if (isatty(STDOUT_FILENO) != 1)
		return false;
	for (char c : judgeText)
		if ((unsigned char)c > 127)
			return true;
	return false;
}
