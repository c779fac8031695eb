// The whole judge run in this process, with a read or close failure
// injected through the host seam's raw read: a failure of the problem file
// is that file's run-time error, one of the answer or the output file is a
// format verdict, and a failure that comes after the output was read to its
// end leaves the verdict as it was decided.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"
#include "program.h"
#include "run.h"
#include "support/harness.h"
#include "support/program_end.h"
#include "trip_cases.h"

namespace {

using namespace trip;

// Read: every read of the file fails. ReadAtEnd: the read after its last
// byte fails, once the whole file was delivered. Close: the layer's close of
// the file fails.
enum class Fault { None, Read, ReadAtEnd, Close };

struct Injection {
	std::string file;	// the file's name in the run's directory
	Fault fault;
};

Injection injected;
struct stat injectedFile;	// the file itself, known by device and inode

bool
isInjectedFile(int fd)
{
	struct stat st;
	return fstat(fd, &st) == 0 && st.st_dev == injectedFile.st_dev && st.st_ino == injectedFile.st_ino;
}

// A close failure is made by closing the file behind the layer's back once
// its data has ended, so that the layer's own close finds no such handle.
ssize_t
faultyRead(int fd, void *buf, size_t n)
{
	if (injected.fault == Fault::None || fd <= 2 || !isInjectedFile(fd))
		return ::read(fd, buf, n);
	if (injected.fault == Fault::Read) {
		errno = EIO;
		return -1;
	}
	ssize_t got = ::read(fd, buf, n);
	if (got == 0 && injected.fault == Fault::ReadAtEnd) {
		errno = EIO;
		return -1;
	}
	if (got == 0)
		close(fd);
	return got;
}

struct Judged {
	int status = -1;
	std::string console;
	std::string verdictFile;	// "absent" when there is none
};

char arg0[] = "tripjudge";
char arg1[] = "answer";
char arg2[] = "output";
char arg3[] = "problem";
char *args[] = { arg0, arg1, arg2, arg3, nullptr };

Judged
judgeWith(const Injection &injection)
{
	TempDir dir;
	dir.write("problem", Example);
	dir.write("answer", "0");
	dir.write("output", "0\r\n");
	char cwd[PATH_MAX];
	EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
	EXPECT_EQ(chdir(dir.path().c_str()), 0);

	fflush(stdout);
	int savedOut = dup(1);
	int console = open("console", O_WRONLY | O_CREAT | O_TRUNC, 0644);
	dup2(console, 1);
	close(console);
	// The judge leaves the handles of a stopped run to the process end;
	// here they are closed after the run.
	int base = dup(0);
	close(base);

	injected = injection;
	if (injection.fault != Fault::None) {
		EXPECT_EQ(stat(injection.file.c_str(), &injectedFile), 0);
	}
	hostSetReadCall(faultyRead);
	catchProgramEnds();
	takeCommandLine(4, args);
	Judged j;
	try {
		runTripJudge();
	} catch (const ProgramEnded &e) {
		j.status = e.status;
	}
	setProgramEndHook(nullptr);
	hostSetReadCall(nullptr);
	for (int fd = base; fd < base + 8; fd++)
		close(fd);
	dup2(savedOut, 1);
	close(savedOut);

	j.console = readFile("console");
	j.verdictFile = fileExists("res.out") ? readFile("res.out") : "absent";
	EXPECT_EQ(chdir(cwd), 0);
	return j;
}

struct HostCase {
	const char *name;
	Injection injection;
	int status;
	std::string console;
	std::string verdictFile;
};

void
PrintTo(const HostCase &c, std::ostream *os)
{
	*os << c.name;
}

class HostFailures : public testing::TestWithParam<HostCase> {};

TEST_P(HostFailures, EndTheRun)
{
	const HostCase &c = GetParam();
	Judged j = judgeWith(c.injection);
	EXPECT_EQ(j.status, c.status);
	EXPECT_EQ(j.console, c.console);
	EXPECT_EQ(shown(j.verdictFile), shown(c.verdictFile));
}

// The problem is the worked example; the jury's cost and the claim are both
// 0, so the run reads every file to its end and is accepted when nothing
// fails.
INSTANTIATE_TEST_SUITE_P(Table, HostFailures, testing::Values(
	HostCase{ "nothing_fails", { "", Fault::None }, 0, "", Ok },
	HostCase{ "problem_read_fails", { "problem", Fault::Read }, 162, "Runtime error 162 at 0A3C:0031.\r\n", "absent" },
	HostCase{ "problem_read_fails_at_end", { "problem", Fault::ReadAtEnd }, 162, "Runtime error 162 at 0A3C:01D2.\r\n", "absent" },
	HostCase{ "problem_close_fails", { "problem", Fault::Close }, 6, "Runtime error 006 at 0A3C:0318.\r\n", "absent" },
	HostCase{ "answer_read_fails", { "answer", Fault::Read }, 0, "", WrongOutputFormat },
	HostCase{ "answer_read_fails_at_end", { "answer", Fault::ReadAtEnd }, 0, "", WrongOutputFormat },
	HostCase{ "answer_close_fails", { "answer", Fault::Close }, 0, "", WrongOutputFormat },
	HostCase{ "output_read_fails", { "output", Fault::Read }, 0, "", WrongOutputFormat },
	// Everything was read and the zero shortcut would accept, but the read
	// that found the end failed.
	HostCase{ "output_read_fails_at_end", { "output", Fault::ReadAtEnd }, 0, "", WrongOutputFormat },
	// The output is closed after the verdict was decided on all of it.
	HostCase{ "output_close_fails", { "output", Fault::Close }, 0, "", Ok }),
	[](const auto &info) { return std::string(info.param.name); });

}
