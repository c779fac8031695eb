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

}
