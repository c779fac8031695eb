// tripexplain's HTML page: the picture and the table in one file that needs
// nothing else (no scripts, styles or fonts from elsewhere).
#ifndef TRIPEXPLAIN_PAGE_H
#define TRIPEXPLAIN_PAGE_H

#include <cstdio>
#include <string>

// Writes the page: the SVG document svg drawn inline, then the table as
// tripexplain printed it. Returns false when a write failed.
bool writeHtmlPage(FILE *out, const std::string &svg, const std::string &table);

#endif
