/*
 * Builds the result page of a judging as one XHTML string, with the stylesheet and the pictures
 * inside it. matrixPage walks the rows of a MatrixPage twice: first for the table, where
 * appendCell links rejected cells, then for the hidden sections those links open, written by
 * appendJudging. Both get their anchor from cellId, so link and section meet only while they
 * choose cells by the same test. Plain strings from the page data pass through text on their way
 * into markup, while a picture goes through inlinePicture, which puts the SVG into the page as
 * markup if safeDrawing accepts it and otherwise as a base64 image.
 */
#include "matrixpage.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The length of the UTF-8 sequence at text[at] that XML takes as a
// character, 0 when the bytes there are no such sequence (a stray or
// overlong byte, a surrogate, U+FFFE or U+FFFF, a C0 control but tab and
// line ends).
size_t
characterAt(const std::string &text, size_t at)
{
	unsigned char c = (unsigned char)text[at];
	if (c < 0x80)
		return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
	// The first byte gives the length. 0x80 to 0xBF can only continue a sequence, and 0xC0 and
	// 0xC1 could only begin an overlong pair, so they yield 0 here; that is why the overlong test
	// below needs just the three and four byte forms.
	size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
	if (n == 0 || c > 0xF4 || at + n > text.size())
		return 0;
	// The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
	// for four. E2 89 A4 starts as 2, becomes 0x89 after the second byte and 0x2264 after the
	// third.
	uint32_t code = c & (0x7F >> n);
	for (size_t i = 1; i < n; i++) {
		unsigned char d = (unsigned char)text[at + i];
		if ((d & 0xC0) != 0x80)
			return 0;
		code = code << 6 | (d & 0x3F);
	}
	bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
	if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
		return 0;
	return n;
}

// The code of the UTF-8 character of n bytes at text[at].
uint32_t
codeAt(const std::string &text, size_t at, size_t n)
{
	// Checks nothing itself: n must be the non-zero length that characterAt returned for the same
	// position, otherwise the loop could read past the end or join unrelated bytes.
	uint32_t code = (unsigned char)text[at] & (n == 1 ? 0x7F : 0x7F >> n);
	for (size_t i = 1; i < n; i++)
		code = code << 6 | ((unsigned char)text[at + i] & 0x3F);
	return code;
}

// A C1 control, or a character that reorders the text around it: in a
// reason it could turn the rest of a cell or a tooltip around.
bool
shownByCode(uint32_t code)
{
	return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
	    (code >= 0x2066 && code <= 0x2069);
}

// Text as XML character data or an attribute's value: the five characters
// XML gives a meaning escaped, a control byte as \xNN, a byte that is not
// UTF-8 as U+FFFD, a C1 control or a character that reorders the text
// around it as \uNNNN.
void
appendText(std::string &to, const std::string &text)
{
	for (size_t at = 0; at < text.size();) {
		size_t n = characterAt(text, at);
		unsigned char c = (unsigned char)text[at];
		// Only one byte is skipped, so reading resumes at the very next one: a three-byte sequence
		// cut after two bytes gives two U+FFFD, and a valid character right behind a stray byte is
		// kept. The byte 0x1B comes out as the four characters \x1B.
		if (n == 0) {
			char shown[8];
			snprintf(shown, sizeof shown, "\\x%02X", c);
			to += c < 0x80 ? shown : "\xEF\xBF\xBD";
			at++;
			continue;
		}
		if (n > 1 && shownByCode(codeAt(text, at, n))) {
			char shown[16];
			snprintf(shown, sizeof shown, "\\u%04X", (unsigned)codeAt(text, at, n));
			to += shown;
			at += n;
			continue;
		}
		// Both kinds of quote are escaped, so the result fits an attribute in either quoting as
		// well as character data. A multi-byte character takes the default branch, which copies
		// all its n bytes at once.
		switch (c) {
		case '<': to += "&lt;"; break;
		case '>': to += "&gt;"; break;
		case '&': to += "&amp;"; break;
		case '"': to += "&quot;"; break;
		case '\'': to += "&apos;"; break;
		default: to.append(text, at, n);
		}
		at += n;
	}
}

std::string
text(const std::string &s)
{
	std::string t;
	appendText(t, s);
	return t;
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters stay as
// they are and offsets into the text do not move.
std::string
lower(std::string s)
{
	for (char &c : s)
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
	return s;
}

// The elements a drawing may have inline: shapes, text, groups and their
// definitions. Nothing that runs, links, animates or loads (script,
// foreignObject, a, use, image, animate, set, iframe...).
bool
drawingElement(const std::string &name)
{
	// Matched exactly and with case, as XML names are: clippath is refused, and so is a prefixed
	// name like svg:rect, because nameChar lets the colon into the name. A style element is not
	// listed either, so a drawing that has one ends up as an image.
	static const char *const names[] = { "svg", "g", "rect", "line", "polyline", "polygon", "path", "circle", "ellipse",
		"text", "tspan", "title", "desc", "defs", "marker", "clipPath", "mask", "linearGradient", "radialGradient", "stop",
		"pattern", "symbol", "metadata" };
	for (const char *n : names)
		if (name == n)
			return true;
	return false;
}

bool
nameChar(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
	    c == '.';
}

// Whether character data holds only the references XML knows without a
// document type.
bool
plainReferences(const std::string &s)
{
	// Each ampersand must open a reference closed by a semicolon. A bare ampersand fails, and so
	// does &nbsp;, which HTML defines but XML does not.
	for (size_t at = 0; (at = s.find('&', at)) != std::string::npos; at++) {
		size_t end = s.find(';', at);
		if (end == std::string::npos)
			return false;
		std::string ref = s.substr(at + 1, end - at - 1);
		bool known = ref == "lt" || ref == "gt" || ref == "amp" || ref == "quot" || ref == "apos";
		// For #x41 the digits are searched from index 2 and the size must exceed 2; for #65 they
		// start at index 1. The size checks refuse &#x; and &#;, which have no digits at all.
		bool number = ref.size() > 1 && ref[0] == '#' &&
		    ref.find_first_not_of(ref[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789", ref[1] == 'x' ? 2 : 1) ==
			std::string::npos &&
		    ref.size() > (ref[1] == 'x' ? 2u : 1u);
		if (!known && !number)
			return false;
	}
	return true;
}

// Whether every reference to something by URL points into the picture
// itself (url(#...)): nothing is loaded from outside.
bool
onlyInnerUrls(const std::string &lowered)
{
	// Expects text already lowered, since the patterns are in lower case. Blanks and an opening
	// quote after the parenthesis are skipped, so url( '#a') passes while url(b.png) does not.
	// safeDrawing passes the whole source, so these words also count inside comments and visible
	// text.
	for (size_t at = 0; (at = lowered.find("url(", at)) != std::string::npos; at += 4) {
		size_t next = lowered.find_first_not_of(" \t\n\r'\"", at + 4);
		if (next == std::string::npos || lowered[next] != '#')
			return false;
	}
	return lowered.find("@import") == std::string::npos && lowered.find("javascript:") == std::string::npos;
}

// One well-formed svg element of drawing elements, safe attributes only.
bool
safeDrawing(const std::string &svg)
{
	// The whole source is checked as UTF-8 characters first, so the scan below can go byte by
	// byte: every delimiter it looks for is ASCII and never occurs within a multi-byte character.
	for (size_t at = 0; at < svg.size();) {
		size_t n = characterAt(svg, at);
		if (n == 0)
			return false;
		at += n;
	}
	if (!onlyInnerUrls(lower(svg)))
		return false;
	// The names of the elements still open, innermost last. For <svg><g/></svg> the svg is pushed,
	// the g is not because it closes itself, and the end tag pops the svg, leaving the stack empty
	// as the final test requires.
	std::vector<std::string> open;
	bool rootSeen = false;
	size_t p = 0;
	while (p < svg.size()) {
		size_t lt = svg.find('<', p);
		std::string between = svg.substr(p, (lt == std::string::npos ? svg.size() : lt) - p);
		if (!plainReferences(between) || between.find('>') != std::string::npos)
			return false;
		// Outside the root element only blanks may stand, before it as well as after it.
		if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string::npos)
			return false;
		if (lt == std::string::npos)
			break;
		p = lt;
		if (svg.compare(p, 4, "<!--") == 0) {
			size_t end = svg.find("-->", p + 4);
			if (end == std::string::npos)
				return false;
			p = end + 3;
			continue;
		}
		bool closing = svg.compare(p, 2, "</") == 0;
		size_t q = p + (closing ? 2 : 1);
		size_t nameEnd = q;
		while (nameEnd < svg.size() && nameChar(svg[nameEnd]))
			nameEnd++;
		std::string name = svg.substr(q, nameEnd - q);
		// Doctypes, CDATA sections and processing instructions stop here too: after their < comes
		// ! or ?, which is no name character, so the name is empty. Comments were already skipped
		// above.
		if (name.empty() || !drawingElement(name))
			return false;
		q = nameEnd;
		if (closing) {
			q = svg.find_first_not_of(" \t\r\n", q);
			if (q == std::string::npos || svg[q] != '>' || open.empty() || open.back() != name)
				return false;
			open.pop_back();
			p = q + 1;
			continue;
		}
		// With nothing open this tag starts a root, which must be the first one and be named svg.
		// Two drawings side by side are refused.
		if (open.empty() && (rootSeen || name != "svg"))
			return false;
		rootSeen = true;
		// Attributes: name="value" or name='value', apart by blanks.
		bool empty = false;
		for (;;) {
			// Remembers where the tag name or the last value ended. If q has not moved past a
			// blank and the tag does not end here, two parts touch, as in a="1"b="2", and the
			// drawing is refused.
			size_t blank = q;
			q = svg.find_first_not_of(" \t\r\n", q);
			if (q == std::string::npos)
				return false;
			if (svg[q] == '>' || svg.compare(q, 2, "/>") == 0) {
				empty = svg[q] == '/';
				q += empty ? 2 : 1;
				break;
			}
			if (q == blank)
				return false;
			size_t an = q;
			while (q < svg.size() && nameChar(svg[q]))
				q++;
			// Lowered so that the tests below catch onClick and HREF too; an HTML parser ignores
			// the case of attribute names.
			std::string attribute = lower(svg.substr(an, q - an));
			if (attribute.empty() || q + 1 >= svg.size() || svg[q] != '=' || (svg[q + 1] != '"' && svg[q + 1] != '\''))
				return false;
			size_t close = svg.find(svg[q + 1], q + 2);
			if (close == std::string::npos)
				return false;
			std::string value = svg.substr(q + 2, close - q - 2);
			if (value.find('<') != std::string::npos || !plainReferences(value))
				return false;
			// No event handler; a link only to a mark of its own.
			if (attribute.compare(0, 2, "on") == 0)
				return false;
			// The :href ending covers a link under a namespace prefix, such as xlink:href,
			// whatever the prefix is.
			bool link = attribute == "href" || (attribute.size() > 5 && attribute.compare(attribute.size() - 5, 5, ":href") == 0);
			if (link && (value.empty() || value[0] != '#'))
				return false;
			q = close + 1;
		}
		if (!empty)
			open.push_back(name);
		p = q;
	}
	// False for an empty source or one of comments only, as no root was seen, and for a drawing
	// cut off before its last end tag.
	return rootSeen && open.empty();
}

// Packs three bytes into 24 bits and writes them as four digits of six bits, with = for each byte
// missing at the end. The single byte M, 0x4D, gives the digits 19 and 16 and so TQ==. Empty input
// gives an empty string.
std::string
base64(const std::string &bytes)
{
	static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string out;
	for (size_t i = 0; i < bytes.size(); i += 3) {
		uint32_t v = (uint32_t)(unsigned char)bytes[i] << 16;
		if (i + 1 < bytes.size())
			v |= (uint32_t)(unsigned char)bytes[i + 1] << 8;
		if (i + 2 < bytes.size())
			v |= (unsigned char)bytes[i + 2];
		out += digits[v >> 18 & 63];
		out += digits[v >> 12 & 63];
		out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
		out += i + 2 < bytes.size() ? digits[v & 63] : '=';
	}
	return out;
}

// Gives the CSS class of a verdict. The results have to match the class names in Style and Legend;
// an empty verdict becomes none, the grey one.
std::string
lowerVerdict(const std::string &v)
{
	return v.empty() ? "none" : lower(v);
}

std::string
seconds(double s)
{
	char t[32];
	snprintf(t, sizeof t, "%.2f", s);
	return t;
}

// Drops trailing zeros, unlike seconds: 2.0 is shown as 2 and 0.5 as 0.5, where seconds writes
// 2.00 and 0.50.
std::string
limitText(double s)
{
	char t[32];
	snprintf(t, sizeof t, "%g", s);
	return t;
}

// Copied into the style element without escaping, so it must stay free of < and &, which would
// break the page when read as XML. The section.judging rules do the work of a script: a section is
// hidden until the page's fragment names its id, so following a cell's link shows that one section
// and hides the one shown before.
const char Style[] =
    "body { font-family: DejaVu Sans, Verdana, sans-serif; margin: 16px; color: #212529; }\n"
    "h1 { font-size: 20px; margin: 0 0 4px 0; }\n"
    "h2 { font-size: 17px; }\n"
    "p.limits { margin: 0 0 12px 0; }\n"
    "table.matrix { border-collapse: collapse; font-size: 12px; }\n"
    "table.matrix th, table.matrix td { border: 1px solid #ffffff; padding: 0; }\n"
    "table.matrix thead th { background: #e9ecef; font-weight: normal; padding: 4px 2px; }\n"
    "table.matrix thead th.test { writing-mode: vertical-rl; transform: rotate(180deg); white-space: nowrap; "
    "text-align: left; font-family: DejaVu Sans Mono, monospace; }\n"
    "table.matrix th.submission { text-align: left; padding: 2px 8px 2px 4px; white-space: nowrap; "
    "font-family: DejaVu Sans Mono, monospace; background: #f8f9fa; font-weight: normal; }\n"
    "td.verdict { text-align: center; min-width: 38px; height: 34px; }\n"
    "td.verdict a, td.verdict span.cell { display: block; color: inherit; text-decoration: none; padding: 2px 3px; }\n"
    "td.verdict a:hover { outline: 2px solid #212529; }\n"
    "td.verdict .v { display: block; font-weight: bold; }\n"
    "td.verdict .t { display: block; font-size: 10px; }\n"
    "td.verdict .m { display: block; font-size: 9px; white-space: nowrap; }\n"
    ".ac { background: #28a745; color: #ffffff; }\n"
    ".wa { background: #dc3545; color: #ffffff; }\n"
    ".tle { background: #fd7e14; color: #212529; }\n"
    ".rte { background: #8f3fbf; color: #ffffff; }\n"
    ".je { background: #212529; color: #ffc107; }\n"
    ".ce { background: #6c757d; color: #ffffff; }\n"
    ".none { background: #e9ecef; color: #6c757d; }\n"
    // Its width is the columns': a long error line is cut, whole in its title.
    "td.verdict.ce { text-align: left; padding: 2px 6px; font-family: DejaVu Sans Mono, monospace; max-width: 0; "
    "overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }\n"
    "td.result { text-align: center; font-weight: bold; min-width: 40px; padding: 2px 4px; }\n"
    "table.summary { border-collapse: collapse; font-size: 13px; }\n"
    "table.summary th.submission { text-align: left; padding: 2px 8px 2px 4px; font-family: DejaVu Sans Mono, monospace; "
    "font-weight: normal; background: #f8f9fa; }\n"
    "td.summary { padding: 2px 8px; background: #f8f9fa; }\n"
    "td.summary.disagrees { background: #f8d7da; font-weight: bold; }\n"
    "ul.legend { list-style: none; padding: 0; margin: 12px 0; font-size: 12px; }\n"
    "ul.legend li { display: inline-block; margin-right: 14px; }\n"
    "ul.legend span { display: inline-block; min-width: 34px; text-align: center; font-weight: bold; padding: 1px 3px; "
    "margin-right: 4px; }\n"
    "section.judging { display: none; border-top: 3px solid #dc3545; margin-top: 16px; padding-top: 4px; }\n"
    "section.judging:target { display: block; }\n"
    "section.judging h2 span.verdict { padding: 1px 6px; }\n"
    "p.reason { font-size: 15px; }\n"
    "pre.message { font-family: DejaVu Sans Mono, monospace; font-size: 12px; background: #f8f9fa; padding: 8px; "
    "white-space: pre-wrap; max-width: 1100px; }\n"
    "div.picture img { max-width: 100%; }\n";

// The classes and words of the legend, in the order a reader meets them.
const char *const Legend[][2] = {
	{ "ac", "AC accepted" },
	{ "wa", "WA wrong answer" },
	{ "tle", "TLE over the time limit" },
	{ "rte", "RTE run-time error" },
	{ "je", "JE judge error" },
	{ "ce", "CE compile error" },
};

// Counts from 1, so row 0 and test 2 give judging-1-3. The dash between the numbers keeps ids
// distinct: without it, row 1 with test 11 and row 11 with test 1 would share one.
std::string
cellId(size_t row, size_t test)
{
	return "judging-" + std::to_string(row + 1) + "-" + std::to_string(test + 1);
}

void
appendCell(std::string &out, const MatrixPage &page, size_t row, size_t test)
{
	// Cells run parallel to page.Tests: the same index names the test, so a row may not hold more
	// cells than there are tests.
	const MatrixCell &c = page.Rows[row].Cells[test];
	std::string cls = lowerVerdict(c.Verdict);
	out += "<td class=\"verdict " + cls + "\" data-test=\"" + text(page.Tests[test]) + "\" data-seconds=\"" + seconds(c.Seconds) +
	    "\"";
	if (!c.Reason.empty())
		out += " title=\"" + text(c.Reason) + "\"";
	out += ">";
	std::string inner = "<span class=\"v\">" + text(c.Verdict) + "</span><span class=\"t\">" + seconds(c.Seconds) + "</span>";
	// The cell's Margin is a verdict while the page's Margin is a number of seconds. With AC and
	// 0.5 this line reads AC≤0.5s; the three escaped bytes are the ≤ sign in UTF-8.
	if (!c.Margin.empty())
		inner += "<span class=\"m\">" + text(c.Margin) + "\xE2\x89\xA4" + limitText(page.Margin) + "s</span>";
	// Accepted and empty verdicts get no link because matrixPage writes no section for them. This
	// condition has to stay the opposite of the one there, or links would lead nowhere.
	if (c.Verdict == "AC" || c.Verdict.empty())
		out += "<span class=\"cell\">" + inner + "</span>";
	else
		out += "<a href=\"#" + cellId(row, test) + "\">" + inner + "</a>";
	out += "</td>";
}

void
appendJudging(std::string &out, const MatrixPage &page, size_t row, size_t test)
{
	const MatrixRow &r = page.Rows[row];
	const MatrixCell &c = r.Cells[test];
	out += "<section class=\"judging\" id=\"" + cellId(row, test) + "\">\n<h2>" + text(r.Submission) + " on " + text(page.Tests[test]) +
	    ": <span class=\"verdict " + lowerVerdict(c.Verdict) + "\">" + text(c.Verdict) + "</span> " + seconds(c.Seconds) +
	    " s</h2>\n";
	out += "<p class=\"reason\">" + (c.Reason.empty() ? std::string("(no reason given)") : text(c.Reason)) + "</p>\n";
	if (!c.Message.empty())
		out += "<p>The validator's message:</p>\n<pre class=\"message\">" + text(c.Message) + "</pre>\n";
	// The picture is added without text because inlinePicture returns finished markup. The reason
	// for a missing picture is shown only when there is no picture. The call stands before the
	// definition, so the header has to declare inlinePicture.
	if (!c.Picture.empty())
		out += "<div class=\"picture\">\n" + inlinePicture(c.Picture) + "\n</div>\n";
	else if (!c.NoPicture.empty())
		out += "<p class=\"nopicture\">No picture: " + text(c.NoPicture) + "</p>\n";
	out += "<p><a href=\"#matrix\">Back to the matrix</a></p>\n</section>\n";
}

} // namespace

std::string
inlinePicture(const std::string &svg)
{
	std::string drawing = svg;
	// An XML declaration may stand only at the very start of a document, so it must go before the
	// drawing is set inside a page; safeDrawing would refuse it as well. If its end is missing
	// everything is erased, and the empty drawing then falls through to the image below.
	if (drawing.compare(0, 5, "<?xml") == 0) {
		size_t end = drawing.find("?>");
		drawing.erase(0, end == std::string::npos ? drawing.size() : end + 2);
	}
	size_t start = drawing.find_first_not_of(" \t\r\n");
	drawing.erase(0, start == std::string::npos ? drawing.size() : start);
	while (!drawing.empty() && (drawing.back() == '\n' || drawing.back() == ' ' || drawing.back() == '\r' || drawing.back() == '\t'))
		drawing.pop_back();
	if (safeDrawing(drawing))
		return drawing;
	// Encodes the source as it was given, declaration included, not the trimmed copy. Base64 uses
	// no character that needs escaping in an attribute. Browsers run no scripts in an SVG shown
	// through img, so a refused drawing can still be looked at.
	return "<img alt=\"the judging's picture\" src=\"data:image/svg+xml;base64," + base64(svg) + "\"/>";
}

std::string
matrixPage(const MatrixPage &page)
{
	std::string out = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
			  "<meta charset=\"utf-8\"/>\n<title>tripjudgeall: " +
	    text(page.Package) + "</title>\n<style>\n" + Style + "</style>\n</head>\n<body>\n";
	// The id is where the link at the foot of each section leads. Going there also takes the
	// target away from the section, which hides it again.
	out += "<h1 id=\"matrix\">" + text(page.Package) + "</h1>\n";
	out += "<p class=\"limits\">" + std::to_string(page.Tests.size()) + " test cases; time limit <b>" + limitText(page.Limit) +
	    " s</b> (" + text(page.LimitFrom) + "), safety margin " + limitText(page.Margin) +
	    " s. Each cell: the verdict at the time limit and the run's CPU time in seconds; a run over the time limit that "
	    "ended within the safety margin also shows the verdict it had there (such as AC\xE2\x89\xA4" +
	    limitText(page.Margin) + "s). Follow a rejected cell for its reason and picture.</p>\n";
	out += "<ul class=\"legend\">";
	for (const auto &l : Legend) {
		const char *words = l[1];
		// Splits at the first blank: AC goes into the coloured span and accepted follows it, with
		// the gap left to the stylesheet's margin. Every entry of Legend therefore needs a blank,
		// as strchr would otherwise return null.
		const char *blank = strchr(words, ' ');
		out += std::string("<li><span class=\"") + l[0] + "\">" + std::string(words, blank) + "</span>" + (blank + 1) + "</li>";
	}
	out += "</ul>\n";
	out += "<table class=\"matrix\">\n<thead>\n<tr><th class=\"submission\">submission</th><th>result</th>";
	for (const std::string &t : page.Tests)
		out += "<th class=\"test\" scope=\"col\">" + text(t) + "</th>";
	out += "</tr>\n</thead>\n<tbody>\n";
	for (size_t row = 0; row < page.Rows.size(); row++) {
		const MatrixRow &r = page.Rows[row];
		out += "<tr data-submission=\"" + text(r.Submission) + "\"><th class=\"submission\" scope=\"row\">" + text(r.Submission) + "</th>";
		out += "<td class=\"result " + lowerVerdict(r.Result) + "\">" + text(r.Result) + "</td>";
		// One cell spans all the test columns. The next loop writes the row's Cells whether or not
		// it compiled, so Cells must be empty here for the row to keep its width.
		if (!r.Compiled)
			out += "<td class=\"verdict ce\" colspan=\"" + std::to_string(page.Tests.size()) + "\" title=\"" + text(r.CompileError) +
			    "\"><b>CE</b> " + text(r.CompileError) + "</td>";
		for (size_t test = 0; test < r.Cells.size(); test++)
			appendCell(out, page, row, test);
		// Runs that never came (an interrupted judging) stay grey.
		for (size_t test = r.Cells.size(); r.Compiled && test < page.Tests.size(); test++)
			out += "<td class=\"verdict none\"><span class=\"cell\"><span class=\"v\">-</span></span></td>";
		out += "</tr>\n";
	}
	out += "</tbody>\n</table>\n";
	out += "<h2>Summary</h2>\n<table class=\"summary\">\n<tbody>\n";
	for (const MatrixRow &r : page.Rows)
		out += "<tr><th class=\"submission\" scope=\"row\">" + text(r.Submission) + "</th><td class=\"result " + lowerVerdict(r.Result) +
		    "\">" + text(r.Result) + "</td><td class=\"summary" + (r.Disagrees ? " disagrees" : "") + "\">" + text(r.Summary) +
		    "</td></tr>\n";
	out += "</tbody>\n</table>\n";
	// The sections come after both tables, by row and then by test. An uncompiled row without
	// cells adds none; its error stands in the matrix itself.
	for (size_t row = 0; row < page.Rows.size(); row++)
		for (size_t test = 0; test < page.Rows[row].Cells.size(); test++) {
			const std::string &v = page.Rows[row].Cells[test].Verdict;
			if (v != "AC" && !v.empty())
				appendJudging(out, page, row, test);
		}
	out += "<p class=\"made\">Made by tripjudgeall " + text(page.Version) + ".</p>\n</body>\n</html>\n";
	return out;
}
