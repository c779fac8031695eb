// judgebridge finding itself, and so the judges, with and without /proc.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "self.h"
#include "judgebridge_judging.h"

namespace {

using namespace bridgetest;

// Without /proc the bridge finds itself, and so the judges, from argv[0]
// as the shell found it.
TEST(JudgeBridgeSelf, WithoutProc)
{
	TempDir dir;
	mkdir(dir.file("bin").c_str(), 0755);
	dir.script("bin/judgebridge", "exit 0\n");
	mkdir(dir.file("links").c_str(), 0755);
	ASSERT_EQ(symlink("../bin/judgebridge", dir.file("links/judgebridge").c_str()), 0);
	char here[4096];
	ASSERT_NE(getcwd(here, sizeof here), nullptr);
	const std::string cwd = here;
	struct Row {
		const char *argv0;
		const char *path;	// PATH for the lookup of a bare name
		std::string directory;	// empty: not found
		std::string reason;
	};
	for (const Row &row : std::vector<Row>{
		     { "BIN/judgebridge", "/usr/bin", "BIN", "" },
		     { "judgebridge", "/nonexistent:BIN", "BIN", "" },
		     { "LINKS/judgebridge", "/usr/bin", "BIN", "" },
		     { "judgebridge", "LINKS", "BIN", "" },
		     { "judgebridge", "/nonexistent", "", "\"judgebridge\" is no program along PATH" },
		     { "", "BIN", "", "started without a name" },
	     }) {
		auto expand = [&](std::string s) {
			for (const auto &[word, name] : { std::pair<std::string, std::string>{ "BIN", "bin" }, { "LINKS", "links" } }) {
				size_t at = s.find(word);
				if (at != std::string::npos)
					s.replace(at, word.size(), dir.file(name));
			}
			return s;
		};
		std::string argv0 = expand(row.argv0);
		std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
		setenv("PATH", expand(row.path).c_str(), 1);
		std::string error;
		std::string found = ownDirectory("/nonexistent/exe", argv0.c_str(), error);
		setenv("PATH", oldPath.c_str(), 1);
		EXPECT_EQ(found, row.directory.empty() ? "" : expand(row.directory)) << row.argv0 << ": " << error;
		if (!row.reason.empty()) {
			EXPECT_NE(error.find("/nonexistent/exe: No such file or directory"), std::string::npos) << error;
			EXPECT_NE(error.find(row.reason), std::string::npos) << error;
		}
	}
	// A relative argv[0] is made absolute: the judge runs from elsewhere.
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	std::string error;
	EXPECT_EQ(ownDirectory("/nonexistent/exe", "bin/judgebridge", error), dir.file("bin"));
	ASSERT_EQ(chdir(cwd.c_str()), 0);
	// With /proc, the kernel's link.
	EXPECT_EQ(ownDirectory("/proc/self/exe", "whatever", error).empty(), false);
}

// A file's trailer (size, eight zero bytes, magic) tells whether it is a
// CMS task's checker, and whether it holds the judge (runs itself, under
// the name tripjudge, as the judge) or carries a copy of the judge's file.
TEST(JudgeBridgeSelf, TrailerTellsTheChecker)
{
	TempDir dir;
	auto trailer = [](uint64_t size, const char *magic) {
		std::string t(24, '\0');
		for (size_t i = 0; i < 8; i++, size >>= 8)
			t[i] = (char)(size & 0xff);
		t.replace(16, 8, magic);
		return t;
	};
	struct Row {
		const char *name;
		std::string bytes;
		const char *argv0;
		bool heldJudge;		// runs as tripjudge
		bool checker;		// carriesJudge true
		const char *judge;	// carriedJudge's start, or the error's
	};
	for (const Row &row : std::vector<Row>{
		     { "held, as tripjudge", "program" + trailer(0, "TRIPCMS3"), "tripjudge", true, true, "/proc/self/exe" },
		     { "held, as the checker", "program" + trailer(0, "TRIPCMS3"), "checker", false, true, "/proc/self/exe" },
		     { "held, a path as argv[0]", "program" + trailer(0, "TRIPCMS3"), "/x/tripjudge", false, true, "/proc/self/exe" },
		     { "held with a size", "program" + trailer(5, "TRIPCMS3"), "tripjudge", false, false,
			 "the trailer of its own file gives a judge it should hold" },
		     { "carried, as tripjudge", "judge" + trailer(5, "TRIPCMS2"), "tripjudge", false, true, "/proc/self/fd/" },
		     { "carried beyond the file", "judge" + trailer(99, "TRIPCMS2"), "checker", false, false,
			 "the trailer of its own file gives a judge beyond the file" },
		     { "no trailer", "program without one, longer than a trailer", "tripjudge", false, false, "" },
		     { "shorter than a trailer", "TRIPCMS3", "tripjudge", false, false, "" },
	     }) {
		std::string file = dir.write("self", row.bytes);
		char argv0[64];
		snprintf(argv0, sizeof argv0, "%s", row.argv0);
		char one[] = "input";
		char *argv[] = { argv0, one, nullptr };
		EXPECT_EQ(runsAsHeldJudge(file.c_str(), 2, argv), row.heldJudge) << row.name;
		std::vector<char *> args;
		std::string error;
		EXPECT_EQ(carriesJudge(file.c_str(), 2, argv, args, error), row.checker) << row.name << ": " << error;
		if (row.checker) {
			EXPECT_EQ(carriedJudge().rfind(row.judge, 0), 0u) << row.name << ": " << carriedJudge();
			ASSERT_EQ(args.size(), 8u) << row.name;
			EXPECT_STREQ(args[4], "cms") << row.name;
			EXPECT_STREQ(args[6], "input") << row.name;
			EXPECT_EQ(args[7], nullptr) << row.name;
		} else {
			EXPECT_EQ(error, row.judge) << row.name;
		}
	}
}

}
