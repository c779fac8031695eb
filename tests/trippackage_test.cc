// The trip problem's package, built by scripts/package from the tools of
// this build: its layout, its input validator on every test case, its
// self-contained output validator accepting the jury's output of every test
// case and rejecting a broken one, and its submissions compiled as a contest
// system compiles them.

#include <gtest/gtest.h>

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
	for (const char *key : { "name: Trip\n", "uuid: ", "license: ", "rights_owner: ", "source: ", "validation: custom\n" })
		EXPECT_NE(yaml.find(key), std::string::npos) << key;
	std::string statement = readFile(dir_ + "/problem_statement/problem.en.tex");
	for (const char *part : { "\\problemname{Trip}", "\\section*{Input}", "\\section*{Output}", "Новониколаевск", "UTF-8" })
		EXPECT_NE(statement.find(part), std::string::npos) << part;
	EXPECT_EQ(casesIn(dir_ + "/data/sample").size(), 1u);
	EXPECT_GE(casesIn(dir_ + "/data/secret").size(), 20u);
	for (const char *f : { "/submissions/accepted/tripsolve/main.cc", "/submissions/accepted/tripsolve/submission.h",
		 "/submissions/wrong_answer/greedy.cc", "/output_validators/trip/src/judgebridge/main.cc",
		 "/input_validators/tripcheck/src/jury/model/check.cc" })
		EXPECT_TRUE(fileExists(dir_ + f)) << f;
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
	std::string run = build(dir_ + "/output_validators/trip");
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
		EXPECT_EQ(readFile(bad.file("judgemessage.txt")), "Wrong output format\n") << c;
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
}

// The script's command line follows the tools' convention.
TEST(TripPackageScript, Usage)
{
	struct Case {
		std::vector<std::string> args;
		int status;
		std::string out, err;
	};
	const std::string usage = "Usage: scripts/package DIR [BIN]\n";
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
