// The trip problem as a CMS task and as a Polygon package, written by
// scripts/package-format from a package that scripts/package built with this
// build's tools: their layouts, and every checker they carry judging as
// tripjudge judges. The CMS task's checker runs as CMS runs it; Polygon's
// check.cpp is compiled alone, as CMS's polygon loader compiles it (-DCMS,
// CMS's testlib.h), and as Polygon compiles it (testlib.h, and for Windows
// with mingw-w64, run under wine). testlib.h is the one named by
// CMS_TESTLIB_H and TESTLIB_H, else the project's own small stand-in
// (tests/support/testlib/testlib.h), written from testlib's documented
// interface, so that the builds run everywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "judgetext.h"
#include "support/harness.h"
#include "trip_cases.h"

namespace {

const std::string Judge = TRIPJUDGE_PATH;
const std::string Bin = Judge.substr(0, Judge.rfind('/'));
const std::string StandIn = SOURCE_DIR "/tests/support/testlib/testlib.h";

// What a checker decided, in the terms every protocol has.
enum class Outcome { Accepted, WrongAnswer, FormatError, Failure, Unreadable };

std::string
named(Outcome o)
{
	switch (o) {
	case Outcome::Accepted:
		return "accepted";
	case Outcome::WrongAnswer:
		return "wrong answer";
	case Outcome::FormatError:
		return "format error";
	case Outcome::Failure:
		return "judge failure";
	default:
		return "unreadable result";
	}
}

// CMS's outcome has no format error: it is 0.0, as a wrong answer.
Outcome
asCms(Outcome o)
{
	return o == Outcome::FormatError ? Outcome::WrongAnswer : o;
}

struct Case {
	std::string Name;
	std::string Problem;
	std::string Answer;
	std::string Output;
};

std::vector<std::string>
filesIn(const std::string &dir)
{
	std::vector<std::string> names;
	if (DIR *d = opendir(dir.c_str())) {
		while (dirent *e = readdir(d))
			if (e->d_name[0] != '.')
				names.push_back(e->d_name);
		closedir(d);
	}
	std::sort(names.begin(), names.end());
	return names;
}

std::string
found(std::initializer_list<std::string> candidates)
{
	for (const std::string &c : candidates)
		if (!c.empty() && access(c.c_str(), R_OK) == 0)
			return c;
	return std::string();
}

std::string
envOr(const char *name)
{
	const char *v = getenv(name);
	return v != nullptr ? v : "";
}

std::string
onPath(const std::string &program)
{
	std::string path = envOr("PATH");
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find(':', start);
		std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
		std::string p = (dir.empty() ? "." : dir) + "/" + program;
		if (access(p.c_str(), X_OK) == 0)
			return p;
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return std::string();
}

// The reference: tripjudge itself on the files as judgebridge --text utf8
// hands them over, turned into the judge's text.
Outcome
tripjudgeOn(const Case &c)
{
	TempDir d;
	d.write("problem", judgeTextOf(c.Problem, TextForm::Utf8));
	d.write("answer", judgeTextOf(c.Answer, TextForm::Utf8));
	d.write("output", judgeTextOf(c.Output, TextForm::Utf8));
	RunOptions o;
	o.cwd = d.path();
	RunResult r = runProgram({ Judge, "answer", "output", "problem" }, o);
	if (r.exitStatus != 0)
		return Outcome::Failure;
	std::string v = readFile(d.file("res.out"));
	if (v == trip::Ok)
		return Outcome::Accepted;
	if (v == trip::WrongAnswer)
		return Outcome::WrongAnswer;
	if (v == trip::WrongOutputFormat || v == trip::WrongFormat)
		return Outcome::FormatError;
	return Outcome::Unreadable;
}

// A CMS checker: the outcome on standard output, exit 0; a failure is a
// non-zero exit with no outcome.
Outcome
cmsOutcome(const RunResult &r)
{
	if (r.exitStatus != 0)
		return r.out.empty() ? Outcome::Failure : Outcome::Unreadable;
	if (r.out == "1.0\n")
		return Outcome::Accepted;
	if (r.out == "0.0\n")
		return Outcome::WrongAnswer;
	return Outcome::Unreadable;
}

// testlib's exit statuses.
Outcome
testlibOutcome(const RunResult &r)
{
	switch (r.exitStatus) {
	case 0:
		return Outcome::Accepted;
	case 1:
		return Outcome::WrongAnswer;
	case 2:
		return Outcome::FormatError;
	case 3:
		return Outcome::Failure;
	default:
		return Outcome::Unreadable;
	}
}

// The package, both formats made from it, and the checkers compiled from
// check.cpp where a compiler and testlib.h are at hand: once for the suite.
class PackageFormats : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		root_ = new TempDir;
		package_ = root_->file("trip");
		cms_ = root_->file("trip-cms");
		polygon_ = root_->file("trip-polygon");
		cmsTestlib_ = found({ envOr("CMS_TESTLIB_H"), StandIn });
		testlib_ = found({ envOr("TESTLIB_H"), StandIn });
		wine_ = onPath("wine");
	}

	// The builds of check.cpp, each made by the first test that needs it:
	// for CMS as its loader builds it, for Polygon on Linux and on Windows.
	static void buildCms()
	{
		std::string gxx = onPath("g++");
		if (!gxx.empty() && !cmsTestlib_.empty() && checkCms_.empty())
			checkCms_ = compile(gxx, cmsTestlib_, "cms", { "-x", "c++", "-O2", "-static", "-DCMS" }, "check", cmsBuild_);
	}
	static void buildLinux()
	{
		std::string gxx = onPath("g++");
		if (!gxx.empty() && !testlib_.empty() && checkLinux_.empty())
			checkLinux_ = compile(gxx, testlib_, "linux", { "-x", "c++", "-O2" }, "check", linuxBuild_);
	}
	static void buildWindows()
	{
		std::string mingw = onPath("x86_64-w64-mingw32-g++");
		if (!mingw.empty() && !testlib_.empty() && checkWindows_.empty())
			checkWindows_ = compile(mingw, testlib_, "windows", { "-x", "c++", "-O2", "-static" }, "check.exe", windowsBuild_);
	}

	static void TearDownTestSuite()
	{
		// The prefix's wine server ends a few seconds after its last
		// program, which may be another test's: it is waited for, never
		// killed.
		std::string server = onPath("wineserver");
		if (usedWine_ && !server.empty())
			runProgram({ server, "-w" }, wineOptions());
		delete root_;
		root_ = nullptr;
	}

	// check.cpp alone in a folder with testlib.h beside it, as CMS's
	// loader builds it.
	static std::string compile(const std::string &compiler, const std::string &testlib, const std::string &name,
	    std::vector<std::string> flags, const std::string &out, RunResult &result)
	{
		std::string dir = root_->file(name);
		mkdir(dir.c_str(), 0755);
		writeFile(dir + "/testlib.h", readFile(testlib));
		writeFile(dir + "/check.cpp", readFile(polygon_ + "/files/check.cpp"));
		std::vector<std::string> args = { compiler };
		args.insert(args.end(), flags.begin(), flags.end());
		args.insert(args.end(), { "-o", dir + "/" + out, dir + "/check.cpp" });
		result = runProgram(args);
		return result.exitStatus == 0 ? dir + "/" + out : std::string();
	}

	static RunOptions wineOptions()
	{
		usedWine_ = true;
		RunOptions o;
		o.env = { { "WINEPREFIX", WINE_PREFIX_DIR }, { "WINEDEBUG", "-all" } };
		o.hangGuardSeconds = 120;
		return o;
	}

	// The package and both formats, made by the first test that needs
	// them, so that a test that cannot run says so at once.
	static void expectBuilt()
	{
		if (steps_.empty()) {
			RunOptions o;
			steps_.push_back(runProgram({ SOURCE_DIR "/scripts/package", package_, Bin }, o));
			steps_.push_back(runProgram({ SOURCE_DIR "/scripts/package-format", "cms", package_, cms_, Bin }));
			steps_.push_back(runProgram({ SOURCE_DIR "/scripts/package-format", "polygon", package_, polygon_ }));
		}
		for (const RunResult &r : steps_)
			ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
	}

	// The package's tests in the order tests.list gives them (the first
	// word of each line that is not a comment), which the formats keep.
	static std::vector<std::pair<std::string, std::string>> packageTests()
	{
		std::vector<std::pair<std::string, std::string>> tests;
		std::string list = readFile(SOURCE_DIR "/trippackage/tests.list");
		for (size_t at = 0; at < list.size();) {
			size_t end = list.find('\n', at);
			std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
			at = end == std::string::npos ? list.size() : end + 1;
			size_t w = line.find_first_not_of(" \t");
			if (w == std::string::npos || line[w] == '#')
				continue;
			std::string id = line.substr(w, line.find_first_of(" \t", w) - w);
			tests.emplace_back(package_ + "/data/" + id + ".in", package_ + "/data/" + id + ".ans");
		}
		return tests;
	}

	// Each package test with the jury's output and with wrong ones made from
	// it: one less cost, a leg line without a day, a city no test has.
	static std::vector<Case> packageCases()
	{
		std::vector<Case> cases;
		int n = 0;
		for (const auto &[in, ans] : packageTests()) {
			n++;
			std::string problem = readFile(in), answer = readFile(ans);
			size_t eol = answer.find('\n');
			std::string first = answer.substr(0, eol), rest = eol == std::string::npos ? "" : answer.substr(eol);
			std::string afterLeg = rest.size() > 1 ? rest.substr(rest.find('\n', 1)) : "\n";
			std::string name = "test " + std::to_string(n);
			cases.push_back({ name + ", the jury's output", problem, answer, answer });
			cases.push_back({ name + ", one less cost", problem, answer, std::to_string(std::stol(first) - 1) + rest });
			cases.push_back({ name + ", a leg line without a day", problem, answer, first + "\nNowhere" + afterLeg });
			cases.push_back({ name + ", an unknown city", problem, answer, first + "\nNowhere 1" + afterLeg });
		}
		return cases;
	}

	// The judge's own fixtures, in its own text, which the conversion passes
	// unchanged but for lone line ends.
	static std::vector<Case> tripCases()
	{
		std::vector<Case> cases;
		for (const trip::TripCase &c : trip::tripCases())
			cases.push_back({ std::string("case ") + c.name, c.problem, c.answer, c.output });
		return cases;
	}

	// The fuzz corpus of the whole judge, split as its target splits it.
	static std::vector<Case> corpusCases()
	{
		std::vector<Case> cases;
		std::string dir = SOURCE_DIR "/fuzz/corpus/tripjudge_fuzz";
		for (const std::string &n : filesIn(dir)) {
			std::string data = readFile(dir + "/" + n);
			if (data.size() < 4)
				continue;
			const uint8_t *b = (const uint8_t *)data.data();
			size_t rest = data.size() - 4;
			size_t problem = ((size_t)b[0] << 8 | b[1]) % (rest + 1);
			size_t answer = ((size_t)b[2] << 8 | b[3]) % (rest - problem + 1);
			cases.push_back({ "corpus " + n, data.substr(4, problem), data.substr(4 + problem, answer),
			    data.substr(4 + problem + answer) });
		}
		return cases;
	}

	static std::vector<Case> allCases()
	{
		std::vector<Case> all = packageCases();
		for (auto more : { tripCases(), corpusCases() })
			all.insert(all.end(), more.begin(), more.end());
		return all;
	}

	// Runs a checker on a case's files: the arguments in the order its
	// protocol names them.
	static RunResult runOn(const Case &c, const std::vector<std::string> &checker, bool cmsOrder, const RunOptions &o = {})
	{
		TempDir d;
		std::string in = d.write("input", c.Problem), ans = d.write("answer", c.Answer), out = d.write("output", c.Output);
		std::vector<std::string> args = checker;
		if (cmsOrder)
			args.insert(args.end(), { in, ans, out });
		else
			args.insert(args.end(), { in, out, ans });
		return runProgram(args, o);
	}

	static TempDir *root_;
	static std::string package_, cms_, polygon_, cmsTestlib_, testlib_, wine_;
	static std::string checkCms_, checkLinux_, checkWindows_;
	static RunResult cmsBuild_, linuxBuild_, windowsBuild_;
	static std::vector<RunResult> steps_;
	static bool usedWine_;
};

TempDir *PackageFormats::root_;
std::string PackageFormats::package_, PackageFormats::cms_, PackageFormats::polygon_;
std::string PackageFormats::cmsTestlib_, PackageFormats::testlib_, PackageFormats::wine_;
std::string PackageFormats::checkCms_, PackageFormats::checkLinux_, PackageFormats::checkWindows_;
RunResult PackageFormats::cmsBuild_, PackageFormats::linuxBuild_, PackageFormats::windowsBuild_;
std::vector<RunResult> PackageFormats::steps_;
bool PackageFormats::usedWine_;

// Both layouts hold the package's tests, in tests.list's order, byte for
// byte, and name them as the loaders look for them.
TEST_F(PackageFormats, TestsAndLayout)
{
	expectBuilt();
	auto tests = packageTests();
	ASSERT_FALSE(tests.empty());
	for (size_t i = 0; i < tests.size(); i++) {
		std::string nn = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
		EXPECT_EQ(readFile(cms_ + "/input/input" + std::to_string(i) + ".txt"), readFile(tests[i].first)) << i;
		EXPECT_EQ(readFile(cms_ + "/output/output" + std::to_string(i) + ".txt"), readFile(tests[i].second)) << i;
		EXPECT_EQ(readFile(polygon_ + "/tests/" + nn), readFile(tests[i].first)) << nn;
		EXPECT_EQ(readFile(polygon_ + "/tests/" + nn + ".a"), readFile(tests[i].second)) << nn;
	}
	EXPECT_FALSE(fileExists(cms_ + "/input/input" + std::to_string(tests.size()) + ".txt"));
	std::string yaml = readFile(cms_ + "/task.yaml");
	EXPECT_NE(yaml.find("\nn_input: " + std::to_string(tests.size()) + "\n"), std::string::npos) << yaml;
	EXPECT_NE(yaml.find("\ninfile: \"\"\noutfile: \"\"\n"), std::string::npos) << yaml;
	// The samples are public, by their 0-based positions, and score 0
	// points as a group of their own; every other test together 100.
	std::string publicOnes;
	size_t samples = 0;
	for (size_t i = 0; i < tests.size(); i++)
		if (tests[i].first.find("/data/sample/") != std::string::npos) {
			publicOnes += (publicOnes.empty() ? "" : ",") + std::to_string(i);
			samples++;
		}
	ASSERT_GT(samples, 0u);
	EXPECT_NE(yaml.find("\npublic_testcases: \"" + publicOnes + "\"\n"), std::string::npos) << yaml;
	EXPECT_NE(yaml.find("\nscore_type: GroupMin\nscore_type_parameters: [[0, " + std::to_string(samples) + "], [100, " +
		      std::to_string(tests.size() - samples) + "]]\n"),
	    std::string::npos)
	    << yaml;
	EXPECT_NE(yaml.find("\ntoken_mode: infinite\n"), std::string::npos) << yaml;
	EXPECT_NE(yaml.find("\nfeedback_level: full\n"), std::string::npos) << yaml;
	EXPECT_EQ(access((cms_ + "/check/checker").c_str(), X_OK), 0);
	std::string xml = readFile(polygon_ + "/problem.xml");
	EXPECT_NE(xml.find("<test-count>" + std::to_string(tests.size()) + "</test-count>"), std::string::npos) << xml;
	EXPECT_NE(xml.find("<solution tag=\"main\">"), std::string::npos) << xml;
	// Polygon marks the samples: exactly the package's sample tests.
	size_t at = xml.find("<tests>");
	for (size_t i = 0; i < tests.size(); i++) {
		at = xml.find("<test ", at + 1);
		ASSERT_NE(at, std::string::npos) << i;
		std::string line = xml.substr(at, xml.find('>', at) - at);
		bool sample = tests[i].first.find("/data/sample/") != std::string::npos;
		EXPECT_EQ(line.find(" sample=\"true\"") != std::string::npos, sample) << line;
	}
	EXPECT_NE(xml.find("<solution tag=\"wrong-answer\">"), std::string::npos) << xml;
	// check.cpp is one source: testlib.h is its only include of a file.
	std::string check = readFile(polygon_ + "/files/check.cpp");
	size_t includes = 0;
	for (size_t at = check.find("#include \""); at != std::string::npos; at = check.find("#include \"", at + 1))
		includes++;
	EXPECT_EQ(includes, 1u);
	EXPECT_NE(check.find("#include \"testlib.h\""), std::string::npos);
	EXPECT_FALSE(fileExists(polygon_ + "/files/testlib.h"));
}

// The CMS task's checker, run as CMS runs it, decides as tripjudge does.
TEST_F(PackageFormats, CmsCheckerAgreesWithTripjudge)
{
	expectBuilt();
	for (const Case &c : allCases()) {
		RunResult r = runOn(c, { cms_ + "/check/checker" }, true);
		Outcome want = asCms(tripjudgeOn(c));
		EXPECT_EQ(named(cmsOutcome(r)), named(want)) << c.Name << ": " << shown(r.out) << shown(r.err);
	}
}

// The CMS task's checker gives the jury's reason as CMS's text for the
// administrators (the second line on standard error), the contestant's line
// unchanged, and writes nothing: not in TMPDIR, not where it runs.
TEST_F(PackageFormats, CmsCheckerGivesTheReasonAndWritesNothing)
{
	expectBuilt();
	auto cases = packageCases();
	ASSERT_GE(cases.size(), 4u);
	for (size_t i = 0; i < 4; i++) {
		const Case &c = cases[i];
		TempDir files, tmp, box;
		RunOptions o;
		o.cwd = box.path();
		o.env = { { "TMPDIR", tmp.path() } };
		RunResult r = runProgram({ cms_ + "/check/checker", files.write("input", c.Problem), files.write("answer", c.Answer),
		    files.write("output", c.Output) }, o);
		Outcome want = asCms(tripjudgeOn(c));
		EXPECT_EQ(named(cmsOutcome(r)), named(want)) << c.Name << ": " << shown(r.err);
		std::string first = r.err.substr(0, r.err.find('\n'));
		std::string rest = r.err.substr(first.size() + 1);
		if (want == Outcome::Accepted) {
			EXPECT_EQ(first, "translate:success") << c.Name;
		} else {
			EXPECT_EQ(rest.rfind("ADMIN_MESSAGE: ", 0), 0u) << c.Name << ": " << shown(r.err);
			EXPECT_GT(rest.size(), std::string("ADMIN_MESSAGE: \n").size()) << c.Name;
		}
		EXPECT_TRUE(filesIn(tmp.path()).empty()) << c.Name;
		EXPECT_TRUE(filesIn(box.path()).empty()) << c.Name;
	}
}

// With /tmp, TMPDIR and the working directory all mounted noexec (a mount
// namespace of its own, as root), the checker still runs: it starts its
// judge from memory.
TEST_F(PackageFormats, CmsCheckerRunsWhereNothingMayRun)
{
	expectBuilt();
	std::string unshare = onPath("unshare");
	if (geteuid() != 0 || unshare.empty())
		GTEST_SKIP() << "needs root and unshare(1) to mount noexec places";
	// Beside the test, or in /var/tmp where the build stands under /tmp:
	// never under /tmp, which the run covers.
	char *cwd = getcwd(nullptr, 0);
	std::string place = cwd;
	free(cwd);
	if (place == "/tmp" || place.rfind("/tmp/", 0) == 0)
		place = "/var/tmp";
	struct statvfs fs;
	if (statvfs(place.c_str(), &fs) != 0 || (fs.f_flag & ST_NOEXEC) != 0)
		GTEST_SKIP() << place << " does not let programs run, so the checker could not start from it";
	std::string dir = place + "/noexec-XXXXXX";
	ASSERT_NE(mkdtemp(dir.data()), nullptr);
	const Case c = packageCases()[1];
	writeFile(dir + "/input", c.Problem);
	writeFile(dir + "/answer", c.Answer);
	writeFile(dir + "/output", c.Output);
	writeFile(dir + "/checker", readFile(cms_ + "/check/checker"));
	chmod((dir + "/checker").c_str(), 0755);
	mkdir((dir + "/box").c_str(), 0755);
	std::string script = "mount --make-rprivate / && mount -t tmpfs -o noexec none /tmp && "
			     "mount -t tmpfs -o noexec none \"$1/box\" && cd \"$1/box\" && "
			     "TMPDIR=/tmp exec \"$1/checker\" \"$1/input\" \"$1/answer\" \"$1/output\"";
	RunResult r = runProgram({ unshare, "-m", "/bin/sh", "-c", script, "sh", dir });
	EXPECT_EQ(named(cmsOutcome(r)), named(asCms(tripjudgeOn(c)))) << shown(r.out) << shown(r.err);
	for (const char *f : { "input", "answer", "output", "checker" })
		unlink((dir + "/" + f).c_str());
	rmdir((dir + "/box").c_str());
	rmdir(dir.c_str());
}

// Where the kernel refuses to run a memory file (vm.memfd_noexec 2, set in
// a PID namespace of its own, as root): the task's checker, which holds the
// judge and starts itself as it, needs none; a checker that carries a copy
// of tripjudge's file (bridge, judge, trailer "TRIPCMS2", as earlier
// exports made it) writes the judge into a private folder of TMPDIR and
// removes it before it runs. The verdict is the same, and TMPDIR is empty
// after.
TEST_F(PackageFormats, CmsCheckerFallsBackToAFolder)
{
	std::string unshare = onPath("unshare");
	if (geteuid() != 0 || unshare.empty())
		GTEST_SKIP() << "needs root and unshare(1) for a PID namespace with vm.memfd_noexec 2";
	expectBuilt();
	TempDir carrying;
	std::string judge = readFile(Judge);
	std::string trailer(24, '\0');
	for (size_t i = 0, n = judge.size(); i < 8; i++, n >>= 8)
		trailer[i] = (char)(n & 0xff);
	trailer.replace(16, 8, "TRIPCMS2");
	std::string carried = carrying.write("checker", readFile(Bin + "/judgebridge") + judge + trailer);
	chmod(carried.c_str(), 0755);
	for (const std::string &checker : { cms_ + "/check/checker", carried }) {
		for (size_t i = 0; i < 2; i++) {
			const Case c = packageCases()[i];
			TempDir files, tmp;
			std::string script = "echo 2 > /proc/sys/vm/memfd_noexec || exit 99; "
					     "TMPDIR=\"$1\" exec \"$2\" \"$3\" \"$4\" \"$5\"";
			RunResult r = runProgram({ unshare, "-pf", "--mount-proc", "/bin/sh", "-c", script, "sh", tmp.path(), checker,
			    files.write("input", c.Problem), files.write("answer", c.Answer), files.write("output", c.Output) });
			if (r.exitStatus == 99)
				GTEST_SKIP() << "vm.memfd_noexec cannot be set here: " << r.err;
			EXPECT_EQ(named(cmsOutcome(r)), named(asCms(tripjudgeOn(c)))) << checker << ", " << c.Name << ": " << shown(r.err);
			EXPECT_TRUE(filesIn(tmp.path()).empty()) << checker << ", " << c.Name;
		}
	}
}

// check.cpp as CMS's polygon loader builds it, and as Polygon builds it on
// Linux, decides as tripjudge does on every case.
TEST_F(PackageFormats, CheckCppAgreesWithTripjudge)
{
	expectBuilt();
	if (cmsTestlib_.empty() && testlib_.empty())
		GTEST_SKIP() << "no testlib.h found (CMS_TESTLIB_H, TESTLIB_H, " << StandIn << ")";
	if (onPath("g++").empty())
		GTEST_SKIP() << "no g++ along PATH to compile check.cpp with";
	buildCms();
	buildLinux();
	ASSERT_FALSE(cmsTestlib_.empty() || checkCms_.empty()) << cmsTestlib_ << ": " << cmsBuild_.err;
	ASSERT_FALSE(testlib_.empty() || checkLinux_.empty()) << testlib_ << ": " << linuxBuild_.err;
	for (const Case &c : allCases()) {
		Outcome want = tripjudgeOn(c);
		RunResult cms = runOn(c, { checkCms_ }, true);
		EXPECT_EQ(named(cmsOutcome(cms)), named(asCms(want))) << c.Name << " (-DCMS): " << shown(cms.out) << shown(cms.err);
		// The contestant's line is the CMS task's own checker's: a
		// format failure in the judge's words in both exports.
		RunResult task = runOn(c, { cms_ + "/check/checker" }, true);
		if (want != Outcome::Failure) {
			EXPECT_EQ(cms.err.substr(0, cms.err.find('\n')), task.err.substr(0, task.err.find('\n'))) << c.Name;
		}
		RunResult linux = runOn(c, { checkLinux_ }, false);
		EXPECT_EQ(named(testlibOutcome(linux)), named(want)) << c.Name << ": " << shown(linux.err);
	}
}

// CMS's polygon loader runs dos2unix on the tests: a test in code page 866
// with CR LF reaches the checker with LF, and is judged as in UTF-8.
TEST_F(PackageFormats, CheckCppTakesCodePageTestsWithLf)
{
	expectBuilt();
	buildCms();
	if (cmsTestlib_.empty() || onPath("g++").empty())
		GTEST_SKIP() << "no CMS testlib.h (CMS_TESTLIB_H, " << StandIn << ") or no g++ to build check.cpp with";
	ASSERT_FALSE(checkCms_.empty()) << cmsBuild_.err;
	auto lfOnly = [](std::string s) {
		s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
		return s;
	};
	for (const Case &c : packageCases()) {
		Case cp{ c.Name + " in code page 866 with LF", lfOnly(judgeTextOf(c.Problem, TextForm::Utf8)),
			lfOnly(judgeTextOf(c.Answer, TextForm::Utf8)), lfOnly(judgeTextOf(c.Output, TextForm::Utf8)) };
		RunResult r = runOn(cp, { checkCms_ }, true);
		EXPECT_EQ(named(cmsOutcome(r)), named(asCms(tripjudgeOn(c)))) << cp.Name << ": " << shown(r.out) << shown(r.err);
	}
}

// check.cpp built for Windows, run under wine, decides as the Linux build
// and tripjudge do.
TEST_F(PackageFormats, WindowsBuildAgrees)
{
	if (testlib_.empty())
		GTEST_SKIP() << "no testlib.h found (TESTLIB_H, " << StandIn << ")";
	if (onPath("x86_64-w64-mingw32-g++").empty())
		GTEST_SKIP() << "no x86_64-w64-mingw32-g++ (Debian: g++-mingw-w64-x86-64)";
	if (wine_.empty())
		GTEST_SKIP() << "no wine to run check.exe with";
	expectBuilt();
	buildWindows();
	ASSERT_FALSE(checkWindows_.empty()) << windowsBuild_.err;
	if (wine_.empty())
		GTEST_SKIP() << "check.exe built, but no wine to run it";
	for (const Case &c : allCases()) {
		RunResult r = runOn(c, { wine_, checkWindows_ }, false, wineOptions());
		EXPECT_EQ(named(testlibOutcome(r)), named(tripjudgeOn(c))) << c.Name << ": " << shown(r.err);
	}
}

// val.cpp, built alone as Polygon builds a validator, takes every test of
// the package and refuses a broken one, on Linux and on Windows.
TEST_F(PackageFormats, ValidatorTakesEveryTest)
{
	expectBuilt();
	std::string gxx = onPath("g++");
	if (gxx.empty())
		GTEST_SKIP() << "no g++ along PATH to compile val.cpp with";
	std::string val = root_->file("val");
	RunResult built = runProgram({ gxx, "-x", "c++", "-O2", "-o", val, polygon_ + "/files/val.cpp" });
	ASSERT_EQ(built.exitStatus, 0) << built.err;
	std::vector<std::vector<std::string>> builds = { { val } };
	std::string mingw = onPath("x86_64-w64-mingw32-g++");
	if (!mingw.empty() && !wine_.empty()) {
		RunResult w = runProgram({ mingw, "-x", "c++", "-O2", "-static", "-o", val + ".exe", polygon_ + "/files/val.cpp" });
		ASSERT_EQ(w.exitStatus, 0) << w.err;
		builds.push_back({ wine_, val + ".exe" });
	}
	TempDir d;
	std::string broken = d.write("broken", "1\nA 10 x\n0 1 5\n1 0 5\n");
	for (const auto &program : builds) {
		RunOptions o = program.size() > 1 ? wineOptions() : RunOptions{};
		for (const auto &[in, ans] : packageTests()) {
			o.stdinFile = in;
			RunResult r = runProgram(program, o);
			EXPECT_EQ(r.exitStatus, 0) << program.back() << " " << in << ": " << r.err;
		}
		o.stdinFile = broken;
		RunResult r = runProgram(program, o);
		EXPECT_EQ(r.exitStatus, 1) << program.back();
		EXPECT_NE(r.err.find("line 2: "), std::string::npos) << shown(r.err);
	}
}

// The solutions, each one source: the main one, built alone (over the
// standard C library's host), gets OK from check.cpp on every test.
TEST_F(PackageFormats, MainSolutionPassesCheckCpp)
{
	expectBuilt();
	std::string gxx = onPath("g++");
	if (gxx.empty() || testlib_.empty())
		GTEST_SKIP() << "no g++ or no testlib.h (TESTLIB_H, " << StandIn << ")";
	buildLinux();
	ASSERT_FALSE(checkLinux_.empty()) << linuxBuild_.err;
	std::string xml = readFile(polygon_ + "/problem.xml");
	std::string tag = "<solution tag=\"main\">\n        <source path=\"";
	size_t at = xml.find(tag);
	ASSERT_NE(at, std::string::npos) << xml;
	at += tag.size();
	std::string source = polygon_ + "/" + xml.substr(at, xml.find('"', at) - at);
	std::string solution = root_->file("solution");
	RunResult built = runProgram({ gxx, "-x", "c++", "-std=c++20", "-O2", "-o", solution, source });
	ASSERT_EQ(built.exitStatus, 0) << built.err;
	for (const auto &[in, ans] : packageTests()) {
		RunOptions o;
		o.stdinFile = in;
		RunResult r = runProgram({ solution }, o);
		ASSERT_EQ(r.exitStatus, 0) << in << ": " << r.err;
		TempDir d;
		RunResult v = runProgram({ checkLinux_, in, d.write("out", r.out), ans });
		EXPECT_EQ(v.exitStatus, 0) << in << ": " << v.err;
	}
}

// The reference solution, one file as a contestant submits it, well under
// CMS's 100,000 bytes a submission (max_submission_length) and the same in
// every export: built alone, it prints on every test of the package an
// itinerary that costs what tripsolve's does and that tripjudge accepts.
TEST_F(PackageFormats, ReferenceSolutionIsOptimalOnEveryTest)
{
	expectBuilt();
	std::string gxx = onPath("g++");
	if (gxx.empty())
		GTEST_SKIP() << "no g++ along PATH to compile the reference solution with";
	std::string source = readFile(package_ + "/submissions/accepted/reference.cc");
	EXPECT_LT(source.size(), 10000u);
	EXPECT_TRUE(readFile(cms_ + "/sol/accepted/reference.cc") == source);
	EXPECT_TRUE(readFile(polygon_ + "/solutions/reference.cpp") == source);
	EXPECT_NE(readFile(polygon_ + "/problem.xml").find("<solution tag=\"accepted\">\n        <source path=\"solutions/reference.cpp\""),
	    std::string::npos);
	std::string binary = root_->file("reference");
	RunResult built = runProgram({ gxx, "-x", "c++", "-std=c++17", "-O2", "-o", binary, package_ + "/submissions/accepted/reference.cc" });
	ASSERT_EQ(built.exitStatus, 0) << built.err;
	for (const auto &[in, ans] : packageTests()) {
		RunOptions o;
		o.stdinFile = in;
		RunResult r = runProgram({ binary }, o);
		ASSERT_EQ(r.exitStatus, 0) << in << ": " << r.err;
		std::string answer = readFile(ans);
		EXPECT_EQ(r.out.substr(0, r.out.find('\n')), answer.substr(0, answer.find('\n'))) << in;
		EXPECT_EQ(named(tripjudgeOn({ in, readFile(in), answer, r.out })), "accepted") << in << ": " << r.out;
	}
	// And on generated tests of every size beyond the package's.
	TempDir d;
	for (int seed = 1; seed <= 60; seed++) {
		std::string cities = std::to_string(seed % 10 + 1);
		RunResult gen = runProgram({ Bin + "/tripgen", "--text", "utf8", "--seed", std::to_string(1000 + seed), "--cities", cities,
		    "--few-days", std::to_string(seed * 7 % 100), "--density", std::to_string(seed * 13 % 101) });
		ASSERT_EQ(gen.exitStatus, 0) << gen.err;
		std::string in = d.write("t.in", gen.out);
		RunResult jury = runProgram({ Bin + "/tripsolve", "--itinerary", "--text", "utf8", in });
		if (jury.exitStatus != 0)
			continue;	// no trip: not a test
		RunOptions o;
		o.stdinFile = in;
		RunResult r = runProgram({ binary }, o);
		ASSERT_EQ(r.exitStatus, 0) << seed << ": " << r.err;
		EXPECT_EQ(r.out.substr(0, r.out.find('\n')), jury.out.substr(0, jury.out.find('\n'))) << "seed " << seed;
		EXPECT_EQ(named(tripjudgeOn({ "seed", gen.out, jury.out, r.out })), "accepted") << "seed " << seed << ": " << r.out;
	}
}

// scripts/judge-exports judges every submission's output on every test
// through each export's checker: they agree (check.cpp built against the
// stand-in testlib.h); a check.cpp built so that a presentation error
// becomes a wrong answer disagrees with the others on every format failure,
// and each such judging is printed.
TEST_F(PackageFormats, JudgeExportsFindsNoDisagreement)
{
	RunOptions o;
	RunResult r = runProgram({ SOURCE_DIR "/scripts/judge-exports", "--testlib", StandIn, "--cms-testlib", StandIn, Bin }, o);
	EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
	EXPECT_NE(r.out.find("through package, cms, polygon, polygon under cms\n"), std::string::npos) << r.out;
	EXPECT_NE(r.out.find(" format, "), std::string::npos) << r.out;
	EXPECT_NE(r.out.find(" wrong answer by the package), each through 4 checkers: 0 disagreements, 0 with a failure\n"),
	    std::string::npos)
	    << r.out;

	TempDir d;
	std::string skewed = d.write("testlib.h", "#include \"" + StandIn + "\"\n#define _pe _wa\n");
	RunResult s = runProgram({ SOURCE_DIR "/scripts/judge-exports", "--testlib", skewed, Bin }, o);
	EXPECT_EQ(s.exitStatus, 1) << s.out << s.err;
	EXPECT_NE(s.out.find(": package format; cms format; polygon wrong answer\n"), std::string::npos) << s.out;
	EXPECT_EQ(s.out.find(" 0 disagreements"), std::string::npos) << s.out;

	// A testlib.h named but not there stops it at once.
	RunOptions none = o;
	none.env["TESTLIB_H"] = std::nullopt;
	RunResult n = runProgram({ SOURCE_DIR "/scripts/judge-exports", "--testlib", d.file("missing.h"), Bin }, none);
	EXPECT_EQ(n.exitStatus, 2) << n.out << n.err;
	EXPECT_NE(n.err.find("no testlib.h at " + d.file("missing.h")), std::string::npos) << n.err;
}

// The time limit is problem.yaml's where it gives one, else .timelimit's,
// else 2 s, which is said; the memory limit problem.yaml's, else 256 MiB.
// CMS takes seconds and MiB, Polygon milliseconds and bytes.
TEST_F(PackageFormats, LimitsFromThePackage)
{
	expectBuilt();
	struct Row {
		const char *limits;
		const char *timelimit;	// nullptr: no .timelimit
		const char *cmsTime, *cmsMemory, *polygonTime, *polygonMemory;
	};
	const Row rows[] = {
		{ "", nullptr, "time_limit: 2.0", "memory_limit: 256", "<time-limit>2000<", "<memory-limit>268435456<" },
		{ "limits:\n  memory: 512\n", "3\n", "time_limit: 3.0", "memory_limit: 512", "<time-limit>3000<",
		    "<memory-limit>536870912<" },
		{ "limits:\n  time_limit: 3.5\n", "1\n", "time_limit: 3.5", "memory_limit: 256", "<time-limit>3500<",
		    "<memory-limit>268435456<" },
	};
	for (const Row &row : rows) {
		TempDir d;
		std::string package = d.file("trip");
		ASSERT_EQ(runProgram({ onPath("cp"), "-r", package_, package }).exitStatus, 0);
		writeFile(package + "/problem.yaml", std::string("name: Trip\n") + row.limits);
		unlink((package + "/.timelimit").c_str());
		if (row.timelimit != nullptr)
			writeFile(package + "/.timelimit", row.timelimit);
		RunResult cms = runProgram({ SOURCE_DIR "/scripts/package-format", "cms", package, d.file("cms"), Bin });
		RunResult polygon = runProgram({ SOURCE_DIR "/scripts/package-format", "polygon", package, d.file("polygon") });
		ASSERT_EQ(cms.exitStatus, 0) << cms.err;
		ASSERT_EQ(polygon.exitStatus, 0) << polygon.err;
		std::string yaml = readFile(d.file("cms/task.yaml")), xml = readFile(d.file("polygon/problem.xml"));
		EXPECT_NE(yaml.find(std::string("\n") + row.cmsTime + "\n"), std::string::npos) << row.limits << yaml;
		EXPECT_NE(yaml.find(std::string("\n") + row.cmsMemory + "\n"), std::string::npos) << row.limits << yaml;
		EXPECT_NE(xml.find(row.polygonTime), std::string::npos) << row.limits << xml;
		EXPECT_NE(xml.find(row.polygonMemory), std::string::npos) << row.limits << xml;
		EXPECT_EQ(cms.err.find("the time limit is 2 s") != std::string::npos, row.timelimit == nullptr) << cms.err;
	}
}

// Each generated test's command in problem.xml, run with files/tripgen.cpp
// built alone (on Linux, and for Windows under wine), writes that test byte
// for byte; the others are the package's files.
TEST_F(PackageFormats, GeneratorMakesEveryTest)
{
	expectBuilt();
	std::string gxx = onPath("g++");
	if (gxx.empty())
		GTEST_SKIP() << "no g++ along PATH to compile tripgen.cpp with";
	std::string gen = root_->file("tripgen");
	RunResult built = runProgram({ gxx, "-x", "c++", "-std=c++20", "-O2", "-o", gen, polygon_ + "/files/tripgen.cpp" });
	ASSERT_EQ(built.exitStatus, 0) << built.err;
	std::vector<std::vector<std::string>> builds = { { gen } };
	std::string mingw = onPath("x86_64-w64-mingw32-g++");
	if (!mingw.empty() && !wine_.empty()) {
		RunResult w = runProgram({ mingw, "-x", "c++", "-std=c++20", "-O2", "-static", "-o", gen + ".exe",
		    polygon_ + "/files/tripgen.cpp" });
		ASSERT_EQ(w.exitStatus, 0) << w.err;
		builds.push_back({ wine_, gen + ".exe" });
	}
	std::string xml = readFile(polygon_ + "/problem.xml");
	int n = 0, generated = 0;
	for (size_t at = xml.find("<test "); at != std::string::npos; at = xml.find("<test ", at + 1)) {
		n++;
		std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
		std::string line = xml.substr(at, xml.find('>', at) - at);
		size_t cmd = line.find("cmd=\"");
		if (cmd == std::string::npos) {
			EXPECT_NE(line.find("method=\"manual\""), std::string::npos) << line;
			continue;
		}
		generated++;
		std::string command = line.substr(cmd + 5, line.find('"', cmd + 5) - cmd - 5);
		std::vector<std::string> words;
		for (size_t w = 0; w < command.size();) {
			size_t end = command.find(' ', w);
			words.push_back(command.substr(w, end == std::string::npos ? std::string::npos : end - w));
			w = end == std::string::npos ? command.size() : end + 1;
		}
		ASSERT_EQ(words.front(), "tripgen") << line;
		for (const auto &program : builds) {
			std::vector<std::string> args = program;
			args.insert(args.end(), words.begin() + 1, words.end());
			RunResult r = runProgram(args, program.size() > 1 ? wineOptions() : RunOptions{});
			EXPECT_EQ(r.exitStatus, 0) << command << ": " << r.err;
			EXPECT_TRUE(r.out == readFile(polygon_ + "/tests/" + nn)) << program.back() << " " << command << " is not test " << nn;
		}
	}
	EXPECT_EQ(n, (int)packageTests().size());
	EXPECT_GT(generated, 0);
}

// scripts/package --format makes the package and hands it on: the same
// task and package as scripts/package-format makes from it.
TEST_F(PackageFormats, PackageCommandWritesTheFormats)
{
	expectBuilt();
	TempDir d;
	RunOptions o;
	RunResult cms = runProgram({ SOURCE_DIR "/scripts/package", "--format", "cms", d.file("trip-cms"), Bin }, o);
	RunResult polygon = runProgram({ SOURCE_DIR "/scripts/package", "--format", "polygon", d.file("trip-polygon"), Bin }, o);
	ASSERT_EQ(cms.exitStatus, 0) << cms.err;
	ASSERT_EQ(polygon.exitStatus, 0) << polygon.err;
	for (const char *file : { "task.yaml", "input/input0.txt", "output/output0.txt", "check/checker" })
		EXPECT_TRUE(readFile(d.file(std::string("trip-cms/") + file)) == readFile(cms_ + "/" + file)) << file;
	for (const char *file : { "problem.xml", "tests/01", "tests/01.a", "files/check.cpp", "files/val.cpp" })
		EXPECT_TRUE(readFile(d.file(std::string("trip-polygon/") + file)) == readFile(polygon_ + "/" + file)) << file;
	RunResult bad = runProgram({ SOURCE_DIR "/scripts/package", "--format", "domjudge", d.file("x") }, o);
	EXPECT_EQ(bad.exitStatus, 64) << bad.err;
}

}
