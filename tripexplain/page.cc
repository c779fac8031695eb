// The self-contained page of a replay.

#include "page.h"

#include "shown.h"

// Builds the page in memory as two strings, the drawing without its XML declaration and the table
// escaped, then writes them between fixed markup; the drawing goes in unescaped because it is
// markup itself.
bool
writeHtmlPage(FILE *out, const std::string &svg, const std::string &table)
{
	// Inline SVG takes no XML declaration.
	std::string drawing = svg;
	if (drawing.rfind("<?xml", 0) == 0)
		drawing.erase(0, drawing.find('\n') + 1);
	std::string text;
	appendXml(text, table);
	fputs("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
	      "<title>tripexplain: the replay of a judging</title>\n"
	      "<style>body { font-family: DejaVu Sans, Verdana, sans-serif; margin: 16px; }"
	      " pre { font-family: DejaVu Sans Mono, monospace; font-size: 13px; background: #f7f7f7; padding: 8px; }</style>\n"
	      "</head>\n<body>\n",
	    out);
	fputs(drawing.c_str(), out);
	fputs("<pre>", out);
	fputs(text.c_str(), out);
	fputs("</pre>\n</body>\n</html>\n", out);
	// The flush brings out a write failure still hidden in the buffer; closing the stream is left
	// to the caller.
	return fflush(out) == 0 && !ferror(out);
}
