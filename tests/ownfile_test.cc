// The own-file create that both judges' verdict files go through, on its
// own: every thing a contestant's program can plant under the name gives
// its reason and leaves the planted thing and what it points at as they
// were; a free name or a plain earlier file gives a descriptor of an empty
// regular file of the caller's own, close-on-exec, that writes do not skip.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "ownfile.h"
#include "planted_verdict.h"
#include "support/harness.h"

namespace {

// The reason for each planted kind; 0 where the create must succeed.
const std::map<planted::Kind, int> PlantedReasons = {
	{ planted::Kind::Absent, 0 },
	{ planted::Kind::EarlierVerdict, 0 },
	{ planted::Kind::EmptyEarlierFile, 0 },
	{ planted::Kind::SymlinkToJuryFile, OwnFileSymbolicLink },
	{ planted::Kind::DanglingSymlink, OwnFileSymbolicLink },
	{ planted::Kind::FifoWithoutReader, OwnFileNotRegular },
	{ planted::Kind::FifoWithReader, OwnFileNotRegular },
	{ planted::Kind::SecondHardLink, OwnFileOtherLinks },
	{ planted::Kind::Directory, EISDIR },
	{ planted::Kind::SymlinkToDirectory, OwnFileSymbolicLink },
};

// What is wrong with a descriptor the create gave: empty when it is an
// empty regular file with one link, close-on-exec and blocking.
std::string
ownFileFaults(int fd)
{
	std::string faults;
	struct stat st;
	if (fstat(fd, &st) != 0)
		return "no file behind the descriptor";
	if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
		faults += "not a regular file with one link; ";
	if (st.st_size != 0)
		faults += "not cut to length 0; ";
	if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
		faults += "not close-on-exec; ";
	if ((fcntl(fd, F_GETFL) & O_NONBLOCK) != 0)
		faults += "still non-blocking; ";
	return faults;
}

class OwnFilePlanted : public testing::TestWithParam<planted::Case> {};

TEST_P(OwnFilePlanted, GivesItsReasonWithoutHarm)
{
	const planted::Case &c = GetParam();
	ASSERT_EQ(PlantedReasons.count(c.kind), 1u) << "a planted kind without a reason here";
	int expected = PlantedReasons.at(c.kind);
	TempDir dir;
	planted::Planted p(dir, c.kind);
	int reason = 0;
	int fd = createOwnFile(dir.file("res.out").c_str(), &reason);
	if (expected != 0) {
		EXPECT_EQ(fd, -1);
		EXPECT_EQ(reason, expected);
	} else {
		ASSERT_GE(fd, 0) << "reason " << reason;
		EXPECT_EQ(ownFileFaults(fd), "");
		EXPECT_EQ(write(fd, "0\r\nOK\r\n", 7), 7);
		close(fd);
		EXPECT_EQ(readFile(dir.file("res.out")), "0\r\nOK\r\n");
	}
	EXPECT_EQ(p.harm(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, OwnFilePlanted, testing::ValuesIn(planted::cases()),
	[](const auto &info) { return std::string(info.param.name); });

// Refusals beyond the planted table: a socket is no regular file; a loop on
// the path before the name and a missing directory are the host's errors,
// not a symbolic link under the name.
TEST(OwnFile, OtherNamesGiveTheirReasons)
{
	TempDir dir;
	int sock = socket(AF_UNIX, SOCK_STREAM, 0);
	ASSERT_GE(sock, 0);
	sockaddr_un addr{};
	addr.sun_family = AF_UNIX;
	std::string sockPath = dir.file("socket");
	ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
	memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
	ASSERT_EQ(bind(sock, (const sockaddr *)&addr, sizeof addr), 0);
	symlink(dir.file("loop").c_str(), dir.file("loop").c_str());
	struct Row {
		std::string name;
		int reason;
	};
	for (const Row &row : std::vector<Row>{
		     { sockPath, OwnFileNotRegular },
		     { dir.file("loop/res.out"), ELOOP },
		     { dir.file("nodir/res.out"), ENOENT },
	     }) {
		int reason = 0;
		EXPECT_EQ(createOwnFile(row.name.c_str(), &reason), -1) << row.name;
		EXPECT_EQ(reason, row.reason) << row.name;
	}
	close(sock);
	struct stat st;
	EXPECT_EQ(lstat(sockPath.c_str(), &st), 0);
	EXPECT_TRUE(S_ISSOCK(st.st_mode));
	EXPECT_FALSE(fileExists(dir.file("nodir")));
}

// A device is refused by the check after the open; the create then writes
// nothing to it. (mknod needs root, and a file system that allows devices.)
TEST(OwnFile, DeviceIsNotRegular)
{
	TempDir dir;
	std::string dev = dir.file("res.out");
	if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
		GTEST_SKIP() << "cannot make a device here: " << strerror(errno);
	int probe = open(dev.c_str(), O_WRONLY);
	if (probe < 0)
		GTEST_SKIP() << "cannot open a device here: " << strerror(errno);
	close(probe);
	int reason = 0;
	EXPECT_EQ(createOwnFile(dev.c_str(), &reason), -1);
	EXPECT_EQ(reason, OwnFileNotRegular);
}

}
