// The judging matrix's page on matrices of its own: read back as XML, its
// rows, columns, verdict classes and the rejected cells' sections; every
// text from a run escaped; a picture inline only when it is a plain
// drawing, else an inert image, never markup that could run or load.

#include <gtest/gtest.h>

#include "matrixpage.h"
#include "support/xmlread.h"

namespace {

// Builds pages in memory and checks them by parsing them back, so escaping is judged by what a
// reader of the markup gets. smallMatrix() supplies one fixed matrix, matrixPage() turns it into
// text, and readPage() turns that text into a tree that the tests search by element, class and,
// through byId(), link target. Drawing serves twice: alone as the picture that must pass
// inlinePicture(), and inside the matrix as the wrong answer's picture. Its single quotes,
// comment, character references and local url(#shade) are all things a plain drawing may contain.
const char Drawing[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">\n"
		       "<!-- a week -->\n<g class=\"week\"><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\" fill=\"url(#shade)\"/>"
		       "<text x='1' y=\"15\" data-city=\"&lt;Z\xC3\xBCrich&gt;\">Z&#xFC;rich &amp; \xD0\x91</text>"
		       "<title>a stay</title></g>\n</svg>\n";

// The page without its document type line, which XML does not read.
std::unique_ptr<XmlElement>
readPage(const std::string &page, std::string *error)
{
	// The newline belongs to the prefix, so the XML reader starts exactly at the root element.
	const std::string doctype = "<!DOCTYPE html>\n";
	// compare() clamps its length to the page's, so an empty or shorter page lands here as a
	// mismatch and does not throw.
	if (page.compare(0, doctype.size(), doctype) != 0) {
		*error = "no <!DOCTYPE html> first";
		// Null means failure on both ways out, with the reason in *error; callers must assert on
		// the tree before using it.
		return nullptr;
	}
	return readXml(page.substr(doctype.size()), error);
}

// A picture is accepted or refused whole: one forbidden construct turns all of it into an image,
// and nothing is cut out to rescue the rest.
TEST(MatrixPage, PictureInlineOnlyWhenAPlainDrawing)
{
	std::string inlined = inlinePicture(Drawing);
	// rfind() with position 0 is a starts-with test. The XML declaration must be gone, as it may
	// not stand in the middle of a page, and the newline after the root goes too.
	EXPECT_EQ(inlined.rfind("<svg xmlns=", 0), 0u) << inlined;
	EXPECT_EQ(inlined.substr(inlined.size() - 6), "</svg>");

	// Each row carries one reason for refusal, so a failure names the check that let it through.
	// Upper-case names count because HTML ignores case. Even a use of the drawing's own mark is
	// refused, while Drawing's fill by url(#shade) passes.
	struct {
		const char *What, *Svg;
	} unsafe[] = {
		{ "script", "<svg><script>alert(1)</script></svg>" },
		{ "script in upper case", "<svg><SCRIPT>alert(1)</SCRIPT></svg>" },
		{ "event attribute", "<svg onload=\"alert(1)\"></svg>" },
		{ "event attribute in upper case", "<svg><rect ONCLICK='x()'/></svg>" },
		{ "foreign object", "<svg><foreignObject><p>x</p></foreignObject></svg>" },
		{ "link", "<svg><a href=\"https://example.org/\"><text>x</text></a></svg>" },
		{ "use of another file", "<svg><use href=\"other.svg#x\"/></svg>" },
		{ "use of its own mark", "<svg><use href=\"#x\"/></svg>" },
		{ "image", "<svg><image href=\"data:image/png;base64,AA==\"/></svg>" },
		{ "animation", "<svg><set attributeName=\"href\" to=\"javascript:alert(1)\"/></svg>" },
		{ "outside url", "<svg><rect fill=\"url(https://example.org/x#y)\"/></svg>" },
		{ "outside url in style", "<svg><style>rect { fill: url( 'http://x/' ) }</style></svg>" },
		{ "import", "<svg><style>@import 'x.css';</style></svg>" },
		{ "javascript", "<svg><rect style=\"background: javascript:x\"/></svg>" },
		{ "document type", "<!DOCTYPE svg [<!ENTITY x \"y\">]><svg>&x;</svg>" },
		{ "unknown entity", "<svg><text>&nbsp;</text></svg>" },
		{ "unclosed", "<svg><g><rect/></svg>" },
		{ "crossed", "<svg><g><text></g></text></svg>" },
		{ "two roots", "<svg></svg><svg></svg>" },
		{ "text after the root", "<svg></svg>x" },
		{ "not svg", "<g></g>" },
		{ "markup in a value", "<svg><text x=\"<b>\">x</text></svg>" },
		{ "unquoted value", "<svg width=4></svg>" },
		{ "no blank between attributes", "<svg width=\"4\"height=\"4\"></svg>" },
		{ "a stray >", "<svg>a > b</svg>" },
		{ "processing instruction", "<svg><?php x ?></svg>" },
		{ "CDATA", "<svg><![CDATA[<script>x</script>]]></svg>" },
		{ "not UTF-8", "<svg><text>\xFF</text></svg>" },
		{ "a control byte", "<svg><text>\x01</text></svg>" },
		{ "empty", "" },
		{ "unfinished", "<svg" },
	};
	for (const auto &u : unsafe) {
		std::string shown = inlinePicture(u.Svg);
		const std::string head = "<img alt=\"the judging's picture\" src=\"data:image/svg+xml;base64,";
		EXPECT_EQ(shown.rfind(head, 0), 0u) << u.What << ": " << shown;
		// The search starts at 1 to skip the img tag's own bracket; a second one would mean that
		// the picture's markup reached the page outside the base64.
		EXPECT_EQ(shown.find('<', 1), std::string::npos) << u.What;
		EXPECT_EQ(shown.substr(shown.size() - 3), "\"/>") << u.What;
	}
	// The data: URI is the picture's bytes in base64.
	EXPECT_EQ(inlinePicture("<svg"), "<img alt=\"the judging's picture\" src=\"data:image/svg+xml;base64,PHN2Zw==\"/>");
}

// Both page tests rely on this row order: Rows[1].Cells[0] is the rejected cell with a picture,
// and the table of expected rows is matched by index.
MatrixPage
smallMatrix()
{
	MatrixPage page;
	page.Package = "/tmp/pkg <&>";
	page.Tests = { "sample/1", "secret/<a>" };
	page.Limit = 1;
	page.Margin = 2;
	page.LimitFrom = "problem.yaml";
	page.Version = "9.9";
	MatrixRow ok;
	ok.Submission = "accepted/sum.cc";
	ok.Result = "AC";
	ok.Summary = "2 AC, at most 0.01 s: as accepted/ wants";
	// A cell's values in order are the verdict, the verdict within the margin, the seconds, the
	// reason, the message and the picture; the last stays empty throughout.
	ok.Cells = { { "AC", "", 0.01, "", "", "", "" }, { "AC", "", 0.004, "", "", "", "" } };
	MatrixRow wrong;
	wrong.Submission = "wrong_answer/x\"y.cc";
	wrong.Result = "WA";
	wrong.Summary = "DISAGREES";
	wrong.Disagrees = true;
	// The reason tries to close its table cell and holds a control byte and a byte that is not
	// UTF-8. The message's literal &amp; must be escaped again, or it would read back as a bare
	// ampersand.
	wrong.Cells = { { "WA", "", 0.02, "got </td><script>alert(1)</script> \x01\xFF", "Wrong answer\ngot </pre>&amp;\n", Drawing, "" },
		{ "TLE", "AC", 1.5, "over 1 s; AC within the safety margin", "", "", "" } };
	MatrixRow broken;
	broken.Submission = "run_time_error/b.c";
	// With no cells of its own, this row must still fill both test columns.
	broken.Compiled = false;
	broken.CompileError = "b.c:1: error: 'x' <undeclared>";
	broken.Result = "CE";
	broken.Summary = "DISAGREES: run_time_error/ wants RTE";
	broken.Disagrees = true;
	MatrixRow cut;
	cut.Submission = "accepted/later.py";
	// One cell for two tests: the page has to supply the missing second one itself.
	cut.Cells = { { "RTE", "", 0, "exit status 1", "", "", "" } };
	cut.Result = "RTE";
	page.Rows = { ok, wrong, broken, cut };
	return page;
}

// Returns the first match or null. The pointer belongs to root's tree, so the tree must outlive
// it.
const XmlElement *
byId(const XmlElement &root, const std::string &name, const std::string &id)
{
	for (const XmlElement *e : root.all(name))
		if (e->attr("id") == id)
			return e;
	return nullptr;
}

// A reason's characters that would reorder the text around them (the
// right-to-left override, isolates, marks) or are C1 controls are shown by
// their codes, in the cell's title, the judging's reason and its message;
// other UTF-8 text stays.
TEST(MatrixPage, ReorderingCharactersShownByTheirCodes)
{
	MatrixPage m = smallMatrix();
	const std::string said = "got \xE2\x80\xAE" "3 detcepxe\xE2\x81\xA6 \xE2\x80\x8F\xD8\x9C\xC2\x85 \xD0\x9D";
	const std::string shown = "got \\u202E3 detcepxe\\u2066 \\u200F\\u061C\\u0085 \xD0\x9D";
	m.Rows[1].Cells[0].Reason = said;
	m.Rows[1].Cells[0].Message = said + "\n";
	std::string page = matrixPage(m);
	std::string error;
	auto root = readPage(page, &error);
	ASSERT_NE(root, nullptr) << error << "\n" << page;
	const XmlElement *rejected = root->all("table", "matrix")[0]->all("tbody")[0]->all("tr")[1]->all("td", "verdict wa")[0];
	EXPECT_EQ(rejected->attr("title"), shown);
	// The href is a fragment such as #name, so dropping its first character gives the section's
	// id.
	const XmlElement *judging = byId(*root, "section", rejected->all("a")[0]->attr("href").substr(1));
	ASSERT_NE(judging, nullptr);
	EXPECT_EQ(judging->all("p", "reason")[0]->Text, shown);
	EXPECT_EQ(judging->all("pre", "message")[0]->Text, shown + "\n");
	// The checks above cover three places; this one searches the raw page, so none of the
	// characters may survive anywhere else either.
	for (const char *reorders : { "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\x8F", "\xD8\x9C", "\xC2\x85" })
		EXPECT_EQ(page.find(reorders), std::string::npos) << page;
}

TEST(MatrixPage, RowsColumnsClassesAndJudgings)
{
	std::string page = matrixPage(smallMatrix());
	std::string error;
	auto root = readPage(page, &error);
	ASSERT_NE(root, nullptr) << error << "\n" << page;
	EXPECT_EQ(root->Name, "html");
	// Self-contained: no script, nothing loaded, every link inside.
	EXPECT_TRUE(root->all("script").empty());
	EXPECT_TRUE(root->all("link").empty());
	EXPECT_EQ(page.find("<script"), std::string::npos);
	// An inert image would carry src=, so its absence also shows that Drawing went in as markup.
	EXPECT_EQ(page.find("src="), std::string::npos);
	for (const XmlElement *a : root->all("a"))
		EXPECT_EQ(a->attr("href").substr(0, 1), "#") << a->attr("href");
	std::vector<const XmlElement *> titles = root->all("title");
	ASSERT_FALSE(titles.empty());
	// Drawing has a title element of its own, so there may be several; the page's must come first.
	EXPECT_EQ(titles[0]->Text, "tripjudgeall: /tmp/pkg <&>");

	std::vector<const XmlElement *> tables = root->all("table", "matrix");
	ASSERT_EQ(tables.size(), 1u);
	std::vector<const XmlElement *> heads = tables[0]->all("th", "test");
	ASSERT_EQ(heads.size(), 2u);
	EXPECT_EQ(heads[0]->Text, "sample/1");
	EXPECT_EQ(heads[1]->Text, "secret/<a>");
	std::vector<const XmlElement *> rows = tables[0]->all("tbody")[0]->all("tr");
	// The loop below indexes expected[] by row, so a different count must stop the test here.
	ASSERT_EQ(rows.size(), 4u);
	struct {
		const char *Submission;
		std::vector<std::string> Classes;
		const char *Result;
	} expected[] = {
		{ "accepted/sum.cc", { "verdict ac", "verdict ac" }, "result ac" },
		{ "wrong_answer/x\"y.cc", { "verdict wa", "verdict tle" }, "result wa" },
		{ "run_time_error/b.c", { "verdict ce" }, "result ce" },
		// A judging cut short: the runs that never came are grey.
		{ "accepted/later.py", { "verdict rte", "verdict none" }, "result rte" },
	};
	for (size_t i = 0; i < rows.size(); i++) {
		EXPECT_EQ(rows[i]->attr("data-submission"), expected[i].Submission);
		EXPECT_EQ(rows[i]->all("th", "submission")[0]->Text, expected[i].Submission);
		// Result and summary cells are td elements too; the class prefix keeps only verdicts, in
		// column order.
		std::vector<std::string> classes;
		for (const XmlElement *td : rows[i]->all("td"))
			if (td->attr("class").rfind("verdict", 0) == 0)
				classes.push_back(td->attr("class"));
		EXPECT_EQ(classes, expected[i].Classes) << expected[i].Submission;
		EXPECT_EQ(rows[i]->all("td", expected[i].Result).size(), 1u) << expected[i].Submission;
	}
	// An accepted cell links nowhere; its time is shown.
	const XmlElement *accepted = rows[0]->all("td", "verdict ac")[0];
	EXPECT_TRUE(accepted->all("a").empty());
	EXPECT_EQ(accepted->attr("data-seconds"), "0.01");
	EXPECT_EQ(accepted->all("span", "t")[0]->Text, "0.01");

	// A rejected cell links to its judging: the reason, the message and
	// the picture, every contestant's byte escaped.
	const XmlElement *rejected = rows[1]->all("td", "verdict wa")[0];
	// The control byte becomes the four characters \x01, and the invalid 0xFF becomes U+FFFD,
	// whose UTF-8 is EF BF BD.
	EXPECT_EQ(rejected->attr("title"), "got </td><script>alert(1)</script> \\x01\xEF\xBF\xBD");
	ASSERT_EQ(rejected->all("a").size(), 1u);
	std::string target = rejected->all("a")[0]->attr("href");
	const XmlElement *judging = byId(*root, "section", target.substr(1));
	ASSERT_NE(judging, nullptr) << target;
	EXPECT_EQ(judging->attr("class"), "judging");
	EXPECT_EQ(judging->all("p", "reason")[0]->Text, "got </td><script>alert(1)</script> \\x01\xEF\xBF\xBD");
	EXPECT_EQ(judging->all("pre", "message")[0]->Text, "Wrong answer\ngot </pre>&amp;\n");
	std::vector<const XmlElement *> svg = judging->all("div", "picture")[0]->all("svg");
	ASSERT_EQ(svg.size(), 1u);
	// Reading the attribute back decoded shows that the drawing is parsed as elements with its
	// references intact, not shown as escaped text.
	EXPECT_EQ(svg[0]->all("text")[0]->attr("data-city"), "<Z\xC3\xBCrich>");
	// The time limit's cell: over the limit, accepted within the margin.
	const XmlElement *late = rows[1]->all("td", "verdict tle")[0];
	// E2 89 A4 is the less-or-equal sign, split from "2s" because 2 is a hex digit. The run took
	// 1.5 s against a limit of 1.
	EXPECT_EQ(late->all("span", "m")[0]->Text, "AC\xE2\x89\xA4" "2s");
	const XmlElement *lateJudging = byId(*root, "section", late->all("a")[0]->attr("href").substr(1));
	ASSERT_NE(lateJudging, nullptr);
	EXPECT_EQ(lateJudging->all("p", "reason")[0]->Text, "over 1 s; AC within the safety margin");
	EXPECT_TRUE(lateJudging->all("div", "picture").empty());
	// The compile error spans the row.
	const XmlElement *ce = rows[2]->all("td", "verdict ce")[0];
	// The span equals the number of tests, two here.
	EXPECT_EQ(ce->attr("colspan"), "2");
	EXPECT_EQ(ce->attr("title"), "b.c:1: error: 'x' <undeclared>");
	// Every rejection has its section, and nothing else has one.
	EXPECT_EQ(root->all("section", "judging").size(), 3u);
	// The summary, with the disagreeing ones marked.
	std::vector<const XmlElement *> summaries = root->all("td", "summary disagrees");
	// These are the two rows with Disagrees set, in row order, so index 1 is the compile error's.
	ASSERT_EQ(summaries.size(), 2u);
	EXPECT_EQ(summaries[1]->Text, "DISAGREES: run_time_error/ wants RTE");
}

} // namespace
