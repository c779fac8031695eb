// The picture of a rejected judging where the validator drew none: the
// replay's calendar as tripexplain draws it (--svg) from the run's three
// files, the same picture judgebridge writes as judgeimage.svg when asked.
#ifndef TRIPJUDGEALL_PICTURE_H
#define TRIPJUDGEALL_PICTURE_H

#include <string>

#include "package.h"

// tripexplain (at the path explain) on the test case and the run's output;
// the SVG, or empty with why in *why. Files in UTF-8 with LF line ends, as
// packages keep them, are read with --text utf8; a test case whose input
// has a CR is taken as the judge's own text.
std::string explainedPicture(const std::string &explain, const TestCase &test, const std::string &output,
    const std::string &scratch, std::string *why);

#endif
