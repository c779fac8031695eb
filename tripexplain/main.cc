// tripexplain: shows the jury why tripjudge gives its verdict, leg by leg.
// It runs tripjudge's own steps but the one that creates the verdict file,
// so it never creates or writes any file but the picture it is asked for
// (it is safe in a judging directory), prints in UTF-8 and ends with the
// verdict's code. A problem file the judge stops on gets the judge's
// run-time error line on standard output, as tripjudge prints it, the file
// and the cause on standard error, and a status no verdict has.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "commandline.h"
#include "explain.h"
#include "host.h"
#include "lineends.h"
#include "page.h"
#include "pathbind.h"
#include "program.h"
#include "replayrun.h"
#include "textfile.h"
#include "tripsvg.h"

// The exit statuses beside the verdict's code (0, 1, 2) and a command line
// that is wrong (commandline.h's UsageError).
constexpr int NoVerdict = 3;	// the judge stopped on the problem file with a run-time error
constexpr int CannotWrite = 73;	// a picture could not be written

static const char Usage[] =
    "Usage: tripexplain [--text utf8|cp866 (default cp866)] [--svg FILE] [--html FILE]\n"
    "                   ANSWER OUTPUT PROBLEM\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Shows why tripjudge gives its verdict on the jury's answer file, the\n"
	      "contestant's output file and the test's problem file: the test, the\n"
	      "costs, one row per leg and the reason. Ends with the verdict's code\n"
	      "(0, 1 or 2). Creates or writes no file but the pictures asked for.\n"
	      "  --text utf8   the three files are UTF-8 with LF line ends, converted as\n"
	      "                judgebridge converts them\n"
	      "  --text cp866  they are in code page 866 with CR LF, as tripjudge reads\n"
	      "                them (the default)\n"
	      "  --svg FILE    draws the replay as a calendar in FILE (SVG)\n"
	      "  --html FILE   writes a page with the drawing and the table to FILE\n"
	      "                (FILE \"-\": standard output, which then holds it alone)\n"
	      "  --help, --version\n"
	      "Exit status: the verdict's code (0, 1 or 2), 3 no verdict: the judge stops\n"
	      "on the problem file with its run-time error, 64 the command line is wrong,\n"
	      "73 a picture cannot be written.\n",
	    stdout);
}

static const char *const fileWords[4] = { nullptr, "the answer file", "the output file", "the problem file" };

// The hint for each file that had LF line ends and no CR, on standard
// error: standard output stays what the judge's texts are.
static void
printLineEndHints()
{
	for (TripFile f : { TripFile::Problem, TripFile::Answer, TripFile::Output })
		if (readLfOnly(f))
			fprintf(stderr, "tripexplain: hint: %s\n", lineEndHint(fileWords[(int)f]).c_str());
}

static const char *problemPath;
static bool runEnded;	// the run reached its end: a verdict, or a picture not written

// Why the judge stopped on the problem file, from its run-time error.
static std::string
stopCause(uint8_t code)
{
	if (const char *open = openFailureText(TripFile::Problem))
		return std::string("cannot be opened: ") + open;
	switch (code) {
	case CodeBadNumber:
		return "a number the test needs cannot be read there (invalid numeric format)";
	case ErrorCityLineCut:
		return "the data ends inside a city line";
	case ErrorTooManyCities:
		return "it has more than " + std::to_string(MaxCities) + " cities besides the home city";
	}
	return "it cannot be read";
}

// After the judge's run-time error line, and after a verdict: the hints,
// and for a run-time error the file, the cause and the status no verdict
// has.
static void
atProgramEnd(uint8_t status)
{
	fflush(stdout);
	if (!runEnded)
		fprintf(stderr, "tripexplain: the problem file %s: %s; tripjudge stops there with run-time error %u and gives no verdict\n",
		    problemPath, stopCause(status).c_str(), (unsigned)status);
	printLineEndHints();
	if (!runEnded)
		hostExit(NoVerdict);
}

// Standard output for "-", as every tool reads "-" as standard input.
static bool
isStandardOutput(const char *path)
{
	return strcmp(path, "-") == 0;
}

static bool
writeWhole(const char *path, const std::string &text)
{
	bool out = isStandardOutput(path);
	const char *name = out ? "standard output" : path;
	FILE *f = out ? stdout : fopen(path, "w");
	if (f == nullptr) {
		fprintf(stderr, "tripexplain: %s: %s\n", name, strerror(errno));
		return false;
	}
	bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
	ok = (out ? fflush(f) : fclose(f)) == 0 && ok;
	if (!ok)
		fprintf(stderr, "tripexplain: %s: %s\n", name, strerror(errno));
	return ok;
}

int
main(int argc, char *argv[])
{
	const ToolCommand tool = { "tripexplain", JUDGES_VERSION, Usage, printHelp };
	enum { OptText, OptSvg, OptHtml };
	std::vector<CommandWord> words;
	if (std::optional<int> end = readCommandWords(argc, argv, tool, { { "text", true }, { "svg", true }, { "html", true } }, words))
		return *end;
	bool utf8 = false;
	const char *svgPath = nullptr, *htmlPath = nullptr;
	std::vector<const char *> paths;
	for (const CommandWord &w : words) {
		if (w.Option == Operand)
			paths.push_back(w.Value);
		else if (w.Option == OptText && !textFormNamed(w.Value))
			return refuseValue(tool, "text", w.Value);
		else if (w.Option == OptText)
			utf8 = textFormNamed(w.Value) == TextForm::Utf8;
		else if (w.Option == OptSvg)
			svgPath = w.Value;
		else
			htmlPath = w.Value;
	}
	if (paths.size() != 3)
		return refuseCommand(tool, "three files are needed (ANSWER OUTPUT PROBLEM), not " + std::to_string(paths.size()));
	// A picture on standard output stands there alone, so that it can be
	// kept as it comes.
	bool pictureOut = (svgPath != nullptr && isStandardOutput(svgPath)) || (htmlPath != nullptr && isStandardOutput(htmlPath));
	if (svgPath != nullptr && htmlPath != nullptr && isStandardOutput(svgPath) && isStandardOutput(htmlPath))
		return refuseCommand(tool, "--svg and --html cannot both write to standard output");
	// A picture is never written over a file it explains (the same file by
	// another name, a link, a slip of the hand): the output or the answer
	// would be lost.
	for (const char *picture : { svgPath, htmlPath }) {
		struct stat drawn;
		if (picture == nullptr || isStandardOutput(picture) || stat(picture, &drawn) != 0)
			continue;
		for (int i = 0; i < 3; i++) {
			struct stat read;
			if (stat(paths[i], &read) == 0 && read.st_dev == drawn.st_dev && read.st_ino == drawn.st_ino)
				return refuseCommand(tool, std::string(picture == svgPath ? "--svg " : "--html ") + picture + " is " +
				    fileWords[i + 1] + ", which tripexplain reads: no picture is written over it");
		}
	}
	problemPath = paths[2];

	// With a page to write, the table is kept as well as printed.
	char *table = nullptr;
	size_t tableSize = 0;
	FILE *out = htmlPath != nullptr || pictureOut ? open_memstream(&table, &tableSize) : stdout;
	if (out == nullptr) {
		perror("tripexplain");
		return CannotWrite;
	}
	Explainer explain(out, outputLineEndsConsumed);

	setProgramEndHook(atProgramEnd);
	Replay &replay = explain.replay();
	Decision d = replayByPaths(paths[0], paths[1], paths[2], utf8, explain, replay);
	explain.showVerdict();
	if (out != stdout) {
		fclose(out);
		if (!pictureOut)
			fwrite(table, 1, tableSize, stdout);
	}

	bool written = true;
	if (svgPath != nullptr)
		written = writeWhole(svgPath, drawReplaySvg(replay));
	if (htmlPath != nullptr) {
		bool toOut = isStandardOutput(htmlPath);
		const char *name = toOut ? "standard output" : htmlPath;
		FILE *page = toOut ? stdout : fopen(htmlPath, "w");
		if (page == nullptr || !writeHtmlPage(page, drawReplaySvg(replay), std::string(table, tableSize))) {
			fprintf(stderr, "tripexplain: %s: %s\n", name, strerror(errno));
			written = false;
		}
		if (page != nullptr && (toOut ? fflush(page) : fclose(page)) != 0)
			written = false;
	}
	free(table);
	// The hints follow from the end hook, as after a run-time error.
	runEnded = true;
	if (!written)
		endProgram(CannotWrite);
	endProgram(verdictCode(d.V));
}
