// tripexplain: shows the jury why tripjudge gives its verdict, leg by leg.
// It runs tripjudge's own steps but the one that creates the verdict file,
// so it never creates or writes any file but the picture it is asked for
// (it is safe in a judging directory), prints in UTF-8 and ends with the
// verdict's code, or with the run-time error of a broken problem file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "commandline.h"
#include "explain.h"
#include "lineends.h"
#include "page.h"
#include "pathbind.h"
#include "program.h"
#include "tripsvg.h"

// The exit status of a picture that could not be written (a command line
// that is wrong ends with commandline.h's UsageError).
constexpr int CannotWrite = 73;

static const char Usage[] = "Usage: tripexplain [--text utf8] [--svg FILE] [--html FILE] ANSWER OUTPUT PROBLEM\n";

static void
printHelp()
{
	fputs(Usage, stdout);
	fputs("Shows why tripjudge gives its verdict on the jury's answer file, the\n"
	      "contestant's output file and the test's problem file: the test, the\n"
	      "costs, one row per leg and the reason. Ends with the verdict's code\n"
	      "(0, 1 or 2), or with the judge's run-time error for a broken problem\n"
	      "file. Creates or writes no file but the pictures asked for.\n"
	      "  --text utf8  the three files are UTF-8 with LF line ends, converted as\n"
	      "               judgebridge converts them (otherwise code page 866, CR LF)\n"
	      "  --svg FILE   draws the replay as a calendar in FILE (SVG)\n"
	      "  --html FILE  writes a page with the drawing and the table to FILE\n"
	      "  --help, --version\n"
	      "Exit status: the verdict's code, the judge's run-time error, 64 the command\n"
	      "line is wrong, 73 a picture cannot be written.\n",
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

static void
atProgramEnd(uint8_t)
{
	fflush(stdout);
	printLineEndHints();
}

static bool
writeWhole(const char *path, const std::string &text)
{
	FILE *f = fopen(path, "w");
	if (f == nullptr) {
		fprintf(stderr, "tripexplain: %s: %s\n", path, strerror(errno));
		return false;
	}
	bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
	ok = fclose(f) == 0 && ok;
	if (!ok)
		fprintf(stderr, "tripexplain: %s: %s\n", path, strerror(errno));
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
		else if (w.Option == OptText && strcmp(w.Value, "utf8") != 0)
			return refuseValue(tool, "text", w.Value);
		else if (w.Option == OptText)
			utf8 = true;
		else if (w.Option == OptSvg)
			svgPath = w.Value;
		else
			htmlPath = w.Value;
	}
	if (paths.size() != 3)
		return refuseCommand(tool, "three files are needed (ANSWER OUTPUT PROBLEM), not " + std::to_string(paths.size()));
	setReplayPaths(paths[0], paths[1], paths[2], utf8);

	// With a page to write, the table is kept as well as printed.
	char *table = nullptr;
	size_t tableSize = 0;
	FILE *out = htmlPath != nullptr ? open_memstream(&table, &tableSize) : stdout;
	if (out == nullptr) {
		perror("tripexplain");
		return CannotWrite;
	}
	Explainer explain(out, outputLineEndsConsumed);

	setProgramEndHook(atProgramEnd);
	startTripRun();
	bindTripFiles(bindByPath);
	readProblemFile();
	explain.showTest();
	JuryCost = readJuryCost();
	explain.showJuryCost(JuryCost);
	Decision d = judgeOutput(explain);
	closeFile(OutputFile);
	Replay &replay = explain.replay();
	for (TripFile f : { TripFile::Answer, TripFile::Output, TripFile::Problem })
		replay.OpenFailure[(int)f] = openFailureText(f);
	explain.showVerdict();

	bool written = true;
	if (svgPath != nullptr)
		written = writeWhole(svgPath, drawReplaySvg(replay));
	if (htmlPath != nullptr) {
		fclose(out);
		fwrite(table, 1, tableSize, stdout);
		FILE *page = fopen(htmlPath, "w");
		if (page == nullptr || !writeHtmlPage(page, drawReplaySvg(replay), std::string(table, tableSize))) {
			fprintf(stderr, "tripexplain: %s: %s\n", htmlPath, strerror(errno));
			written = false;
		}
		if (page != nullptr && fclose(page) != 0)
			written = false;
		free(table);
	}
	// The hints follow from the end hook, as after a run-time error.
	if (!written)
		endProgram(CannotWrite);
	endProgram(verdictCode(d.V));
}
