// judgebridge --text utf8 end to end: the conversion of every file the judge
// reads, its edges, and the files judged unconverted or streamed.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "judgebridge_judging.h"

namespace {

using namespace bridgetest;

// --text utf8: every file the judge reads is converted on its way in; the
// same files without it are judged as they stand.
TEST(JudgeBridgeText, Utf8Conversion)
{
	struct Row {
		const char *name;
		std::string problem, answer, output;
		int withoutStatus;	// testlib's exit status without --text
		int withStatus;		// and with it
	};
	const std::string lfProblem = "1\nA 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n";
	for (const Row &row : std::vector<Row>{
		     { "output with LF and the home city in UTF-8", Example, J220, "220\nA 1\n" + HomeUtf8 + " 4\n", 2, 0 },
		     { "every file with LF", lfProblem, "220\n", "220\nA 1\n" + HomeUtf8 + " 4\n", 3, 0 },
		     { "byte-order mark and CR LF", Example, "\xef\xbb\xbf" "220\r\n", "\xef\xbb\xbf" "220\r\nA 1\r\n" + HomeUtf8 + " 4\r\n", 2, 0 },
		     { "already code page 866 with CR LF", Example, J220, lines({ "220", "A 1", Home + " 4" }), 0, 0 },
		     { "code page 866 with LF", Example, J220, "220\nA 1\n" + Home + " 4\n", 2, 0 },
		     { "a wrong answer stays wrong", Example, J220, "220\nA 5\n" + HomeUtf8 + " 4\n", 2, 1 },
		     { "a character code page 866 lacks stays as it is", Example, J220, "220\nA 1\n" + HomeUtf8 + "\xe2\x82\xac 4\n", 2, 2 },
	     }) {
		Judging s;
		s.dir.write("u.in", row.problem);
		s.dir.write("u.ans", row.answer);
		s.dir.write("u.out", row.output);
		RunResult without = s.bridge({ "testlib", "tripjudge", "u.in", "u.out", "u.ans" });
		EXPECT_EQ(without.exitStatus, row.withoutStatus) << row.name << ": " << without.err;
		RunResult with = s.bridge({ "--text", "utf8", "testlib", "tripjudge", "u.in", "u.out", "u.ans" });
		EXPECT_EQ(with.exitStatus, row.withStatus) << row.name << ": " << with.err;
		// Standard input is converted too, regular file or not.
		RunResult package = s.bridge({ "--text", "utf8", "package", "tripjudge", "u.in", "u.ans", s.feedback }, "u.out");
		EXPECT_EQ(package.exitStatus, row.withStatus == 0 ? 42 : 43) << row.name << ": " << package.err;
		RunResult piped = runProgram({ "/bin/sh", "-c", "cat u.out | " + Bridge + " --text utf8 package tripjudge u.in u.ans feedback" },
		    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
		EXPECT_EQ(piped.exitStatus, row.withStatus == 0 ? 42 : 43) << row.name << " through a pipe: " << piped.err;
		RunResult cms = s.bridge({ "--text", "utf8", "cms", "tripjudge", "u.in", "u.ans", "u.out" });
		EXPECT_EQ(cms.out, row.withStatus == 0 ? "1.0\n" : "0.0\n") << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
	// plainjudge's answer and output pass through the same conversion.
	Judging s;
	s.dir.write("p.ans", "1 2 \xd0\x9d\n");
	s.dir.write("p.out", "1 2 \x8d\r\n");
	EXPECT_EQ(s.bridge({ "testlib", "plainjudge", "x", "p.out", "p.ans" }).exitStatus, 1);
	EXPECT_EQ(s.bridge({ "--text", "utf8", "testlib", "plainjudge", "x", "p.out", "p.ans" }).exitStatus, 0);
	// An output that cannot be read is the contestant's missing output.
	EXPECT_EQ(s.bridge({ "--text", "utf8", "testlib", "tripjudge", "trip.in", "absent.out", "trip.ans" }).err,
	    "wrong output format Wrong output format: the output file could not be opened: No such file or directory\n");
	EXPECT_EQ(s.bridge({ "--text", "latin1", "testlib", "tripjudge", "trip.in", "ok.out", "trip.ans" }).exitStatus, 64);
}

// --text utf8 at the edges: a file that ends inside a UTF-8 sequence keeps
// those bytes (a jury answer "220\xD0" is not 220), and an output path that
// names a directory gives the verdict it gives without the option.
TEST(JudgeBridgeText, Utf8Edges)
{
	Judging s;
	s.dir.write("cut.ans", "220\xD0");
	s.dir.write("cut.out", "220\xD0\r\nA 1\r\n" + Home + " 4\r\n");
	mkdir(s.dir.file("adir").c_str(), 0755);
	struct Row {
		const char *name;
		std::vector<std::string> args;
	};
	for (const Row &row : std::vector<Row>{
		     { "answer cut inside a sequence", { "testlib", "tripjudge", "trip.in", "ok.out", "cut.ans" } },
		     { "output cut inside a sequence", { "testlib", "tripjudge", "trip.in", "cut.out", "trip.ans" } },
		     { "plainjudge, answer cut inside a sequence", { "testlib", "plainjudge", "x", "plain-ok.out", "cut.ans" } },
		     { "output a directory, tripjudge", { "testlib", "tripjudge", "trip.in", "adir", "trip.ans" } },
		     { "output a directory, plainjudge", { "testlib", "plainjudge", "x", "adir", "plain.ans" } },
		     { "output a directory, cms", { "cms", "tripjudge", "trip.in", "trip.ans", "adir" } },
	     }) {
		RunResult without = s.bridge(row.args);
		std::vector<std::string> args = { "--text", "utf8" };
		args.insert(args.end(), row.args.begin(), row.args.end());
		RunResult with = s.bridge(args);
		EXPECT_EQ(with.exitStatus, without.exitStatus) << row.name << ": " << with.err << " | " << without.err;
		EXPECT_EQ(with.out, without.out) << row.name;
		// The verdict's line; diff's words for the jury name the
		// converted copy of the answer.
		EXPECT_EQ(with.err.substr(0, with.err.find(" (")), without.err.substr(0, without.err.find(" ("))) << row.name;
	}
	EXPECT_TRUE(s.nothingLeft());
}

// --text utf8 with plainjudge: a file of ASCII alone (no NUL) is judged
// where it stands, since the conversion would only add CRs, which diff -w
// ignores; every other file is still converted. The verdict is the one the
// converted files get (under a file-size limit, RegularStandardInputIsNotCopied).
TEST(JudgeBridgeText, PlainjudgeAsciiNotCopied)
{
	struct Row {
		const char *name;
		std::string answer, output;
		int withoutStatus;	// testlib's exit status without --text
		int withStatus;		// and with it
	};
	for (const Row &row : std::vector<Row>{
		     { "ASCII with LF and CR LF", "1 2 3\r\n", "1  2 3\n\n", 0, 0 },
		     { "ASCII, a wrong answer", "1 2 3\n", "1 2 4\r\n", 1, 1 },
		     { "a lone CR is no line end", "1\n2\n", "1\r2\n", 1, 1 },
		     { "UTF-8 answer, ASCII output", "1 2 \xd0\x9d\n", "1 2 \x8d\n", 1, 0 },
		     { "byte-order mark", "\xef\xbb\xbf" "1 2\n", "1 2\n", 1, 0 },
		     { "NUL in both: compared byte by byte, CRs added to both", std::string("a\0\r\n", 4), std::string("a\0\n", 3), 1, 0 },
	     }) {
		Judging s;
		s.dir.write("p.ans", row.answer);
		s.dir.write("p.out", row.output);
		EXPECT_EQ(s.bridge({ "testlib", "plainjudge", "x", "p.out", "p.ans" }).exitStatus, row.withoutStatus) << row.name;
		RunResult with = s.bridge({ "--text", "utf8", "testlib", "plainjudge", "x", "p.out", "p.ans" });
		EXPECT_EQ(with.exitStatus, row.withStatus) << row.name << ": " << with.err;
		RunResult package = s.bridge({ "--text", "utf8", "package", "plainjudge", "x", "p.ans", s.feedback }, "p.out");
		EXPECT_EQ(package.exitStatus, row.withStatus == 0 ? 42 : 43) << row.name << ": " << package.err;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}
}

// With --text utf8, the judge reads a regular file the conversion changes
// through a pipe while it is converted; a pipe on standard input is
// converted into a copy first. Both must give the same bytes: every case of
// tripjudge's verdict table and plainjudge's pairs give the same status,
// judgemessage.txt and message either way, by path and on standard input,
// and an output whose head settles the verdict leaves no converter running.
TEST(JudgeBridgeText, StreamedOutputJudgedAsACopy)
{
	for (const TripCase &c : tripCases()) {
		Judging s;
		s.dir.write("p", c.problem);
		s.dir.write("a", c.answer);
		s.dir.write("o", c.output);
		RunResult streamed = s.bridge({ "--text", "utf8", "package", "tripjudge", "p", "a", s.feedback }, "o");
		std::string streamedText = s.feedbackText();
		RunResult copied = runProgram({ "/bin/sh", "-c", "cat o | " + Bridge + " --text utf8 package tripjudge p a feedback" },
		    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
		EXPECT_EQ(streamed.exitStatus, copied.exitStatus) << c.name;
		EXPECT_EQ(streamedText, s.feedbackText()) << c.name;
		RunResult byPath = s.bridge({ "--text", "utf8", "testlib", "tripjudge", "p", "o", "a" });
		RunResult byPipe = runProgram({ "/bin/sh", "-c", "cat o | " + Bridge + " --text utf8 testlib tripjudge p /dev/stdin a" },
		    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
		EXPECT_EQ(byPath.exitStatus, byPipe.exitStatus) << c.name;
		EXPECT_EQ(byPath.err, byPipe.err) << c.name;
		EXPECT_TRUE(s.nothingLeft()) << c.name;
	}
	// plainjudge's answer and output both stream; a pipe's output and an
	// answer given through a link are copies.
	struct Row {
		const char *name;
		std::string answer, output;
	};
	for (const Row &row : std::vector<Row>{
		     { "Cyrillic, accepted", HomeUtf8 + " 1 2\n\n", HomeUtf8 + "  1 2\r\n" },
		     { "Cyrillic, wrong", HomeUtf8 + " 1 2\nx\n", HomeUtf8 + " 1 3\nx\n" },
		     { "cut inside a character", "1 \xd0\x9d\n", "1 \xd0" },
		     { "byte-order mark in the answer alone", "\xef\xbb\xbf" "1\n", "1\n" },
	     }) {
		Judging s;
		s.dir.write("a", row.answer);
		s.dir.write("o", row.output);
		symlink("a", s.dir.file("link").c_str());
		RunResult streamed = s.bridge({ "--text", "utf8", "package", "plainjudge", "x", "a", s.feedback }, "o");
		std::string streamedText = s.feedbackText();
		RunResult copied = runProgram({ "/bin/sh", "-c", "cat o | " + Bridge + " --text utf8 package plainjudge x a feedback" },
		    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
		EXPECT_EQ(streamed.exitStatus, copied.exitStatus) << row.name;
		EXPECT_EQ(streamedText, s.feedbackText()) << row.name;
		RunResult byPath = s.bridge({ "--text", "utf8", "testlib", "plainjudge", "x", "o", "a" });
		RunResult byPipe = runProgram({ "/bin/sh", "-c", "cat o | " + Bridge + " --text utf8 testlib plainjudge x /dev/stdin a" },
		    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
		EXPECT_EQ(byPath.exitStatus, byPipe.exitStatus) << row.name;
		EXPECT_EQ(byPath.err, byPipe.err) << row.name;
		EXPECT_TRUE(s.nothingLeft()) << row.name;
	}

	Judging s;
	s.dir.write("u.in", "1\nA 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n");
	s.dir.write("u.ans", "220\n");
	s.dir.write("wa.out", "220\nA 5\n" + HomeUtf8 + " 4\n" + std::string(8 << 20, 'z'));
	ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
	RunResult r = s.bridge({ "--text", "utf8", "testlib", "tripjudge", "u.in", "wa.out", "u.ans" });
	EXPECT_EQ(r.exitStatus, 1) << r.err;
	EXPECT_NE(r.err.find("wrong answer Wrong answer: "), std::string::npos) << r.err;
	EXPECT_EQ(reapedOrphans(), std::vector<std::string>{});
	prctl(PR_SET_CHILD_SUBREAPER, 0);
	EXPECT_TRUE(s.nothingLeft());
}


// Hostile outputs through the streamed conversion: what the judge is given
// through the converter's pipe gives the same status, judge's message and
// testlib line as a copy of the same bytes read from a pipe, for both judges,
// whether the bytes are invalid UTF-8, hold NUL bytes, a byte-order mark, a
// line of megabytes or nothing at all; no converter and no file is left.
TEST(JudgeBridgeText, HostileOutputsStreamedAsCopied)
{
	const std::string problem = "1\nA 10 2\n0 1 100\n1 0 100 1 2 3 4 5\n";
	const std::string good = "220\nA 5\n" + HomeUtf8 + " 4\n";
	struct Row {
		const char *name;
		std::string output;
	};
	const std::vector<Row> rows{
		{ "empty", "" },
		{ "a byte-order mark alone", "\xef\xbb\xbf" },
		{ "a byte-order mark before the cost", "\xef\xbb\xbf" + good },
		{ "two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbf" + good },
		{ "bytes 0xFF and 0xFE", "\xff\xfe" + good },
		{ "an overlong NUL", "220\nA 5\n\xc0\x80 4\n" },
		{ "a surrogate", "220\nA 5\n\xed\xa0\x80 4\n" },
		{ "a character outside code page 866", "220\nA 5\n\xf0\x9f\x98\x80 4\n" },
		{ "a lead byte at the end", good + "\xe2\x82" },
		{ "NUL bytes in the city", "220\nA 5\n" + std::string("\xd0\x9d\0\0", 4) + " 4\n" },
		{ "NUL bytes after the itinerary", good + std::string(70000, '\0') },
		{ "a line of 3 MiB of Cyrillic", "220\nA 5\n" + [] { std::string l; for (int i = 0; i < (3 << 19); ++i) l += "\xd0\x9d"; return l; }() + " 4\n" },
		{ "3 MiB of invalid bytes after the itinerary", good + std::string(3 << 20, '\x80') },
		{ "lone CRs", "220\rA 5\r" + HomeUtf8 + " 4\r" },
		{ "CR CR LF", "220\r\r\nA 5\r\r\n" + HomeUtf8 + " 4\r\r\n" },
	};
	for (const Row &row : rows) {
		for (const char *judge : { "tripjudge", "plainjudge" }) {
			std::string name = std::string(row.name) + ", " + judge;
			Judging s;
			s.dir.write("p", problem);
			s.dir.write("a", std::string(judge) == "tripjudge" ? "220\n" : good);
			s.dir.write("o", row.output);
			RunResult streamed = s.bridge({ "--text", "utf8", "package", judge, "p", "a", s.feedback }, "o");
			std::string streamedText = s.feedbackText();
			RunResult copied = runProgram({ "/bin/sh", "-c", "cat o | " + Bridge + " --text utf8 package " + judge + " p a feedback" },
			    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
			EXPECT_EQ(streamed.exitStatus, copied.exitStatus) << name << streamed.err << copied.err;
			EXPECT_TRUE(streamed.exitStatus == 42 || streamed.exitStatus == 43) << name << ": " << streamed.err;
			EXPECT_EQ(streamedText, s.feedbackText()) << name;
			RunResult byPath = s.bridge({ "--text", "utf8", "testlib", judge, "p", "o", "a" });
			RunResult byPipe = runProgram({ "/bin/sh", "-c", "cat o | " + Bridge + " --text utf8 testlib " + judge + " p /dev/stdin a" },
			    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
			EXPECT_EQ(byPath.exitStatus, byPipe.exitStatus) << name;
			EXPECT_EQ(byPath.err, byPipe.err) << name;
			// The output as a link to the answer is streamed as the
			// answer's bytes would be.
			unlink(s.dir.file("o").c_str());
			ASSERT_EQ(symlink("a", s.dir.file("o").c_str()), 0);
			RunResult linked = s.bridge({ "--text", "utf8", "testlib", judge, "p", "o", "a" });
			RunResult linkedPipe = runProgram({ "/bin/sh", "-c", "cat a | " + Bridge + " --text utf8 testlib " + judge + " p /dev/stdin a" },
			    RunOptions{ s.dir.path(), {}, { { "TMPDIR", s.tmp } } });
			EXPECT_EQ(linked.exitStatus, linkedPipe.exitStatus) << name;
			EXPECT_EQ(linked.err, linkedPipe.err) << name;
			EXPECT_TRUE(s.nothingLeft()) << name;
		}
	}
}

}
