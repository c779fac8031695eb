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
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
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
		// The statement is made by problemtools where it is installed,
		// otherwise by the project's own route: the checks hold for both.
		built_ = runProgram({ SOURCE_DIR "/scripts/package", dir_, Bin });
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
	// Every reason of the judge's but the two no team output can give
	// (the jury's answer failing, the output not opening) is reached.
	std::string unreached;
	for (size_t at = r.out.find("no output case reaches the reason "); at != std::string::npos;
	     at = r.out.find("no output case reaches the reason ", at + 1)) {
		size_t from = at + std::string("no output case reaches the reason ").size();
		unreached += r.out.substr(from, r.out.find('\n', from) - from) + " ";
	}
	EXPECT_EQ(unreached, "answer-failed output-open-failed ") << r.out;
}

// The run's list of reasons is the judge's: every Reason of
// tripjudge/judge/itinerary.h, by name (OutputEmpty as output-empty), in
// its order.
TEST(TripPackageScript, ValidatorTestsKnowEveryReason)
{
	std::string header = readFile(SOURCE_DIR "/tripjudge/judge/itinerary.h");
	size_t at = header.find("enum class Reason");
	ASSERT_NE(at, std::string::npos);
	std::string body = header.substr(at, header.find("};", at) - at);
	std::string want;
	for (size_t i = body.find('{') + 1; i < body.size();) {
		size_t nl = body.find('\n', i);
		std::string line = body.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
		i = nl == std::string::npos ? body.size() : nl + 1;
		size_t w = line.find_first_not_of(" \t");
		if (w == std::string::npos || !isupper((unsigned char)line[w]))
			continue;
		std::string name;
		for (size_t j = w; j < line.size() && isalpha((unsigned char)line[j]); j++) {
			if (isupper((unsigned char)line[j]) && j != w)
				name += '-';
			name += (char)tolower((unsigned char)line[j]);
		}
		want += name + "\n";
	}
	std::string run = readFile(SOURCE_DIR "/trippackage/validator_tests/run");
	at = run.find("reasons='");
	ASSERT_NE(at, std::string::npos);
	std::string table = run.substr(at + 9, run.find('\'', at + 9) - at - 9);
	std::string got;
	for (size_t i = 0; i < table.size();) {
		size_t nl = table.find('\n', i);
		std::string line = table.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
		i = nl == std::string::npos ? table.size() : nl + 1;
		got += line.substr(0, line.find('\t')) + "\n";
	}
	EXPECT_EQ(got, want);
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
		// An export into what exists says so before it builds anything.
		for (const char *format : { "cms", "polygon" }) {
			RunResult e = runProgram({ SOURCE_DIR "/scripts/package", "--format", format, target, Bin });
			EXPECT_EQ(e.exitStatus, 1) << format;
			EXPECT_EQ(e.err.find("scripts/package: " + target + " exists and is not an empty directory"), 0u) << format << ": " << e.err;
			EXPECT_EQ(e.out, "") << format;
		}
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

// A copy of the project's sources, without its builds and git's files, in
// a new folder: scripts/package run from it builds from it. A package the
// README's steps left in the project (trip/ and trip.zip, cms/trip,
// polygon/trip: a folder holding data/ and problem.yaml, or task.yaml, or
// problem.xml; trippackage/ holds no data/) is the user's, not the
// project's: the copy leaves it out, so that the tests start from the
// sources alone.
std::string
copyOfProject(const TempDir &t)
{
	std::string copy = t.file("project");
	RunResult c = runProgram({ "/bin/sh", "-c",
	    "mkdir '" + copy + "' && cd '" SOURCE_DIR "' && "
	    "tar -cf - --exclude='./build*' --exclude=./.git --exclude=./out . | tar -xf - -C '" + copy + "' && cd '" + copy + "' && "
	    "find . -type d \\( -exec test -e {}/task.yaml \\; -o -exec test -e {}/problem.xml \\; -o "
	    "-exec test -d {}/data -a -e {}/problem.yaml \\; \\) -prune -print > ../packages && "
	    "while read -r d; do rm -rf \"$d\" \"$d.zip\"; done < ../packages" });
	EXPECT_EQ(c.exitStatus, 0) << c.err;
	return copy;
}

// A flat folder keeps the headers' base names, which the includes use: a
// header name that the project has twice stops the script, naming both.
TEST(TripPackageScript, HeaderNamedTwiceStops)
{
	TempDir t;
	std::string copy = copyOfProject(t);
	mkdir((copy + "/extra").c_str(), 0755);
	writeFile(copy + "/extra/routenet.h", readFile(SOURCE_DIR "/tripjudge/problem/routenet.h"));
	RunResult r = runProgram({ copy + "/scripts/package", t.file("trip"), Bin });
	EXPECT_EQ(r.exitStatus, 1);
	EXPECT_NE(r.err.find("includes routenet.h, and the project has more than one header of that name"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("extra/routenet.h"), std::string::npos) << r.err;
}

// A faulty line of tests.list stops the build, naming the line and the
// fault, and leaves nothing behind: no package, no half-built folder.
TEST(TripPackageScript, FaultyTestLineStopsAndLeavesNothing)
{
	TempDir t;
	std::string copy = copyOfProject(t);
	// Free flights and free stays: the cheapest trip costs 0, which the
	// output "0" alone passes, and tripcheck warns.
	writeFile(copy + "/free.in", "1\nA 0 1\n0 1 0\n1 0 0\n");
	struct Row {
		const char *line;
		const char *says;
	} rows[] = {
		{ "secret/free file free.in", "data/secret/free.in is not a valid test (tests.list line " },
		{ "secret/01 tripgen --seed 7 --cities 2", "secret/01 twice" },
		{ "secret/a.b tripgen --seed 7 --cities 2", "secret/a.b: a name is letters, digits, - and _" },
		{ "secret/ tripgen --seed 7 --cities 2", "a name is letters, digits, - and _" },
		{ "other/x tripgen --seed 7 --cities 2", "the groups are sample and secret" },
	};
	std::string list = readFile(SOURCE_DIR "/trippackage/tests.list");
	size_t lines = (size_t)std::count(list.begin(), list.end(), '\n');
	for (const Row &row : rows) {
		writeFile(copy + "/trippackage/tests.list", list + row.line + "\n");
		RunOptions o;
		mkdir(t.file("out").c_str(), 0755);
		RunResult r = runProgram({ copy + "/scripts/package", t.file("out/trip"), Bin }, o);
		EXPECT_EQ(r.exitStatus, 1) << row.line;
		EXPECT_NE(r.err.find(row.says), std::string::npos) << row.line << ": " << r.err;
		EXPECT_NE(r.err.find("tests.list line " + std::to_string(lines + 1)), std::string::npos) << row.line << ": " << r.err;
		EXPECT_TRUE(namesIn(t.file("out")).empty()) << row.line << ": " << testing::PrintToString(namesIn(t.file("out")));
		rmdir(t.file("out").c_str());
	}
}

// The sources are the project's own: a package built in the project's top,
// and a user's files there, are never taken for them (with git, what git
// lists; without, no folder that holds a package).
TEST(TripPackageScript, PackageInTheTopIsNoSource)
{
	TempDir t;
	std::string copy = copyOfProject(t);
	RunOptions o;
	o.cwd = copy;
	RunResult first = runProgram({ copy + "/scripts/package", "trip", Bin }, o);
	ASSERT_EQ(first.exitStatus, 0) << first.err;
	RunResult again = runProgram({ copy + "/scripts/package", t.file("again"), Bin }, o);
	EXPECT_EQ(again.exitStatus, 0) << again.err;
	EXPECT_TRUE(fileExists(t.file("again/output_validators/trip/tripjudge-judge-main.cc")));

	// In a git work tree, a user's file of a header's name that git does
	// not list is not the project's either.
	std::string git = "git -c user.name=t -c user.email=t@t";
	RunResult g = runProgram({ "/bin/sh", "-c",
	    "cd '" + copy + "' && git init -q . && rm -rf trip && git add -A && mkdir mine && cp tripjudge/problem/routenet.h mine/ && " +
		git + " commit -qm t" });
	if (g.exitStatus != 0)
		GTEST_SKIP() << "no git to make a work tree with: " << g.err;
	RunResult first2 = runProgram({ copy + "/scripts/package", "trip", Bin }, o);
	ASSERT_EQ(first2.exitStatus, 0) << first2.err;
	RunResult third = runProgram({ copy + "/scripts/package", t.file("third"), Bin }, o);
	EXPECT_EQ(third.exitStatus, 0) << third.err;
}

// The zip holds every folder's own entry beside its files: DOMjudge's
// import takes a submission of several files only by its folder's entry.
TEST(TripPackageScript, ZipHoldsEveryFolder)
{
	TempDir t;
	RunOptions o;
	RunResult r = runProgram({ SOURCE_DIR "/scripts/package", "--zip", t.file("trip"), Bin }, o);
	ASSERT_EQ(r.exitStatus, 0) << r.err;
	RunResult list = runProgram({ "/bin/sh", "-c", "unzip -Z1 '" + t.file("trip.zip") + "'" });
	if (list.exitStatus == 127)
		GTEST_SKIP() << "no unzip to list the zip with";
	ASSERT_EQ(list.exitStatus, 0) << list.err;
	RunResult folders = runProgram({ "/bin/sh", "-c", "cd '" + t.file("trip") + "' && find . -mindepth 1 | sed 's|^\\./||' | LC_ALL=C sort" });
	std::string want;
	std::istringstream names(folders.out);
	for (std::string n; std::getline(names, n);) {
		struct stat st;
		stat((t.file("trip") + "/" + n).c_str(), &st);
		want += n + (S_ISDIR(st.st_mode) ? "/" : "") + "\n";
	}
	EXPECT_EQ(list.out, want);
	for (const char *folder : { "submissions/", "submissions/accepted/", "submissions/accepted/tripsolve/", "submissions/wrong_answer/",
		 "submissions/time_limit_exceeded/", "output_validators/trip/", "input_validators/tripcheck/" })
		EXPECT_NE(list.out.find(std::string("\n") + folder + "\n"), std::string::npos) << folder;
}

// Without TeX, the script names what is missing and the Debian packages
// that hold it, in words, and stops before it writes anything: with a
// PATH of every program of the system but those a case takes away.
TEST(TripPackageScript, StatementWithoutTeXStopsNamingPackages)
{
	struct Case {
		std::vector<std::string> away;
		std::string message;
	} cases[] = {
		{ { "pdflatex" },
		    "scripts/package: no pdflatex for the statement's PDF and HTML: install the Debian package "
		    "texlive-latex-base (scripts/deps installs what the project needs, as root)\n" },
		{ { "pdflatex", "kpsewhich" },
		    "scripts/package: no pdflatex or kpsewhich for the statement's PDF and HTML: install the Debian "
		    "packages texlive-latex-base and texlive-binaries (scripts/deps installs what the project needs, as root)\n" },
	};
	for (const Case &c : cases) {
		TempDir t;
		std::string path = t.file("path");
		std::string skip;
		for (const std::string &program : c.away)
			skip += " [ \"$b\" = " + program + " ] ||";
		RunResult made = runProgram({ "/bin/sh", "-c",
		    "mkdir '" + path + "' && for f in /usr/local/bin/* /usr/bin/* /bin/*; do b=${f##*/};" + skip +
			" [ -e '" + path + "'/\"$b\" ] || ln -s \"$f\" '" + path + "'/\"$b\"; done" });
		ASSERT_EQ(made.exitStatus, 0) << made.err;
		RunOptions o;
		o.env = { { "PATH", path } };
		RunResult r = runProgram({ SOURCE_DIR "/scripts/package", t.file("trip"), Bin }, o);
		EXPECT_EQ(r.exitStatus, 1) << c.message;
		EXPECT_EQ(r.err, c.message);
		EXPECT_FALSE(fileExists(t.file("trip"))) << c.message;
	}
}

// What the statement is made from, copied out of a built package into DEST.
void copyStatementSources(const std::string &package, const std::string &dest)
{
	RunResult r = runProgram({ "/bin/sh", "-c",
	    "mkdir -p '" + dest + "/data' && cd '" + package + "' && cp -R problem.yaml .timelimit problem_statement '" + dest +
		"/' && cp -R data/sample '" + dest + "/data/'" });
	ASSERT_EQ(r.exitStatus, 0) << r.err;
}

RunResult statementCheck(const std::string &package)
{
	return runProgram({ "/usr/bin/python3", SOURCE_DIR "/trippackage/statementcheck.py", package });
}

RunResult makeStatement(const std::vector<std::string> &args, const RunOptions &o = {})
{
	std::vector<std::string> argv = { SOURCE_DIR "/trippackage/statement/make" };
	argv.insert(argv.end(), args.begin(), args.end());
	return runProgram(argv, o);
}

// The package holds the statement, made however this machine makes it,
// and it reads as a contestant reads it.
TEST_F(TripPackage, Statement)
{
	ASSERT_EQ(built_.exitStatus, 0);
	RunResult r = statementCheck(dir_);
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	EXPECT_NE(r.out.find("statementcheck: the PDF and the HTML show every sample answer line"), std::string::npos) << r.out;
}

// Without problemtools (as on a machine of Debian's packages alone),
// pdflatex and plasTeX make both files: the name, the limits in words,
// the text, the samples; the check finds them sound.
TEST_F(TripPackage, StatementWithoutProblemtools)
{
	ASSERT_EQ(built_.exitStatus, 0);
	TempDir t;
	std::string p = t.file("trip");
	copyStatementSources(dir_, p);
	RunResult made = makeStatement({ "--own", p });
	ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;
	RunResult checked = statementCheck(p);
	EXPECT_EQ(checked.exitStatus, 0) << checked.out << checked.err;
	RunResult text = runProgram({ "/bin/sh", "-c", "pdftotext -enc UTF-8 '" + p + "/problem.pdf' -" });
	std::string page = readFile(p + "/problem.html");
	for (const std::string &form : { text.out, page }) {
		for (const char *part : { "Trip", "Time limit: 1 second", "Memory limit: 1024 MiB", "The calendar.", "Input", "Output",
			 "Sample Input 1", "Sample Output 1", "Новониколаевск 4" })
			EXPECT_NE(form.find(part), std::string::npos) << part;
	}
	EXPECT_NE(page.find("<pre>1\nA 10 2\n"), std::string::npos) << page;
	EXPECT_NE(page.find("<span class=\"runin\">The calendar.</span> The days"), std::string::npos) << page;
	EXPECT_EQ(page.find("<script"), std::string::npos);
	// The make leaves nothing else behind.
	RunResult listed = runProgram({ "/bin/ls", "-A", p });
	EXPECT_EQ(listed.out, ".timelimit\ndata\nproblem.html\nproblem.pdf\nproblem.yaml\nproblem_statement\n");
}

// problemtools, found as a user has it: problem2pdf and problem2html on
// PATH, the module python3 imports, or the checkout PROBLEMTOOLS_DIR names
// (which goes first). Stand-ins record how they were run; problemtools'
// HTML is made one page as the project's own is: no script, the math as
// text, "1 second", the sample boxes from their first line, the run-in
// headings in the text's size.
TEST_F(TripPackage, StatementByProblemtoolsWhereInstalled)
{
	ASSERT_EQ(built_.exitStatus, 0);
	TempDir t;
	const std::string pdf2 = R"(import os, sys
args = sys.argv[1:]
with open(os.environ['STANDIN_LOG'], 'a') as log:
    log.write(os.environ.get('STANDIN_HOW', 'module') + ' ' + __file__ + ' ' + ' '.join(args) + '\n')
with open(args[args.index('-o') + 1], 'w') as out:
    out.write('%PDF-1.4 stand-in\n')
)";
	const std::string html2 = R"(import glob, os, sys
args = sys.argv[1:]
with open(os.environ['STANDIN_LOG'], 'a') as log:
    log.write(os.environ.get('STANDIN_HOW', 'module') + ' ' + __file__ + ' ' + ' '.join(args) + '\n')
dest = args[args.index('-d') + 1]
os.makedirs(dest)
boxes = ''.join('<td><pre>\n\n' + open(f, encoding='utf-8').read() + '</pre></td>'
                for f in sorted(glob.glob(args[-1] + '/data/sample/1.*')))
with open(dest + '/index.html', 'w', encoding='utf-8') as out:
    out.write('<html><head><title>x</title>\n<link rel="stylesheet" href="problem.css" />\n'
              '<script type="text/x-mathjax-config">MathJax.Hub.Config({});</script>\n'
              '<script type="text/javascript" src="https://cdn.example/MathJax.js"></script>\n'
              '</head><body><h1>Trip</h1><p>Time Limit: 1 seconds</p>\n'
              '<h4>The calendar.</h4><p>With <span class="tex2jax_process">$1 \\le N \\le 10$</span>.</p>\n'
              '<table><tr>' + boxes + '</tr></table></body></html>\n')
with open(dest + '/problem.css', 'w') as out:
    out.write('h4 { font-size: 0.8em; }\n')
)";
	for (const char *tree : { "treeA", "treeB" }) {
		std::string dir = t.file(tree) + "/problemtools";
		ASSERT_EQ(runProgram({ "/bin/mkdir", "-p", dir }).exitStatus, 0);
		t.write(std::string(tree) + "/problemtools/__init__.py", "");
		t.write(std::string(tree) + "/problemtools/problem2pdf.py", pdf2);
		t.write(std::string(tree) + "/problemtools/problem2html.py", html2);
	}
	mkdir(t.file("bin").c_str(), 0755);
	for (const char *tool : { "problem2pdf", "problem2html" })
		t.script(std::string("bin/") + tool,
		    std::string("STANDIN_HOW=path exec /usr/bin/python3 -m problemtools.") + tool + " \"$@\"\n");
	const std::string path = t.file("bin") + ":" + getenv("PATH");
	struct Case {
		const char *name;
		std::map<std::string, std::optional<std::string>> env;
		std::string how;
	} cases[] = {
		{ "on PATH", { { "PATH", path }, { "PYTHONPATH", t.file("treeA") } }, "path " + t.file("treeA") },
		{ "importable", { { "PYTHONPATH", t.file("treeA") } }, "module " + t.file("treeA") },
		{ "PROBLEMTOOLS_DIR", { { "PATH", path }, { "PYTHONPATH", t.file("treeA") }, { "PROBLEMTOOLS_DIR", t.file("treeB") } },
		    "module " + t.file("treeB") },
	};
	for (const Case &c : cases) {
		TempDir run;
		std::string p = run.file("trip");
		copyStatementSources(dir_, p);
		RunOptions o;
		o.env = c.env;
		o.env["STANDIN_LOG"] = run.file("log");
		RunResult made = makeStatement({ p }, o);
		ASSERT_EQ(made.exitStatus, 0) << c.name << ": " << made.out << made.err;
		std::string log = readFile(run.file("log"));
		EXPECT_EQ(log.rfind(c.how + "/problemtools/problem2pdf.py -o ", 0), 0u) << c.name << ": " << log;
		EXPECT_NE(log.find(c.how + "/problemtools/problem2html.py -d "), std::string::npos) << c.name << ": " << log;
		EXPECT_EQ(readFile(p + "/problem.pdf"), "%PDF-1.4 stand-in\n") << c.name;
		std::string page = readFile(p + "/problem.html");
		EXPECT_EQ(page.find("<script"), std::string::npos) << c.name;
		EXPECT_EQ(page.find("seconds"), std::string::npos) << c.name;
		EXPECT_NE(page.find("Time Limit: 1 second</p>"), std::string::npos) << c.name;
		EXPECT_NE(page.find("<title>Trip</title>"), std::string::npos) << c.name;
		EXPECT_NE(page.find("<span class=\"math\">1 \u2264 <i>N</i> \u2264 10</span>"), std::string::npos) << c.name;
		EXPECT_NE(page.find("<pre>1\nA 10 2\n"), std::string::npos) << c.name;
		EXPECT_NE(page.find("<pre>220\n"), std::string::npos) << c.name;
		EXPECT_NE(page.find("h4, h5, h6 { font-size: 1em; }"), std::string::npos) << c.name;
	}

	// --own passes problemtools by; a PROBLEMTOOLS_DIR that holds none is
	// an error, not a quiet fall-back.
	TempDir run;
	std::string p = run.file("trip");
	copyStatementSources(dir_, p);
	RunOptions o;
	o.env = { { "PATH", path }, { "PYTHONPATH", t.file("treeA") }, { "STANDIN_LOG", run.file("log") } };
	RunResult own = makeStatement({ "--own", p }, o);
	EXPECT_EQ(own.exitStatus, 0) << own.err;
	EXPECT_FALSE(fileExists(run.file("log")));
	EXPECT_EQ(readFile(p + "/problem.pdf").rfind("%PDF-", 0), 0u);
	EXPECT_NE(readFile(p + "/problem.pdf"), "%PDF-1.4 stand-in\n");
	o.env["PROBLEMTOOLS_DIR"] = run.file("none");
	RunResult wrong = makeStatement({ p }, o);
	EXPECT_EQ(wrong.exitStatus, 1);
	EXPECT_EQ(wrong.err, "trippackage/statement/make: PROBLEMTOOLS_DIR=" + run.file("none") + " holds no problemtools/problem2pdf.py\n");
}

// The statement's check finds each fault a contestant would see: a table
// of statements made sound by the project's route, then broken one way
// each.
TEST_F(TripPackage, StatementCheckFindsFaults)
{
	ASSERT_EQ(built_.exitStatus, 0);
	TempDir t;
	std::string sound = t.file("sound");
	copyStatementSources(dir_, sound);
	ASSERT_EQ(makeStatement({ "--own", sound }).exitStatus, 0);
	ASSERT_EQ(statementCheck(sound).exitStatus, 0) << statementCheck(sound).out;
	// PDFs of one line of the statement, set as a fault would set it.
	auto pdfOf = [&](const std::string &name, const std::string &preamble, const std::string &line) {
		t.write(name + ".tex", "\\documentclass{article}\n" + preamble + "\\begin{document}\nTime limit: 1 second. " + line +
		    "\n\\end{document}\n");
		RunResult r = runProgram({ "/bin/sh", "-c",
		    "cd '" + t.path() + "' && pdflatex -interaction=nonstopmode -halt-on-error " + name + ".tex >/dev/null" });
		EXPECT_EQ(r.exitStatus, 0) << name;
		return readFile(t.file(name + ".pdf"));
	};
	const std::string times = pdfOf("times", "\\usepackage[T2A,T1]{fontenc}\n\\usepackage[utf8]{inputenc}\n\\usepackage{times}\n",
	    "You live in {\\fontencoding{T2A}\\fontfamily{cmr}\\selectfont Новониколаевск}.");
	const std::string bitmap = pdfOf("bitmap", "\\usepackage[OT2,T1]{fontenc}\n", "You live in {\\fontencoding{OT2}\\selectfont Moskva}.");
	// OT2's Cyrillic fonts have no outlines in Debian's TeX Live: a
	// machine whose fonts have them cannot show this fault.
	const bool bitmapMade =
	    runProgram({ "/bin/sh", "-c", "pdffonts '" + t.file("bitmap.pdf") + "' | grep -q 'Type 3'" }).exitStatus == 0;
	const bool browser = runProgram({ "/bin/sh", "-c", "command -v chromium || command -v chromium-browser" }).exitStatus == 0;
	struct Case {
		const char *name, *from, *to;
		std::string pdf, fault;
		bool needsBrowser, needsBitmap;
	} cases[] = {
		{ "1 seconds", "Time limit: 1 second<", "Time limit: 1 seconds<", "", "HTML: \"1 seconds\" in the text", false, false },
		{ "no time limit", "Time limit: 1 second<", "Time: 1 s<", "", "HTML: no \"Time limit: 1 second\" in the text", false, false },
		{ "a blank line first", "<pre>", "<pre>\n\n", "", "HTML: a sample box starts with a blank line", false, false },
		{ "a box not as its file", "<pre>220\n", "<pre>220 \n", "", "HTML: no sample box shows data/sample/1.ans as it stands",
		    false, false },
		{ "small run-in headings", ".runin { font-weight: bold; }", ".runin { font-weight: bold; font-size: 0.8em; }", "",
		    "HTML: the heading \"The calendar.\" is 14.08px, the text it runs into 17.6px", true, false },
		{ "Cyrillic of another family", "", "", times,
		    "PDF: 14 Cyrillic letters are set in SFRM, which sets no Latin letter (the body is in NimbusRomNo9L-Regu)", false, false },
		{ "a bitmap font", "", "", bitmap, "is a bitmap font (Type 3)", false, true },
	};
	for (const Case &c : cases) {
		if ((c.needsBrowser && !browser) || (c.needsBitmap && !bitmapMade)) {
			std::cout << (c.needsBrowser ? "no Chromium" : "no bitmap font") << ": not checked: " << c.name << "\n";
			continue;
		}
		TempDir broken;
		std::string p = broken.file("trip");
		ASSERT_EQ(runProgram({ "/bin/cp", "-R", sound, p }).exitStatus, 0);
		if (*c.from) {
			std::string page = readFile(p + "/problem.html");
			size_t at = page.find(c.from);
			ASSERT_NE(at, std::string::npos) << c.name;
			writeFile(p + "/problem.html", page.replace(at, strlen(c.from), c.to));
		}
		if (!c.pdf.empty())
			writeFile(p + "/problem.pdf", c.pdf);
		RunResult r = statementCheck(p);
		EXPECT_EQ(r.exitStatus, 1) << c.name << ": " << r.out;
		EXPECT_NE(r.out.find(c.fault), std::string::npos) << c.name << ": " << r.out;
	}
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
