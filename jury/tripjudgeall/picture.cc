/*
 * Has the tripexplain program draw one rejected output as an SVG file in the scratch folder and
 * returns the file's bytes. The file names there are fixed, so calls running at the same time need
 * separate scratch folders.
 */
#include "picture.h"

#include "files.h"
#include "process.h"

// As large as a picture is kept (judge.cc keeps a validator's so).
static const size_t PictureBytes = 4 << 20;

std::string
explainedPicture(const std::string &explain, const TestCase &test, const std::string &output, const std::string &scratch,
    std::string *why)
{
	std::string input, picture;
	readBytes(test.Input, input, 1 << 20);
	std::string svg = scratch + "/picture.svg";
	// A picture left by an earlier call could otherwise be returned when this run writes none.
	removeTree(svg);
	RunRequest run;
	run.Argv = { explain };
	if (input.find('\r') == std::string::npos)
		run.Argv.insert(run.Argv.end(), { "--text", "utf8" });
	run.Argv.insert(run.Argv.end(), { "--svg", svg, test.Answer, output, test.Input });
	run.StderrPath = scratch + "/explain.err";
	run.WallSeconds = 60;
	RunEnd end = runCommand(run);
	// tripexplain ends with the verdict's code: 1 and 2 are rejections.
	if (!end.Started || !end.Exited || (end.ExitStatus != 1 && end.ExitStatus != 2)) {
		std::string said = firstLineOf(run.StderrPath);
		*why = "tripexplain did not reject the output: " + describeEnd(end, 60) + (said.empty() ? "" : ": " + said);
		return std::string();
	}
	// Asking for one byte beyond the bound tells a file of exactly 4 MiB, which passes, from a
	// larger one.
	if (!readBytes(svg, picture, PictureBytes + 1) || picture.size() > PictureBytes) {
		*why = "tripexplain drew no picture of at most 4 MiB";
		return std::string();
	}
	return picture;
}
