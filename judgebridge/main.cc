// judgebridge: runs an unchanged plainjudge or tripjudge for a contest system
// that calls its checkers another way, and translates the result.
//
// The judge is the one that stands in judgebridge's own directory. It runs
// in a private directory of its own, so that judgings started at once never
// see each other's res.out and no old res.out is ever read as this run's.
// What is the jury's or the host's side (the answer and problem files, a
// diff for plainjudge) is checked before the judge runs: a fault there is a
// judge failure, never a verdict.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#include "hostio.h"
#include "jail.h"
#include "outcome.h"
#include "../plainjudge/progsearch.h"
#include "report.h"
#include "self.h"

// The build gives the project's version; a build by hand without it says
// so rather than failing.
#ifndef JUDGES_VERSION
#define JUDGES_VERSION "(version not given at build time)"
#endif

static const char usageText[] =
    "usage: judgebridge [--text utf8] package JUDGE input answer feedback_dir [flags...] < output\n"
    "       judgebridge [--text utf8] testlib JUDGE [--testset T] [--group G] input output answer [result_file [-appes]]\n"
    "       judgebridge [--text utf8] ejudge JUDGE input output answer\n"
    "       judgebridge [--text utf8] cms JUDGE input correct_output contestant_output\n"
    "       judgebridge --help | --version\n"
    "JUDGE is plainjudge or tripjudge.\n";

static const char helpText[] =
    "Runs plainjudge or tripjudge, installed beside judgebridge, for a contest system\n"
    "and reports its verdict the way that system reads a checker's:\n"
    "  package  DOMjudge and Kattis problem packages: exit 42 or 43, judgemessage.txt\n"
    "  testlib  Polygon, Codeforces and kin: exit 0, 1, 2 or 3, message on standard error\n"
    "  ejudge   ejudge: exit 0, 5, 4 or 6, message on standard error\n"
    "  cms      CMS: score on standard output, message on standard error\n"
    "--text utf8 converts the files the judge reads from UTF-8 with LF line ends\n"
    "to code page 866 with CR LF on their way to the judge.\n";

// The judge's files, as the contest system names them.
struct Files {
	const char *input = nullptr;
	const char *answer = nullptr;
	const char *output = nullptr;	// nullptr: standard input
};

// A closed standard stream gets /dev/null in its place, so that no file the
// bridge opens lands on it; whether it was closed is kept.
struct Streams {
	bool closed[3] = {};
};

static Streams
holdStandardStreams()
{
	Streams s;
	for (int fd = 0; fd < 3; fd++) {
		if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
			continue;
		s.closed[fd] = true;
		int n = open("/dev/null", O_RDWR);
		if (n >= 0 && n != fd)
			close(n);
	}
	return s;
}

// The words of testlib's command line: "--testset T" and "--group G" may
// stand anywhere and are taken out; then input, output, answer, and an
// optional result file with an optional "-appes" after it.
static bool
parseTestlib(const std::vector<std::string> &words, Files &f, Destination &to, std::string &error)
{
	std::vector<const std::string *> positional;
	for (size_t i = 0; i < words.size(); i++) {
		if (words[i] == "--testset" || words[i] == "--group") {
			if (i + 1 >= words.size()) {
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
	if (positional.size() == 5 && *positional[4] != "-appes") {
		error = "malformed command line: \"" + *positional[4] + "\" after the result file, where only -appes may stand";
		return false;
	}
	f.input = positional[0]->c_str();
	f.output = positional[1]->c_str();
	f.answer = positional[2]->c_str();
	if (positional.size() >= 4) {
		to.resultFile = *positional[3];
		to.appes = positional.size() == 5;
		if (to.resultFile.empty()) {
			error = "malformed command line: an empty result file path";
			return false;
		}
	}
	return true;
}

// The protocol's words after JUDGE; false and a reason when they do not fit.
static bool
parseFiles(Protocol p, const std::vector<std::string> &words, Files &f, Destination &to, std::string &error)
{
	if (p == Protocol::Testlib)
		return parseTestlib(words, f, to, error);
	if (words.size() < 3) {
		error = "too few arguments";
		return false;
	}
	f.input = words[0].c_str();
	switch (p) {
	case Protocol::Package:
		f.answer = words[1].c_str();
		to.feedbackDir = words[2];
		to.ignoredFlags.assign(words.begin() + 3, words.end());
		break;
	case Protocol::Ejudge:
		f.output = words[1].c_str();
		f.answer = words[2].c_str();
		break;
	case Protocol::Cms:
		f.answer = words[1].c_str();
		f.output = words[2].c_str();
		break;
	case Protocol::Testlib:
		break;
	}
	return true;
}

// A file of the jury's must open for reading as a regular file; its
// descriptor is kept for a conversion.
static int
openJuryFile(const char *path, const char *what, std::string &error)
{
	if (*path == '\0') {
		error = std::string(what) + " is an empty path";
		return -1;
	}
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		error = std::string("cannot open ") + what + " " + path + ": " + strerror(errno);
		return -1;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		error = std::string(what) + " " + path + " is not a regular file";
		return -1;
	}
	return fd;
}

// The words that name the judge's files: each file's own path where the
// judge can take it, else a short name in the private directory.
struct Placement {
	bool utf8;
	size_t longest;	// the longest path the judge takes as it stands
	std::string error;
};

// A file of the jury's: its path, or with utf8 a converted copy.
static bool
placeJuryFile(Placement &at, int fd, const char *path, const char *name, const char *what, std::string &word)
{
	bool ok;
	if (at.utf8) {
		word = name;
		ok = copyIntoJail(fd, name, true, what, at.error);
	} else {
		ok = wordForJudge(path, name, at.longest, word, at.error);
	}
	close(fd);
	return ok;
}

// The contestant's output named by a path: its path, or with utf8 a
// converted copy. An output that cannot be read reaches the judge as a
// missing one, its verdict the contestant's; only a failure to hold the
// copy is the host's.
static bool
placeOutputFile(Placement &at, const char *path, std::string &word)
{
	if (!at.utf8)
		return wordForJudge(path, "output", at.longest, word, at.error);
	word = "output";
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return true;
	bool sourceFailed = false;
	bool ok = copyIntoJail(fd, "output", true, "the contestant's output", at.error, &sourceFailed);
	close(fd);
	return ok || sourceFailed;
}

// The contestant's output on standard input: a regular file is read by the
// judge where it stands; anything else, or any file with utf8, is copied.
static bool
placeStandardInput(Placement &at, const Streams &streams, bool &stdinToJudge, std::string &word)
{
	stdinToJudge = false;
	if (streams.closed[0]) {
		at.error = "standard input, the contestant's output, is closed";
		return false;
	}
	const char *byName = at.utf8 ? nullptr : standardInputByName();
	if (byName != nullptr) {
		stdinToJudge = true;
		word = byName;
		return true;
	}
	word = "output";
	return copyIntoJail(0, "output", at.utf8, "standard input", at.error);
}

// The bridge's environment for the judge, with each relative element of
// PATH (an empty one names the current directory) made absolute: the judge
// runs in the private directory, and plainjudge must find the very diff
// that was checked for from the caller's directory.
static bool
judgeEnvironment(std::vector<std::string> &env, std::string &error)
{
	for (char **e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		if (entry.rfind("PATH=", 0) != 0 || entry.size() == 5) {
			env.push_back(entry);
			continue;
		}
		std::string path = "PATH=";
		size_t start = 5;
		for (;;) {
			size_t end = entry.find(':', start);
			std::string dir = entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
			std::string absolute;
			if (!absolutePath(dir.empty() ? "." : dir, absolute, error))
				return false;
			path += absolute;
			if (end == std::string::npos)
				break;
			path += ':';
			start = end + 1;
		}
		env.push_back(path);
	}
	return true;
}

static bool
parseProtocol(const std::string &word, Protocol &p)
{
	static const struct {
		const char *name;
		Protocol protocol;
	} names[] = { { "package", Protocol::Package }, { "testlib", Protocol::Testlib }, { "ejudge", Protocol::Ejudge }, { "cms", Protocol::Cms } };
	for (const auto &n : names) {
		if (word == n.name) {
			p = n.protocol;
			return true;
		}
	}
	return false;
}

int
main(int argc, char *argv[])
{
	Streams streams = holdStandardStreams();
	int i = 1;
	if (argc == 2 && strcmp(argv[1], "--help") == 0) {
		fputs(usageText, stdout);
		fputs(helpText, stdout);
		return fflush(stdout) == 0 ? 0 : 1;
	}
	if (argc == 2 && strcmp(argv[1], "--version") == 0) {
		printf("judgebridge %s\n", JUDGES_VERSION);
		return fflush(stdout) == 0 ? 0 : 1;
	}
	bool utf8 = false;
	if (i < argc && strcmp(argv[i], "--text") == 0) {
		if (i + 1 >= argc || strcmp(argv[i + 1], "utf8") != 0) {
			fprintf(stderr, "judgebridge: --text takes utf8\n%s", usageText);
			return 64;
		}
		utf8 = true;
		i += 2;
	}
	if (argc - i < 2) {
		fputs(usageText, stderr);
		return 64;
	}
	Protocol protocol;
	if (!parseProtocol(argv[i], protocol)) {
		fprintf(stderr, "judgebridge: unknown protocol \"%s\"\n%s", argv[i], usageText);
		return 64;
	}
	std::string j = argv[i + 1];
	std::vector<std::string> words(argv + i + 2, argv + argc);
	Files files;
	Destination to;
	to.stdoutClosed = streams.closed[1];
	std::string error;
	bool parsed = parseFiles(protocol, words, files, to, error);
	auto fail = [&](const std::string &why) { return report(protocol, Outcome{ Result::JudgeFailure, why }, j, to); };

	JudgeKind judge;
	if (j == "plainjudge")
		judge = JudgeKind::Plain;
	else if (j == "tripjudge")
		judge = JudgeKind::Trip;
	else {
		fputs(usageText, stderr);
		return fail("unknown judge \"" + j + "\"");
	}
	if (!parsed) {
		fputs(usageText, stderr);
		return fail(error + " for protocol " + argv[i]);
	}

	std::string dir = ownDirectory("/proc/self/exe", argc > 0 ? argv[0] : nullptr, error);
	if (dir.empty())
		return fail(error);
	std::string program = dir + "/" + j;
	if (access(program.c_str(), X_OK) != 0)
		return fail("cannot run " + j + ": " + program + ": " + strerror(errno));

	// The jury's and the host's side, before anything runs.
	int answerFd = openJuryFile(files.answer, "the jury's answer", error);
	if (answerFd < 0)
		return fail(error);
	int problemFd = -1;
	auto failWithJuryFiles = [&](const std::string &why) {
		close(answerFd);
		if (problemFd >= 0)
			close(problemFd);
		return fail(why);
	};
	if (judge == JudgeKind::Trip && (problemFd = openJuryFile(files.input, "the problem file", error)) < 0)
		return failWithJuryFiles(error);
	if (judge == JudgeKind::Plain && findProgram("diff") == nullptr)
		return failWithJuryFiles("plainjudge would find no diff along PATH");
	if (protocol == Protocol::Package && to.feedbackDir.empty())
		return failWithJuryFiles("the feedback directory is an empty path");
	guardJail();
	bool made = protocol == Protocol::Package ? makeJailIn(to.feedbackDir, error) : makeJail(error);
	if (!made)
		return failWithJuryFiles(error);
	// tripjudge keeps at most 79 bytes of a file's name and splits its
	// command line at blanks; plainjudge takes any path.
	Placement at{ utf8, judge == JudgeKind::Trip ? 79u : SIZE_MAX, std::string() };
	std::string answerWord, problemWord, outputWord;
	bool stdinToJudge = false;
	bool ready = placeJuryFile(at, answerFd, files.answer, "answer", "the jury's answer", answerWord);
	if (problemFd >= 0) {
		if (ready)
			ready = placeJuryFile(at, problemFd, files.input, "problem", "the problem file", problemWord);
		else
			close(problemFd);
	}
	if (ready && files.output != nullptr) {
		// The judge keeps the bridge's standard input, so that an output
		// named by it (/dev/stdin, /proc/self/fd/0) is the same stream.
		stdinToJudge = true;
		ready = placeOutputFile(at, files.output, outputWord);
	} else if (ready) {
		ready = placeStandardInput(at, streams, stdinToJudge, outputWord);
	}
	if (!ready) {
		removeJail();
		return fail(at.error);
	}
	std::vector<std::string> judgeWords = { j, answerWord, outputWord };
	if (judge == JudgeKind::Trip)
		judgeWords.push_back(problemWord);
	std::vector<std::string> env;
	if (!judgeEnvironment(env, error)) {
		removeJail();
		return fail(error);
	}
	JudgeRun run = runInJail(program, judgeWords, env, stdinToJudge);
	removeJail();
	return report(protocol, readOutcome(judge, run), j, to);
}
