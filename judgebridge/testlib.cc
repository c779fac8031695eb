// The protocol of testlib's checkers (Polygon, Codeforces and kin):
// "[--testset T] [--group G] input output answer [result_file [-appes]]";
// exit 0, 1, 2 or 3, the message on standard error or in the result file.

#include <cstdio>

#include "newfile.h"
#include "protocol.h"

// The words of testlib's command line: "--testset T" and "--group G" may
// stand anywhere and are taken out (a test set must be named, a group may
// be empty); then input, output, answer, and an optional result file with
// an optional "-appes" (or "-APPES") after it.
bool
readTestlibWords(const std::vector<std::string> &words, Files &f, Destination &to, std::string &error)
{
	std::vector<const std::string *> positional;
	for (size_t i = 0; i < words.size(); i++) {
		if (words[i] == "--testset" || words[i] == "--group") {
			if (i + 1 >= words.size() || (words[i] == "--testset" && words[i + 1].empty())) {
				error = "malformed command line: " + words[i] + " without a value";
				return false;
			}
			i++;
			continue;
		}
		positional.push_back(&words[i]);
	}
	if (positional.size() < 3 || positional.size() > 5) {
		error = "malformed command line: " + std::to_string(positional.size()) +
		    " paths where input, output, answer and an optional result file are expected";
		return false;
	}
	if (positional.size() == 5 && *positional[4] != "-appes" && *positional[4] != "-APPES") {
		error = "malformed command line: \"" + *positional[4] + "\" after the result file, where only -appes may stand";
		return false;
	}
	f.Input = positional[0]->c_str();
	f.Output = positional[1]->c_str();
	f.Answer = positional[2]->c_str();
	if (positional.size() >= 4) {
		to.ResultFile = *positional[3];
		to.Appes = positional.size() == 5;
		if (to.ResultFile.empty()) {
			error = "malformed command line: an empty result file path";
			return false;
		}
	}
	return true;
}

namespace {

// How testlib's checkers tell each result: the words that open the
// message, the outcome of -appes's XML and the exit status.
struct TestlibForm {
	const char *Words;
	const char *XmlOutcome;
	int Status;
};

}

static TestlibForm
testlibForm(Result r)
{
	switch (r) {
	case Result::Accepted:
		return { "ok", "accepted", 0 };
	case Result::WrongAnswer:
		return { "wrong answer", "wrong-answer", 1 };
	case Result::PresentationError:
		return { "wrong output format", "presentation-error", 2 };
	case Result::JudgeFailure:
		break;
	}
	// A judge failure: never a status a system reads as a verdict.
	return { "FAIL", "fail", 3 };
}

static std::string
testlibMessage(const Outcome &o, const std::string &judgeName)
{
	return o.Message + (o.Reason.empty() ? "" : ": " + o.Reason) + noteSuffix(judgeName, o.Notes);
}

std::string
testlibLine(const Outcome &o, const std::string &judgeName)
{
	return std::string(testlibForm(o.Kind).Words) + " " + testlibMessage(o, judgeName) + "\n";
}

// The message is element content: the bytes of markup take their
// entities, and control bytes become "." as testlib's checkers write them.
static std::string
xmlEscaped(const std::string &s)
{
	std::string e;
	for (unsigned char c : s) {
		switch (c) {
		case '&':
			e += "&amp;";
			break;
		case '<':
			e += "&lt;";
			break;
		case '>':
			e += "&gt;";
			break;
		case '"':
			e += "&quot;";
			break;
		default:
			e += c < 32 ? '.' : (char)c;
		}
	}
	return e;
}

// The result file as testlib's checkers leave it: with -appes an XML
// document, else the message alone, without the words that open the line
// on standard error and without a line end.
static std::string
resultText(const Outcome &o, const std::string &judgeName, bool appes)
{
	std::string message = testlibMessage(o, judgeName);
	if (!appes)
		return message;
	return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") + testlibForm(o.Kind).XmlOutcome + "\">" +
	    xmlEscaped(message) + "</result>\n";
}

// The result file is made new as judgemessage.txt is: never through a link
// planted under its name, never waiting on a fifo there, whole or not at
// all.
static bool
writeResultFile(const std::string &path, const std::string &text, std::string &error)
{
	size_t slash = path.rfind('/');
	std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	if (name.empty()) {
		error = "cannot write " + path + ": it names a directory";
		return false;
	}
	return replaceFile(dir, name, text, error);
}

int
reportTestlib(const Outcome &o, const std::string &judgeName, const Destination &to)
{
	TestlibForm form = testlibForm(o.Kind);
	std::string line = testlibLine(o, judgeName);
	if (to.ResultFile.empty()) {
		fputs(line.c_str(), stderr);
		return form.Status;
	}
	std::string error;
	if (!writeResultFile(to.ResultFile, resultText(o, judgeName, to.Appes), error)) {
		fprintf(stderr, "FAIL the result file: %s; the outcome was: %s", error.c_str(), line.c_str());
		return testlibForm(Result::JudgeFailure).Status;
	}
	fputs("See file to check exit message\n", stderr);
	return form.Status;
}
