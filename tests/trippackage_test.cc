// The trip problem's package, built by scripts/package from the tools of
// this build: its layout, its test cases as tests.list names them, its
// validators as flat folders that build as a user who owns none of their
// files, its input validator on every test case, its self-contained output
// validator accepting the jury's output of every test case and rejecting a
// broken one, the validators' own tests, the statement's sample explanation
// as the judge sees it, and its submissions compiled as a contest system
// compiles them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

#include "support/harness.h"

namespace {

const std::string Solver = TRIPSOLVE_PATH;
const std::string Bin = Solver.substr(0, Solver.rfind('/'));

std::vector<std::string>
casesIn(const std::string &dir)
{
	std::vector<std::string> names;
	if (DIR *d = opendir(dir.c_str())) {
		while (dirent *e = readdir(d)) {
			std::string n = e->d_name;
			if (n.size() > 3 && n.compare(n.size() - 3, 3, ".in") == 0)
				names.push_back(dir + "/" + n.substr(0, n.size() - 3));
		}
		closedir(d);
	}
	std::sort(names.begin(), names.end());
	return names;
}

// One package for the whole suite: building it compiles the validators.
class TripPackage : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		root_ = new TempDir;
		dir_ = root_->file("trip");
		RunOptions o;
		// No problemtools: no PDF or HTML of the statement, which the
		// checks here do not need.
		o.env = { { "SHARED_TOOLS", root_->file("none") } };
		built_ = runProgram({ SOURCE_DIR "/scripts/package", dir_, Bin }, o);
	}
	static void TearDownTestSuite()
	{
		delete root_;
		root_ = nullptr;
	}
	static std::vector<std::string> allCases()
	{
		std::vector<std::string> all = casesIn(dir_ + "/data/sample");
		for (const std::string &c : casesIn(dir_ + "/data/secret"))
			all.push_back(c);
		return all;
	}
	static std::string build(const std::string &program)
	{
		RunOptions o;
		o.cwd = program;
		RunResult r = runProgram({ program + "/build" }, o);
		EXPECT_EQ(r.exitStatus, 0) << program << ": " << r.err;
		return program + "/run";
	}

	// The output validator's run, built once for the tests that judge.
	static std::string outputValidator()
	{
		static std::string run = build(dir_ + "/output_validators/trip");
		return run;
	}
	// The output validator's message on OUTPUT for the test IN with the
	// jury's answer ANS; its exit status in *status.
	static std::string judged(const std::string &in, const std::string &ans, const std::string &output, int *status)
	{
		TempDir fb;
		RunOptions o;
		o.stdinFile = fb.write("team.out", output);
		mkdir(fb.file("feedback").c_str(), 0755);
		RunResult r = runProgram({ outputValidator(), in, ans, fb.file("feedback") }, o);
		*status = r.exitStatus;
		return readFile(fb.file("feedback/judgemessage.txt"));
	}

	static TempDir *root_;
	static std::string dir_;
	static RunResult built_;
};

TempDir *TripPackage::root_;
std::string TripPackage::dir_;
RunResult TripPackage::built_;

TEST_F(TripPackage, Layout)
{
	ASSERT_EQ(built_.exitStatus, 0) << built_.out << built_.err;
	std::string yaml = readFile(dir_ + "/problem.yaml");
	for (const char *key : { "name: Trip\n", "uuid: ", "author: ", "license: ", "rights_owner: ", "source: ",
		 "validation: custom\n", "limits:\n  memory: " })
		EXPECT_NE(yaml.find(key), std::string::npos) << key;
	// The time limit, in whole seconds, where DOMjudge's import reads it.
	std::string limit = readFile(dir_ + "/.timelimit");
	EXPECT_TRUE(limit.size() >= 2 && limit.find_first_not_of("0123456789") == limit.size() - 1 && limit.back() == '\n')
	    << shown(limit);
	std::string statement = readFile(dir_ + "/problem_statement/problem.en.tex");
	for (const char *part : { "\\problemname{Trip}", "\\section*{Input}", "\\section*{Output}", "Новониколаевск", "UTF-8" })
		EXPECT_NE(statement.find(part), std::string::npos) << part;
	EXPECT_EQ(casesIn(dir_ + "/data/sample").size(), 1u);
	EXPECT_GE(casesIn(dir_ + "/data/secret").size(), 20u);
	for (const char *f : { "/submissions/accepted/tripsolve/jury-tripsolve-main.cc", "/submissions/accepted/tripsolve/submission.h",
		 "/submissions/wrong_answer/greedy.cc", "/submissions/time_limit_exceeded/all_orders.cc",
		 "/output_validators/trip/judgebridge-main.cc", "/output_validators/trip/tripjudge-judge-main.cc",
		 "/input_validators/tripcheck/jury-model-check.cc", "/validator_tests/run" })
		EXPECT_TRUE(fileExists(dir_ + f)) << f;
}

// Every line of tests.list gives its case, with the line's description as
// the case's .desc; a line without one gives no .desc.
TEST_F(TripPackage, TestCasesAsTheListSays)
{
	ASSERT_EQ(built_.exitStatus, 0);
	std::string list = readFile(SOURCE_DIR "/trippackage/tests.list");
	size_t listed = 0, at = 0;
	while (at < list.size()) {
		size_t end = list.find('\n', at);
		std::string line = list.substr(at, end - at);
		at = end == std::string::npos ? list.size() : end + 1;
		if (line.empty() || line[0] == '#')
			continue;
		listed++;
		std::string id = line.substr(0, line.find(' '));
		EXPECT_TRUE(fileExists(dir_ + "/data/" + id + ".in")) << id;
		size_t bar = line.find('|');
		std::string desc = dir_ + "/data/" + id + ".desc";
		if (bar == std::string::npos) {
			EXPECT_FALSE(fileExists(desc)) << id;
		} else {
			size_t from = line.find_first_not_of(' ', bar + 1);
			EXPECT_EQ(readFile(desc), line.substr(from) + "\n") << id;
		}
	}
	EXPECT_EQ(allCases().size(), listed);
}

// Test cases in UTF-8 with LF, each answer the solver's whole output.
TEST_F(TripPackage, TestCasesAndAnswers)
{
	ASSERT_EQ(built_.exitStatus, 0);
	for (const std::string &c : allCases()) {
		std::string in = readFile(c + ".in"), ans = readFile(c + ".ans");
		EXPECT_EQ(in.find('\r'), std::string::npos) << c;
		EXPECT_EQ(ans.find('\r'), std::string::npos) << c;
		RunResult solved = runProgram({ Solver, "--itinerary", "--text", "utf8", c + ".in" });
		EXPECT_EQ(solved.out, ans) << c;
	}
	EXPECT_EQ(readFile(dir_ + "/data/sample/1.ans"), "220\nA 1\nНовониколаевск 4\n");
}

TEST_F(TripPackage, InputValidatorAcceptsEveryTestCase)
{
	ASSERT_EQ(built_.exitStatus, 0);
	std::string run = build(dir_ + "/input_validators/tripcheck");
	for (const std::string &c : allCases()) {
		RunOptions o;
		o.stdinFile = c + ".in";
		EXPECT_EQ(runProgram({ run }, o).exitStatus, 42) << c;
	}
	TempDir t;
	for (const char *broken : { "1\r\nA 1 0\r\n0 1 1\r\n1 0 1\r\n", "1\nA 1 0\n0 1 1 \n1 0 1\n", "0\n" }) {
		RunOptions o;
		o.stdinFile = t.write("broken.in", broken);
		RunResult r = runProgram({ run }, o);
		EXPECT_EQ(r.exitStatus, 43) << broken;
		EXPECT_NE(r.err.find("invalid"), std::string::npos) << r.err;
	}
	// An input that cannot be read is no verdict on the test case.
	RunOptions o;
	o.stdinFile = t.path();
	RunResult r = runProgram({ run }, o);
	EXPECT_EQ(r.exitStatus, 2);
	EXPECT_NE(r.err.find("tripcheck: cannot read"), std::string::npos) << r.err;
}

TEST_F(TripPackage, OutputValidatorJudgesEveryTestCase)
{
	ASSERT_EQ(built_.exitStatus, 0);
	std::string run = outputValidator();
	// Run with an environment of PATH alone, as DOMjudge's runguard runs
	// a validator.
	RunOptions o;
	for (char **e = environ; *e != nullptr; e++) {
		std::string v = *e;
		std::string name = v.substr(0, v.find('='));
		if (name != "PATH")
			o.env[name] = std::nullopt;
	}
	for (const std::string &c : allCases()) {
		TempDir fb;
		o.stdinFile = c + ".ans";
		RunResult r = runProgram({ run, c + ".in", c + ".ans", fb.path() }, o);
		EXPECT_EQ(r.exitStatus, 42) << c << ": " << r.err;
		EXPECT_EQ(readFile(fb.file("judgemessage.txt")), "OK\n") << c;

		// Without its last leg the output ends too early.
		TempDir bad;
		std::string ans = readFile(c + ".ans");
		std::string cut = ans.substr(0, ans.rfind('\n', ans.size() - 2) + 1);
		o.stdinFile = bad.write("team.out", cut);
		RunResult rejected = runProgram({ run, c + ".in", c + ".ans", bad.path() }, o);
		EXPECT_EQ(rejected.exitStatus, 43) << c;
		// The verdict, then the bridge's reason for the jury.
		EXPECT_EQ(readFile(bad.file("judgemessage.txt")).rfind("Wrong output format\nthe output ends before leg ", 0), 0u) << c;
	}
}

// Each validator is one flat folder of plain files (DOMjudge's import keeps
// only their base names), and its build, run by a user who owns none of
// the files in a folder anyone may write to, as DOMjudge's judgehost runs
// it, makes its programs and changes no file it did not make.
TEST_F(TripPackage, ValidatorsAreFlatAndBuildAsAnotherUser)
{
	ASSERT_EQ(built_.exitStatus, 0);
	if (std::string why = unprivilegedUnavailable(); !why.empty())
		GTEST_SKIP() << why;
	for (const std::string v : { "/output_validators/trip", "/input_validators/tripcheck" }) {
		TempDir t;
		chmod(t.path().c_str(), 0755);
		std::string copy = t.file("build");
		mkdir(copy.c_str(), 0777);
		chmod(copy.c_str(), 0777);
		std::map<std::string, struct stat> before;
		DIR *d = opendir((dir_ + v).c_str());
		ASSERT_NE(d, nullptr) << v;
		while (dirent *e = readdir(d)) {
			std::string n = e->d_name;
			if (n == "." || n == "..")
				continue;
			struct stat st;
			ASSERT_EQ(lstat((dir_ + v + "/" + n).c_str(), &st), 0);
			EXPECT_TRUE(S_ISREG(st.st_mode)) << v << "/" << n << " is not a plain file";
			writeFile(copy + "/" + n, readFile(dir_ + v + "/" + n));
			chmod((copy + "/" + n).c_str(), st.st_mode & 0755);
			ASSERT_EQ(stat((copy + "/" + n).c_str(), &before[n]), 0);
		}
		closedir(d);
		RunOptions o;
		o.cwd = copy;
		o.unprivileged = true;
		RunResult r = runProgram({ copy + "/build" }, o);
		EXPECT_EQ(r.exitStatus, 0) << v << ": " << r.err;
		for (const auto &[n, was] : before) {
			struct stat now;
			ASSERT_EQ(stat((copy + "/" + n).c_str(), &now), 0);
			EXPECT_EQ(now.st_mode, was.st_mode) << v << "/" << n;
			EXPECT_TRUE(now.st_ctim.tv_sec == was.st_ctim.tv_sec && now.st_ctim.tv_nsec == was.st_ctim.tv_nsec)
			    << v << "/" << n << " was changed";
			EXPECT_EQ(readFile(copy + "/" + n), readFile(dir_ + v + "/" + n)) << v << "/" << n;
		}
		EXPECT_TRUE(fileExists(copy + (v == "/input_validators/tripcheck" ? "/tripcheck" : "/judgebridge"))) << v;
	}
}

// The validators' own tests, as the package holds them.
TEST_F(TripPackage, ValidatorTests)
{
	ASSERT_EQ(built_.exitStatus, 0);
	RunResult r = runProgram({ dir_ + "/validator_tests/run" });
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	EXPECT_NE(r.out.find(" passed, 0 failed\n"), std::string::npos) << r.out;
}

// The statement's explanation of the sample, as the judge sees it: the
// trip it gives costs 220; flying to A on day 5 instead, the earliest
// flight back is on day 10, and that trip costs 240. A claim is accepted
// only when it is the trip's cost, and never above the jury's.
TEST_F(TripPackage, SampleExplanation)
{
	ASSERT_EQ(built_.exitStatus, 0);
	const std::string sample = dir_ + "/data/sample/1";
	struct {
		const char *output, *juryCost, *message;
	} cases[] = {
		{ "220\nA 1\nНовониколаевск 4\n", "220", "OK\n" },
		{ "240\nA 5\nНовониколаевск 10\n", "240", "OK\n" },
		{ "239\nA 5\nНовониколаевск 10\n", "240", "Wrong answer\n" },
		// Back on day 9 or 8: a stay of 3 or 2 days, one or no working day.
		{ "230\nA 5\nНовониколаевск 9\n", "240", "Wrong answer\n" },
		{ "220\nA 5\nНовониколаевск 8\n", "240", "Wrong answer\n" },
	};
	EXPECT_EQ(readFile(sample + ".ans").substr(0, 4), "220\n");
	TempDir t;
	for (const auto &c : cases) {
		int status;
		std::string ans = t.write("jury.ans", std::string(c.juryCost) + "\n");
		// A rejection's message goes on with the bridge's reason for the
		// jury, one line.
		std::string message = judged(sample + ".in", ans, c.output, &status);
		size_t first = message.find('\n') + 1;
		EXPECT_EQ(message.substr(0, first), c.message) << c.output;
		std::string rest = message.substr(first);
		if (std::string(c.message) == "OK\n") {
			EXPECT_EQ(rest, "") << c.output;
		} else {
			EXPECT_TRUE(!rest.empty() && rest.find('\n') == rest.size() - 1) << c.output << ": " << rest;
		}
		EXPECT_EQ(status, std::string(c.message) == "OK\n" ? 42 : 43) << c.output;
	}
}

// The submissions, compiled as problemtools compiles C++, on every test
// case: the accepted one writes the answer; each wrong one is rejected on
// at least one case.
TEST_F(TripPackage, Submissions)
{
	ASSERT_EQ(built_.exitStatus, 0);
	TempDir t;
	auto compile = [&](const std::string &name, const std::string &sources) {
		std::string binary = t.file(name);
		RunResult r = runProgram({ "/bin/sh", "-c", "g++ -O2 -std=gnu++23 -o '" + binary + "' " + sources });
		EXPECT_EQ(r.exitStatus, 0) << name << ": " << r.err;
		return binary;
	};
	std::string accepted = compile("accepted", "'" + dir_ + "/submissions/accepted/tripsolve'/*.cc");
	// Contest systems compile a submission with the compiler's default
	// standard too (C++17 for g++ 12), so the accepted one builds under it.
	for (const char *standard : { "c++17", "gnu++17" }) {
		RunResult r = runProgram({ "/bin/sh", "-c", std::string("g++ -fsyntax-only -std=") + standard + " '" + dir_ +
		    "/submissions/accepted/tripsolve'/*.cc" });
		EXPECT_EQ(r.exitStatus, 0) << standard << ": " << r.err;
	}
	for (const std::string &c : allCases()) {
		RunOptions o;
		o.stdinFile = c + ".in";
		RunResult r = runProgram({ accepted }, o);
		EXPECT_EQ(r.exitStatus, 0) << c;
		EXPECT_EQ(r.out, readFile(c + ".ans")) << c;
	}
	for (const char *wrong : { "greedy", "no_days_off", "no_stay_cost" }) {
		std::string binary = compile(wrong, "'" + dir_ + "/submissions/wrong_answer/" + wrong + ".cc'");
		int differing = 0;
		for (const std::string &c : allCases()) {
			RunOptions o;
			o.stdinFile = c + ".in";
			differing += runProgram({ binary }, o).out != readFile(c + ".ans");
		}
		EXPECT_GT(differing, 0) << wrong;
	}
	// The slow one is right wherever it ends in time: on every case of
	// up to 7 cities, its itinerary (any of the cheapest) is accepted.
	std::string slow = compile("slow", "'" + dir_ + "/submissions/time_limit_exceeded/all_orders.cc'");
	int small = 0;
	for (const std::string &c : allCases()) {
		if (std::stoi(readFile(c + ".in")) > 7)
			continue;
		small++;
		RunOptions o;
		o.stdinFile = c + ".in";
		RunResult r = runProgram({ slow }, o);
		EXPECT_EQ(r.exitStatus, 0) << c;
		int status;
		EXPECT_EQ(judged(c + ".in", c + ".ans", r.out, &status), "OK\n") << c;
		EXPECT_EQ(status, 42) << c;
	}
	EXPECT_GE(small, 10);
}

TEST(TripPackageScript, NeverWritesIntoWhatExists)
{
	TempDir t;
	mkdir(t.file("trip").c_str(), 0755);
	mkdir(t.file("empty").c_str(), 0755);
	std::string kept = t.write("trip/keep", "mine");
	t.write("file", "mine too");
	// A link, even to an empty folder, is not where the package goes.
	symlink(t.file("empty").c_str(), t.file("link").c_str());
	for (const std::string &target : { t.file("trip"), t.file("file"), t.file("link") }) {
		RunResult r = runProgram({ SOURCE_DIR "/scripts/package", target, Bin });
		EXPECT_EQ(r.exitStatus, 1);
		EXPECT_NE(r.err.find("exists and is not an empty directory"), std::string::npos) << r.err;
	}
	EXPECT_EQ(readFile(kept), "mine");
	EXPECT_EQ(readFile(t.file("file")), "mine too");
	DIR *d = opendir(t.file("empty").c_str());
	int entries = 0;
	while (readdir(d) != nullptr)
		entries++;
	closedir(d);
	EXPECT_EQ(entries, 2) << "only . and ..";

	// Nor is the zip made over a file that is there.
	std::string zip = t.write("new.zip", "mine");
	RunResult r = runProgram({ SOURCE_DIR "/scripts/package", "--zip", t.file("new"), Bin });
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_NE(r.err.find("new.zip exists"), std::string::npos) << r.err;
	EXPECT_EQ(readFile(zip), "mine");
	EXPECT_FALSE(fileExists(t.file("new")));
}

// A flat folder keeps the headers' base names, which the includes use: a
// header name that the project has twice stops the script, naming both.
TEST(TripPackageScript, HeaderNamedTwiceStops)
{
	TempDir t;
	std::string copy = t.file("project");
	RunResult c = runProgram({ "/bin/sh", "-c",
	    "mkdir '" + copy + "' && cd '" SOURCE_DIR "' && tar -cf - --exclude='./build*' --exclude=./.git . | tar -xf - -C '" + copy + "'" });
	ASSERT_EQ(c.exitStatus, 0) << c.err;
	mkdir((copy + "/extra").c_str(), 0755);
	writeFile(copy + "/extra/routenet.h", readFile(SOURCE_DIR "/tripjudge/problem/routenet.h"));
	RunOptions o;
	o.env = { { "SHARED_TOOLS", t.file("none") } };
	RunResult r = runProgram({ copy + "/scripts/package", t.file("trip"), Bin }, o);
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_NE(r.err.find("includes routenet.h, and the project has more than one header of that name"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("extra/routenet.h"), std::string::npos) << r.err;
}

// Where problemtools is at hand but TeX is not, the script names the
// Debian packages the statement needs and stops before it writes anything.
TEST(TripPackageScript, StatementWithoutTeXStopsNamingPackages)
{
	TempDir t;
	mkdir(t.file("tools").c_str(), 0755);
	mkdir(t.file("tools/problemtools").c_str(), 0755);
	// Every program of the system but pdflatex.
	std::string path = t.file("path");
	RunResult c = runProgram({ "/bin/sh", "-c",
	    "mkdir '" + path + "' && for f in /usr/local/bin/* /usr/bin/* /bin/*; do b=${f##*/}; "
	    "[ \"$b\" = pdflatex ] || [ -e '" + path + "'/\"$b\" ] || ln -s \"$f\" '" + path + "'/\"$b\"; done" });
	ASSERT_EQ(c.exitStatus, 0) << c.err;
	RunOptions o;
	o.env = { { "SHARED_TOOLS", t.file("tools") }, { "PATH", path } };
	RunResult r = runProgram({ SOURCE_DIR "/scripts/package", t.file("trip"), Bin }, o);
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_NE(r.err.find("no pdflatex for the statement's PDF and HTML: install the Debian packages "), std::string::npos) << r.err;
	EXPECT_NE(r.err.find(readFile(SOURCE_DIR "/trippackage/statement-packages").substr(0, 20)), std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
	EXPECT_FALSE(fileExists(t.file("trip")));
}

// The script's command line follows the tools' convention.
TEST(TripPackageScript, Usage)
{
	struct Case {
		std::vector<std::string> args;
		int status;
		std::string out, err;
	};
	const std::string usage = "Usage: scripts/package [--zip] DIR [BIN]\n"
				  "       scripts/package --format cms|polygon DIR [BIN]\n";
	const Case cases[] = {
		{ { "--help" }, 0, usage, "" },
		{ { "--version" }, 0, std::string("scripts/package ") + JUDGES_VERSION + "\n", "" },
		{ {}, 64, "", usage },
		{ { "a", "b", "c" }, 64, "", usage },
		{ { "--fast" }, 64, "", "scripts/package: unknown option --fast\n" + usage },
		{ { "--fast=1", "dir" }, 64, "", "scripts/package: unknown option --fast\n" + usage },
	};
	for (const Case &c : cases) {
		std::vector<std::string> argv = { SOURCE_DIR "/scripts/package" };
		argv.insert(argv.end(), c.args.begin(), c.args.end());
		RunResult r = runProgram(argv);
		EXPECT_EQ(r.exitStatus, c.status) << testing::PrintToString(c.args);
		EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
		EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
	}
}

} // namespace
