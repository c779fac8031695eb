// judgebridge's reasons end to end: the reason of every rejection in the
// jury's channel of each protocol, the reason safe for teams only when asked
// for, the judging as judgeimage.svg, and the hint for a problem file with
// LF line ends.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/harness.h"
#include "support/xmlread.h"
#include "trip_cases.h"

namespace {

using namespace trip;

const std::string Bridge = JUDGEBRIDGE_PATH;

struct Judging {
	TempDir dir;
	std::string feedback = dir.file("feedback");
	Judging() { mkdir(feedback.c_str(), 0755); }
	RunResult bridge(std::vector<std::string> args, const std::string &stdinFile = "")
	{
		args.insert(args.begin(), Bridge);
		RunOptions o;
		o.cwd = dir.path();
		o.env = { { "TMPDIR", dir.path() } };
		if (!stdinFile.empty())
			o.stdinFile = dir.file(stdinFile);
		return runProgram(args, o);
	}
	std::string feedbackFile(const char *name) const { return readFile(feedback + "/" + name); }
	bool hasFeedbackFile(const char *name) const { return fileExists(feedback + "/" + name); }
};

// The lines of a text.
std::vector<std::string>
linesOf(const std::string &text)
{
	std::vector<std::string> v;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		v.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	return v;
}

// tripexplain's "Why:" line on the same files, without its label.
std::string
explainedWhy(Judging &s)
{
	RunResult r = runProgram({ TRIPEXPLAIN_PATH, s.dir.file("a"), s.dir.file("o"), s.dir.file("p") });
	for (const std::string &line : linesOf(r.out))
		if (line.rfind("Why: ", 0) == 0)
			return line.substr(5);
	return "(no Why: line in " + r.out + ")";
}

class TripRejections : public testing::TestWithParam<TripCase> {};

// Every rejected case of the judge's table: the jury sees tripexplain's
// reason under each protocol; the team sees nothing new unless asked, and
// then a reason that never holds the jury's cost (unless the team's own
// output holds the same figure).
TEST_P(TripRejections, ReasonToTheJuryAndSafeReasonToTheTeam)
{
	const TripCase &c = GetParam();
	Judging s;
	s.dir.write("p", c.problem);
	s.dir.write("a", c.answer);
	s.dir.write("o", c.output);
	const std::string why = explainedWhy(s);
	const std::string verdict = c.verdict.substr(3, c.verdict.size() - 5);

	RunResult p = s.bridge({ "package", "tripjudge", "p", "a", s.feedback }, "o");
	EXPECT_EQ(p.exitStatus, 43) << p.err;
	EXPECT_EQ(s.feedbackFile("judgemessage.txt"), verdict + "\n" + why + "\n");
	EXPECT_FALSE(s.hasFeedbackFile("teammessage.txt"));
	RunResult t = s.bridge({ "testlib", "tripjudge", "p", "o", "a" });
	EXPECT_NE(t.err.find(verdict + ": " + why + "\n"), std::string::npos) << t.err;
	RunResult e = s.bridge({ "ejudge", "tripjudge", "p", "o", "a" });
	EXPECT_EQ(e.err, t.err);
	// CMS: the verdict alone, and with --admin-message the reason as CMS's
	// message for the administrators.
	RunResult plainCms = s.bridge({ "cms", "tripjudge", "p", "a", "o" });
	EXPECT_EQ(plainCms.err, (verdict == "Wrong answer" ? "translate:wrong" : verdict) + "\n");
	RunResult m = s.bridge({ "--admin-message", "cms", "tripjudge", "p", "a", "o" });
	std::vector<std::string> cmsLines = linesOf(m.err);
	ASSERT_EQ(cmsLines.size(), 2u) << m.err;
	EXPECT_EQ(cmsLines[0], verdict == "Wrong answer" ? "translate:wrong" : verdict);
	EXPECT_EQ(cmsLines[1], "ADMIN_MESSAGE: " + why);

	// Asked for, the team's reason: in teammessage.txt, in testlib's and
	// ejudge's one message in place of the jury's, first on CMS's standard
	// error; the jury's channel keeps the jury's reason.
	RunResult pt = s.bridge({ "--team-message", "package", "tripjudge", "p", "a", s.feedback }, "o");
	EXPECT_EQ(pt.exitStatus, 43);
	EXPECT_EQ(s.feedbackFile("judgemessage.txt"), verdict + "\n" + why + "\n");
	std::string team = s.feedbackFile("teammessage.txt");
	ASSERT_FALSE(team.empty());
	EXPECT_EQ(team.back(), '\n');
	team.pop_back();
	EXPECT_EQ(team.find('\n'), std::string::npos) << team;
	const std::string juryCost = std::to_string(atoi(c.answer.c_str()));
	if (c.output.find(juryCost) == std::string::npos) {
		EXPECT_EQ(team.find(juryCost), std::string::npos) << "the jury's cost in " << team;
	}
	EXPECT_EQ(team.find("the jury's " + juryCost), std::string::npos) << team;
	RunResult tt = s.bridge({ "--team-message", "testlib", "tripjudge", "p", "o", "a" });
	EXPECT_NE(tt.err.find(verdict + ": " + team + "\n"), std::string::npos) << tt.err;
	RunResult mt = s.bridge({ "--team-message", "--admin-message", "cms", "tripjudge", "p", "a", "o" });
	EXPECT_EQ(mt.err, verdict + ": " + team + "\nADMIN_MESSAGE: " + why + "\n");
}

std::vector<TripCase>
rejectedTripCases()
{
	std::vector<TripCase> v;
	for (const TripCase &c : tripCases())
		if (c.verdict != Ok)
			v.push_back(c);
	return v;
}

INSTANTIATE_TEST_SUITE_P(Table, TripRejections, testing::ValuesIn(rejectedTripCases()), [](const auto &info) { return std::string(info.param.name); });

// plainjudge's rejections: the first line that differs once blank lines and
// white space are ignored, with an excerpt of each; the team's reason names
// the output's line only.
TEST(PlainRejections, FirstDifferingLine)
{
	struct Row {
		const char *name;
		std::string answer, output;
		std::string jury, team;
	};
	const std::string longLine = std::string(100, 'a') + "X" + std::string(100, 'b');
	for (const Row &row : std::vector<Row>{
		     { "same line", "1 2 3\n", "1 2 4\n", "line 1: expected \"1 2 3\", got \"1 2 4\"", "line 1 of the output differs from the answer" },
		     { "blank lines and white space skipped", "1\n2 3\n4 5\n", "\n1\r\n  \n\t2  3 \n4 6\n",
			     "line 5 of the output (line 3 of the answer): expected \"4 5\", got \"4 6\"", "line 5 of the output differs from the answer" },
		     { "white space inside a word", "12\n", "1 3\n", "line 1: expected \"12\", got \"1 3\"", "line 1 of the output differs from the answer" },
		     { "line ends early", "1 2 3\n", "1 2\n", "line 1: expected \"1 2 3\", got \"1 2\"", "line 1 of the output differs from the answer" },
		     { "output ends", "1\n2\n", "1\n\n", "line 2 of the answer: expected \"2\", but the output ends", "the output ends before the answer does" },
		     { "output goes on", "1\n", "1\n \n2\n", "line 3 of the output: got \"2\" after the answer's end", "line 3 of the output goes on after the answer's end" },
		     { "long line cut around the difference", longLine + "\n", std::string(100, 'a') + "Y" + std::string(100, 'b') + "\n",
			     "line 1: expected \"…" + std::string(23, 'a') + "X" + std::string(36, 'b') + "…\", got \"…" + std::string(23, 'a') + "Y" +
				     std::string(36, 'b') + "…\"",
			     "line 1 of the output differs from the answer" },
		     { "control bytes escaped", "a\"\x01\n", "a\"\x02\n", "line 1: expected \"a\\x22\\x01\", got \"a\\x22\\x02\"", "line 1 of the output differs from the answer" },
		     // diff -B ignores a change only when all its lines are blank;
		     // its shortest edit here moves "x" past two blank lines.
		     { "blank lines moved", "x\n\n\n", "\n\nx\n",
			     "no line differs once blank lines and white space are ignored: diff's difference is in where blank lines stand among the others, or diff failed",
			     "" },
	     }) {
		Judging s;
		s.dir.write("a", row.answer);
		s.dir.write("o", row.output);
		RunResult p = s.bridge({ "package", "plainjudge", "x", "a", s.feedback }, "o");
		EXPECT_EQ(p.exitStatus, 43) << row.name << ": " << p.err;
		EXPECT_EQ(s.feedbackFile("judgemessage.txt"), "Wrong answer\n" + row.jury + "\n") << row.name;
		EXPECT_FALSE(s.hasFeedbackFile("teammessage.txt")) << row.name;
		RunResult m = s.bridge({ "--admin-message", "cms", "plainjudge", "x", "a", "o" });
		EXPECT_EQ(m.err, "translate:wrong\nADMIN_MESSAGE: " + row.jury + "\n") << row.name;
		RunResult pt = s.bridge({ "--team-message", "package", "plainjudge", "x", "a", s.feedback }, "o");
		if (row.team.empty()) {
			EXPECT_FALSE(s.hasFeedbackFile("teammessage.txt")) << row.name;
		} else {
			EXPECT_EQ(s.feedbackFile("teammessage.txt"), row.team + "\n") << row.name;
		}
		RunResult et = s.bridge({ "--team-message", "ejudge", "plainjudge", "x", "o", "a" });
		EXPECT_EQ(et.err, "wrong answer Wrong answer" + (row.team.empty() ? "" : ": " + row.team) + "\n") << row.name;
	}
	// An accepted output has nothing added.
	Judging s;
	s.dir.write("a", "1 2\n");
	s.dir.write("o", "1  2\r\n\r\n");
	EXPECT_EQ(s.bridge({ "--team-message", "package", "plainjudge", "x", "a", s.feedback }, "o").exitStatus, 42);
	EXPECT_EQ(s.feedbackFile("judgemessage.txt"), "OK\n");
	EXPECT_FALSE(s.hasFeedbackFile("teammessage.txt"));
}

// CMS refuses U+007F to U+00BF in a message: the code page 866 degree sign
// (0xF8) of a city name is shown there as the escape of its byte, \xF8
// (a backslash of the name's own is \x5C, so the escape is unambiguous),
// in the administrators' message and in the contestant's, and as itself
// elsewhere.
TEST(CmsMessage, RefusedCharactersEscaped)
{
	Judging s;
	s.dir.write("p", "1\r\n\xf8 10 2\r\n0 1 100\r\n1 0 100 1 2 3 4 5\r\n");
	s.dir.write("a", J220);
	s.dir.write("o", lines({ "220", "\xf8 1", "\xf8 4" }));
	RunResult m = s.bridge({ "--admin-message", "cms", "tripjudge", "p", "a", "o" });
	EXPECT_EQ(m.err, "translate:wrong\nADMIN_MESSAGE: leg 2 (line 3, day 4): \\xF8 was named already, by leg 1\n");
	RunResult t = s.bridge({ "testlib", "tripjudge", "p", "o", "a" });
	EXPECT_EQ(t.err, "wrong answer Wrong answer: leg 2 (line 3, day 4): \xc2\xb0 was named already, by leg 1\n");

	// A city "A\xF8" (A°) where the stay is too short: the contestant's
	// line names it by the escape, never as "A?", which could be a city of
	// that name.
	s.dir.write("p2", "1\r\nA\xf8 10 2\r\n0 1 100\r\n1 0 100 1 2 3 4 5\r\n");
	s.dir.write("o2", lines({ "220", "A\xf8 1", Home + " 2" }));
	RunResult team = s.bridge({ "--team-message", "cms", "tripjudge", "p2", "a", "o2" });
	EXPECT_EQ(team.out, "0.0\n");
	EXPECT_NE(team.err.find("A\\xF8"), std::string::npos) << team.err;
	EXPECT_EQ(team.err.find("A?"), std::string::npos) << team.err;
	for (unsigned char c : team.err)
		EXPECT_TRUE(c >= 32 || c == '\n' || c == '\t') << team.err;
	EXPECT_EQ(team.err.find("\xc2\xb0"), std::string::npos) << team.err;
}

// --judge-image: the judging as judgeimage.svg, for accepted and rejected
// outputs, a well-formed document; never without the option, never beside
// plainjudge, and only where there is a feedback directory.
TEST(JudgeImage, WrittenWhenAsked)
{
	for (const TripCase &c : tripCases()) {
		Judging s;
		s.dir.write("p", c.problem);
		s.dir.write("a", c.answer);
		s.dir.write("o", c.output);
		RunResult plain = s.bridge({ "package", "tripjudge", "p", "a", s.feedback }, "o");
		EXPECT_FALSE(s.hasFeedbackFile("judgeimage.svg")) << c.name;
		RunResult r = s.bridge({ "--judge-image", "package", "tripjudge", "p", "a", s.feedback }, "o");
		EXPECT_EQ(r.exitStatus, plain.exitStatus) << c.name;
		std::string error;
		auto svg = readXml(s.feedbackFile("judgeimage.svg"), &error);
		ASSERT_TRUE(svg != nullptr) << c.name << ": " << error;
		EXPECT_EQ(svg->Name, "svg") << c.name;
	}
	Judging s;
	s.dir.write("a", "1\n");
	EXPECT_EQ(s.bridge({ "--judge-image", "package", "plainjudge", "x", "a", s.feedback }, "a").exitStatus, 42);
	EXPECT_FALSE(s.hasFeedbackFile("judgeimage.svg"));
	RunResult t = s.bridge({ "--judge-image", "testlib", "tripjudge", "x", "a", "a" });
	EXPECT_EQ(t.exitStatus, 3);
	EXPECT_EQ(t.err.rfind("FAIL --judge-image writes into the feedback directory of protocol package, not testlib\n", 0), 0u) << t.err;
}

// A broken problem file with LF line ends and no CR gets the hint that names
// --text utf8; with CR, or with the option given, it does not.
TEST(ProblemFileHint, LfLineEnds)
{
	const std::string hint = "; the problem file has LF line ends and no CR; the judge reads code page 866 with CR LF, so to it the file is one line."
				 " If it is UTF-8 text with LF line ends, give --text utf8";
	Judging s;
	s.dir.write("lf.in", "1\nA 10 x\n");
	s.dir.write("crlf.in", "1\r\nA 10 x\r\n");
	s.dir.write("a", J220);
	s.dir.write("o", "220\r\n");
	RunResult lf = s.bridge({ "testlib", "tripjudge", "lf.in", "o", "a" });
	EXPECT_EQ(lf.exitStatus, 3);
	EXPECT_EQ(lf.err.rfind("FAIL tripjudge stopped: Runtime error "), 0u) << lf.err;
	EXPECT_NE(lf.err.find(hint + "\n"), std::string::npos) << lf.err;
	RunResult crlf = s.bridge({ "testlib", "tripjudge", "crlf.in", "o", "a" });
	EXPECT_EQ(crlf.exitStatus, 3);
	EXPECT_EQ(crlf.err.find("LF line ends"), std::string::npos) << crlf.err;
	RunResult utf8 = s.bridge({ "--text", "utf8", "testlib", "tripjudge", "lf.in", "o", "a" });
	EXPECT_EQ(utf8.exitStatus, 3);
	EXPECT_EQ(utf8.err.find("LF line ends"), std::string::npos) << utf8.err;
}

// The options' forms and places: --text=utf8 as --text utf8; an option
// among the protocol's words is named as misplaced; an unknown option before
// the protocol is a usage error (64), "Usage:" on standard error.
TEST(BridgeOptions, FormsAndPlaces)
{
	Judging s;
	s.dir.write("p", Example);
	s.dir.write("a", "220\n");
	s.dir.write("o", "220\nA 1\n\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xbe\xd0\xbd\xd0\xb8\xd0\xba\xd0\xbe\xd0\xbb\xd0\xb0\xd0\xb5\xd0\xb2\xd1\x81\xd0\xba 4\n");
	EXPECT_EQ(s.bridge({ "--text=utf8", "testlib", "tripjudge", "p", "o", "a" }).err, "ok OK\n");
	EXPECT_EQ(s.bridge({ "--text", "utf8", "testlib", "tripjudge", "p", "o", "a" }).err, "ok OK\n");
	struct Row {
		std::vector<std::string> args;
		int status;
		std::string first;	// the first line of standard error
	};
	for (const Row &row : std::vector<Row>{
		     { { "testlib", "--text", "p", "o", "a" }, 3, "FAIL --text goes before the protocol" },
		     { { "testlib", "tripjudge", "--text=utf8", "p", "o", "a" }, 3, "FAIL --text goes before the protocol" },
		     { { "ejudge", "tripjudge", "p", "o", "a", "--team-message" }, 6,
			     "Usage: judgebridge [--text FORM] [--team-message] [--judge-image] package JUDGE input answer feedback_dir" },
		     { { "--text=latin1", "testlib", "tripjudge", "p", "o", "a" }, 64, "judgebridge: bad value for --text: latin1" },
		     { { "--text" }, 64, "judgebridge: --text needs a value" },
		     { { "--teams", "testlib", "tripjudge", "p", "o", "a" }, 64, "judgebridge: unknown option --teams" },
		     { { "testlib" }, 64, "judgebridge: too few arguments for protocol testlib" },
	     }) {
		RunResult r = s.bridge(row.args);
		EXPECT_EQ(r.exitStatus, row.status) << row.first;
		EXPECT_EQ(linesOf(r.err).empty() ? "" : linesOf(r.err)[0], row.first);
	}
	// The judges' own text, the default, may be named.
	RunResult plain = s.bridge({ "testlib", "tripjudge", "p", "o", "a" });
	RunResult named = s.bridge({ "--text", "cp866", "testlib", "tripjudge", "p", "o", "a" });
	EXPECT_EQ(named.exitStatus, plain.exitStatus);
	EXPECT_EQ(named.err, plain.err);
	EXPECT_EQ(s.bridge({ "--text=utf8", "--text=cp866", "testlib", "tripjudge", "p", "o", "a" }).err, plain.err) << "the last one holds";
	RunResult e = s.bridge({ "ejudge", "tripjudge", "p", "o", "a", "--team-message" });
	EXPECT_NE(e.err.find("FAIL --team-message goes before the protocol\n"), std::string::npos) << e.err;
}

}
