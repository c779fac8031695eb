// The trip problem's testlib checker: tripjudge's own reading and judging
// (the text layer over the standard C library, the route network, the
// itinerary's replay), reporting through testlib. scripts/package-format
// makes the one source check.cpp of a Polygon package from this file and the
// judge's sources; testlib.h is the system's own (Polygon's, or CMS's, which
// takes its arguments as input, correct output, contestant's output and
// writes CMS's outcome).
//
// The files are read where testlib names them, whatever their order on the
// command line, each converted on its way in as judgebridge --text utf8
// converts them: Polygon keeps tests in UTF-8 and turns their line ends to
// LF, while the judge reads code page 866 with CR LF. A text already in
// code page 866 passes unchanged but for its line ends.

#include "itinerary.h"
#include "program.h"
#include "routenet.h"
#include "textfile.h"
#include "utf8text.h"
#include "hoststdio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What a file's conversion holds between two refills of the judge's
// buffer: the raw span the host handed out and what of it is not yet
// converted.
struct Converted {
	const char *Path;	// testlib's name of the file
	Utf8ToJudgeText Convert;
	TextHook RawRefill;
	const uint8_t *Raw;
	size_t RawLeft;
	bool Finished;
	// The judge's counts are 16 bits: a piece of Piece bytes converts into
	// at most roomFor(Piece), which they hold.
	static constexpr size_t Piece = 16 * 1024;
	uint8_t Out[Utf8ToJudgeText::roomFor(Piece)];
};

static_assert(Utf8ToJudgeText::roomFor(Converted::Piece) <= 0xFFFF, "a refill's count is 16 bits");

}

static Converted converted[3];
static std::string console;

static Converted &
conversionOf(const TextFile &f)
{
	return &f == &AnswerFile ? converted[0] : &f == &OutputFile ? converted[1] : converted[2];
}

// The next piece of the file's judge text: from the raw bytes left, or a
// new raw span, or at the end what an unfinished sequence held.
static uint16_t
convertingRefill(TextFile &f)
{
	Converted &c = conversionOf(f);
	for (;;) {
		if (c.RawLeft > 0) {
			size_t n = c.RawLeft < Converted::Piece ? c.RawLeft : Converted::Piece;
			size_t w = c.Convert.feed(c.Raw, n, c.Out);
			c.Raw += n;
			c.RawLeft -= n;
			if (w == 0)
				continue;
			f.BufferRef = c.Out;
			f.Position = 0;
			f.FillEnd = (uint16_t)w;
			return 0;
		}
		if (c.Finished) {
			f.BufferRef = c.Out;
			f.Position = f.FillEnd = 0;
			return 0;
		}
		uint16_t code = c.RawRefill(f);
		if (code != 0)
			return code;
		if (f.FillEnd == 0) {
			c.Finished = true;
			size_t w = c.Convert.finish(c.Out);
			f.BufferRef = c.Out;
			f.Position = 0;
			f.FillEnd = (uint16_t)w;
			return 0;
		}
		c.Raw = f.BufferRef;
		c.RawLeft = f.FillEnd;
	}
}

// Opens the whole path (testlib's names may be longer than a record holds)
// and puts the conversion between the host and the judge.
static uint16_t
openConverted(TextFile &f)
{
	Converted &c = conversionOf(f);
	uint16_t code = openTextPath(f, c.Path);
	if (code != 0)
		return code;
	c.Convert = Utf8ToJudgeText();
	c.RawRefill = f.transferHook;
	c.RawLeft = 0;
	c.Finished = false;
	f.transferHook = convertingRefill;
	return 0;
}

static void
bindConverted(TextFile &f, TripFile which)
{
	(void)which;
	assignName(f, conversionOf(f).Path);
	f.openHook = openConverted;
}

static void
keepConsole(const uint8_t *bytes, size_t n)
{
	console.append((const char *)bytes, n);
}

// The judge stops with a run-time error only on the jury's side (a problem
// file its tables cannot hold): a failure, never a verdict.
static void
onProgramEnd(uint8_t status)
{
	std::string line = console.substr(0, console.find_first_of("\r\n"));
	if (status != 0)
		quitf(_fail, "tripjudge stopped: %s", line.empty() ? "run-time error" : line.c_str());
	quitf(_fail, "tripjudge ended without a verdict");
}

// A verdict as testlib gives it: a failure of the output's form is a
// presentation error. Under CMS, which has no such outcome, the checker
// words it as the CMS task's own checker does (judgebridge's cms
// protocol): CMS's texts for an accepted and a wrong answer, the judge's
// words ("Wrong output format", "Wrong format") for a format failure, so
// that the task imported from either export tells a contestant the same.
[[noreturn]] static void
report(Verdict v)
{
#ifdef CMS
	if (v != Verdict::Ok && v != Verdict::WrongAnswer) {
		// Written as CMS reads a checker's outcome: the score on
		// standard output, the contestant's line on standard error.
		printf("0.0\n");
		fprintf(stderr, "%s\n", verdictMessage(v));
		fflush(stdout);
		fflush(stderr);
		_Exit(0);
	}
#endif
	switch (v) {
	case Verdict::Ok:
		quitf(_ok, "%s", verdictMessage(v));
	case Verdict::WrongAnswer:
		quitf(_wa, "%s", verdictMessage(v));
	default:
		quitf(_pe, "%s", verdictMessage(v));
	}
}

int
main(int argc, char *argv[])
{
	registerTestlibCmd(argc, argv);
	converted[0].Path = ans.name.c_str();
	converted[1].Path = ouf.name.c_str();
	converted[2].Path = inf.name.c_str();
	hostSetConsoleWriter(keepConsole);
	setProgramEndHook(onProgramEnd);

	startTripRun();
	bindTripFiles(bindConverted);
	readProblemFile();
	JuryCost = readJuryCost();
	QuietObserver quiet;
	Decision d = judgeOutput(quiet);
	closeFile(OutputFile);
	takeIoStatus();

	// testlib takes an accepted output for a presentation error unless
	// its own reader has reached the output's end: the judge's verdict
	// does not depend on what follows the itinerary, so testlib's reader
	// is taken there, in its largest steps: the blanks at once, then a
	// token at a time (never a byte at a time).
	while (!ouf.seekEof())
		ouf.readToken();
	report(d.V);
}
