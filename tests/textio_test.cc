// The text-file layer against real files in a temporary directory, and
// against standard input served from memory in chunks of every size, so
// that no result may depend on where a refill falls.

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "host.h"
#include "program.h"
#include "support/harness.h"
#include "support/served_input.h"
#include "textfile.h"

namespace {

std::string
str(const LongString &s)
{
	return std::string((const char *)s.Bytes, s.Length);
}

// Standard input served from memory, servedChunk bytes per read at the most.
std::string servedBytes;
size_t servedChunk = 128;

size_t
fixedChunk()
{
	return servedChunk;
}

class TextIo : public testing::Test {
protected:
	TempDir dir;
	TextFile f{};

	void SetUp() override
	{
		clearTextLayer();
		hostSetReadCall(nullptr);
		memset(&f, 0, sizeof f);
	}
	void TearDown() override
	{
		if (f.Mode == ModeInput || f.Mode == ModeOutput)
			closeFile(f);
		hostSetReadCall(nullptr);
	}
	// Opens a file holding bytes for reading.
	void openBytes(const std::string &bytes)
	{
		assignName(f, dir.write("in", bytes).c_str());
		openRead(f);
		ASSERT_EQ(ioStatus, 0);
	}
	// The same bytes as standard input, chunk bytes a read.
	void serveBytes(const std::string &bytes, size_t chunk)
	{
		servedBytes = bytes;
		servedChunk = chunk;
		serveStandardInput((const uint8_t *)servedBytes.data(), servedBytes.size(), fixedChunk);
		assignName(f, "");
		openRead(f);
	}
	std::string line(uint8_t capacity = 255)
	{
		LongString s;
		readLine(f, capacity, s);
		return str(s);
	}
	// The results of a fixed cycle of reads of every kind, and the code
	// each leaves latched, as text.
	std::string readTranscript(int rounds)
	{
		std::string t;
		for (int round = 0; round < rounds; round++) {
			switch (round % 6) {
			case 0:
				t += std::to_string(readNumber(f));
				break;
			case 1:
				t += "[" + line(round % 4 == 0 ? 5 : 255) + "]";
				break;
			case 2:
				t += atEof(f) ? "E" : "e";
				t += atEoln(f) ? "L" : "l";
				break;
			case 3:
				skipLine(f);
				t += "S";
				break;
			case 4:
				t += std::to_string(readChar(f));
				break;
			case 5:
				t += std::to_string(readNumber(f));
				break;
			}
			t += "/" + std::to_string(takeIoStatus()) + " ";
		}
		return t;
	}
};

TEST_F(TextIo, EmptyFile)
{
	openBytes("");
	EXPECT_TRUE(atEof(f));
	EXPECT_TRUE(atEoln(f));
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_EQ(ioStatus, 0);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(readChar(f), 26);
	EXPECT_EQ(line(), "");
	skipLine(f);
	EXPECT_EQ(ioStatus, 0);
	EXPECT_TRUE(atEof(f));
}

TEST_F(TextIo, NumberThenLineEnd)
{
	openBytes("5\r\n");
	EXPECT_EQ(readNumber(f), 5);
	EXPECT_FALSE(atEof(f));
	EXPECT_TRUE(atEoln(f));
	skipLine(f);
	EXPECT_TRUE(atEof(f));
	EXPECT_EQ(ioStatus, 0);
}

TEST_F(TextIo, BadTokenIsConsumed)
{
	openBytes("-17x 8");
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_EQ(takeIoStatus(), 106);
	EXPECT_EQ(readNumber(f), 8);
	EXPECT_EQ(ioStatus, 0);
}

struct TokenCase {
	const char *token;
	int32_t value;
	bool valid;
};

TEST_F(TextIo, NumberTokens)
{
	const TokenCase cases[] = {
		{ "2147483647", INT32_MAX, true },
		{ "-2147483648", INT32_MIN, true },
		{ "+2147483647", INT32_MAX, true },
		{ "2147483648", 0, false },
		{ "-2147483649", 0, false },
		{ "99999999999999999999999999999999", 0, false },
		{ "$7fffffff", INT32_MAX, true },
		{ "$FFFFFFFF", -1, true },
		{ "$80000000", INT32_MIN, true },
		{ "-$FFFFFFFF", 1, true },
		{ "-$80000000", INT32_MIN, true },
		{ "$100000000", 0, false },
		{ "$000000000000FF", 255, true },
		{ "$", 0, false },
		{ "-", 0, false },
		{ "+", 0, false },
		{ "-$", 0, false },
		{ "0000000005", 5, true },
		{ "-0", 0, true },
		{ "12a", 0, false },
		{ "1e5", 0, false },
		{ "$1g", 0, false },
		{ "+-1", 0, false },
		{ "$-1", 0, false },
		{ "1$", 0, false },
		{ "\xb9", 0, false },
		{ "7\xff", 0, false },
	};
	for (const TokenCase &c : cases) {
		SCOPED_TRACE(shown(c.token));
		clearTextLayer();
		openBytes(std::string("  \t\r\n") + c.token + "\r\n");
		EXPECT_EQ(readNumber(f), c.value);
		EXPECT_EQ(takeIoStatus(), c.valid ? 0 : 106);
		EXPECT_TRUE(atEoln(f)) << "the token is consumed whole";
		closeFile(f);
	}
}

TEST_F(TextIo, TokenEndsAfter32Bytes)
{
	openBytes(std::string(32, '0') + "1");
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_EQ(readNumber(f), 1);
	EXPECT_EQ(ioStatus, 0);
	EXPECT_TRUE(atEof(f));
}

TEST_F(TextIo, EndOfTextByteInsideData)
{
	openBytes("12 \x1a 34\r\nrest");
	EXPECT_EQ(readNumber(f), 12);
	EXPECT_EQ(readNumber(f), 0) << "stops before the end-of-text byte";
	EXPECT_TRUE(atEof(f));
	EXPECT_TRUE(atEoln(f));
	skipLine(f);
	skipLine(f);
	EXPECT_EQ(line(), "");
	EXPECT_TRUE(atEof(f)) << "line reads never pass it";
	EXPECT_EQ(readChar(f), 26);
	EXPECT_FALSE(atEof(f));
	EXPECT_EQ(readNumber(f), 34);
	EXPECT_EQ(ioStatus, 0);
}

TEST_F(TextIo, EndOfTextByteEndsToken)
{
	openBytes("77\x1a");
	EXPECT_EQ(readNumber(f), 77);
	EXPECT_TRUE(atEof(f));
	EXPECT_EQ(readChar(f), 26);
	EXPECT_TRUE(atEof(f));
	EXPECT_TRUE(atEndOfData(f));
}

TEST_F(TextIo, LfOnlyLines)
{
	openBytes("1 2\n3\n4\n");
	EXPECT_FALSE(atEoln(f));
	EXPECT_EQ(readNumber(f), 1);
	EXPECT_EQ(readNumber(f), 2);
	EXPECT_FALSE(atEoln(f)) << "an LF is no line end";
	EXPECT_EQ(readNumber(f), 3);
	EXPECT_EQ(readNumber(f), 4);
	EXPECT_FALSE(atEof(f)) << "the last LF is still a byte";
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_TRUE(atEof(f));
	EXPECT_EQ(ioStatus, 0);
	closeFile(f);
	openBytes("1 2\n3\n4\n");
	EXPECT_EQ(line(), "1 2\n3\n4\n");
	closeFile(f);
	openBytes("1 2\n3\n4\n");
	skipLine(f);
	EXPECT_TRUE(atEof(f));
}

TEST_F(TextIo, CrLfAcrossTheBufferBoundary)
{
	openBytes(std::string(127, 'a') + "\r\nB");
	skipLine(f);
	EXPECT_EQ(readChar(f), 'B');
}

TEST_F(TextIo, CrAloneEndsLineAndKeepsNextByte)
{
	openBytes("ab\rcd\r\n\n");
	EXPECT_EQ(line(), "ab");
	skipLine(f);
	EXPECT_EQ(line(), "cd");
	skipLine(f);
	EXPECT_EQ(readChar(f), '\n') << "only one LF goes with the CR";
}

TEST_F(TextIo, LongLineIsCutAndItsRestSkipped)
{
	std::string longLine;
	for (int i = 0; i < 300; i++)
		longLine += (char)('a' + i % 26);
	openBytes(longLine + "\r\nnext\r\n");
	EXPECT_EQ(line(), longLine.substr(0, 255));
	skipLine(f);
	EXPECT_EQ(line(), "next");
	EXPECT_EQ(line(3), "") << "the line end stays unread";
}

TEST_F(TextIo, ReadLineCapacity)
{
	openBytes("abcdef\r\n");
	EXPECT_EQ(line(4), "abcd");
	EXPECT_EQ(line(4), "ef");
	EXPECT_EQ(line(4), "");
}

TEST_F(TextIo, MissingFileThenReadsAndClose)
{
	assignName(f, dir.file("absent").c_str());
	openRead(f);
	EXPECT_EQ(ioStatus, 2);
	EXPECT_EQ(f.Mode, ModeClosed);
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_EQ(ioStatus, 2);
	closeFile(f);
	EXPECT_EQ(takeIoStatus(), 103);
	EXPECT_EQ(ioStatus, 0);
}

TEST_F(TextIo, PendingFailureMakesReadsNeutral)
{
	openBytes("42 x\r\nline\r\n");
	ioStatus = 6;
	EXPECT_EQ(readChar(f), 26);
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_EQ(line(), "");
	skipLine(f);
	endRead(f);
	EXPECT_TRUE(atEof(f));
	EXPECT_TRUE(atEoln(f));
	EXPECT_EQ(takeIoStatus(), 6);
	EXPECT_EQ(readNumber(f), 42) << "nothing was consumed";
}

TEST_F(TextIo, WrongModeAndUnassigned)
{
	TextFile never{};
	openRead(never);
	EXPECT_EQ(takeIoStatus(), 102);
	closeFile(never);
	EXPECT_EQ(takeIoStatus(), 103);

	assignName(f, dir.file("out").c_str());
	openWrite(f);
	EXPECT_EQ(readChar(f), 26);
	EXPECT_EQ(takeIoStatus(), 104);
	readNumber(f);
	EXPECT_EQ(takeIoStatus(), 104);
	EXPECT_TRUE(atEof(f));
	EXPECT_EQ(takeIoStatus(), 104);
	skipLine(f);
	EXPECT_EQ(takeIoStatus(), 104);
	closeFile(f);

	openBytes("x");
	writeText(f, "y");
	EXPECT_EQ(takeIoStatus(), 105);
	endLine(f);
	EXPECT_EQ(takeIoStatus(), 105);
	writeNumber(f, 1);
	EXPECT_EQ(takeIoStatus(), 105);
	closeFile(f);
	closeFile(f);
	EXPECT_EQ(takeIoStatus(), 103);
}

TEST_F(TextIo, WritesAndNumbers)
{
	std::string path = dir.file("out");
	assignName(f, path.c_str());
	openWrite(f);
	for (int32_t v : { 0, 7, -1, 1234567890, INT32_MAX, INT32_MIN }) {
		writeNumber(f, v);
		writeText(f, " ");
	}
	writeText(f, "");
	endLine(f);
	EXPECT_EQ(readFile(path), "") << "a disk file gets its bytes at close";
	closeFile(f);
	EXPECT_EQ(ioStatus, 0);
	EXPECT_EQ(readFile(path), "0 7 -1 1234567890 2147483647 -2147483648 \r\n");
}

TEST_F(TextIo, BufferIsWrittenOutWhenFull)
{
	std::string path = dir.file("out");
	assignName(f, path.c_str());
	openWrite(f);
	writeText(f, std::string(200, 'x').c_str());
	EXPECT_EQ(readFile(path).size(), 128u);
	closeFile(f);
	EXPECT_EQ(readFile(path), std::string(200, 'x'));
}

TEST_F(TextIo, WritesDroppedWhilePendingButCloseWritesOut)
{
	std::string path = dir.file("out");
	assignName(f, path.c_str());
	openWrite(f);
	writeText(f, "kept");
	ioStatus = 106;
	writeText(f, "lost");
	endLine(f);
	writeNumber(f, 9);
	closeFile(f);
	EXPECT_EQ(ioStatus, 106);
	EXPECT_EQ(f.Mode, ModeClosed);
	EXPECT_EQ(readFile(path), "kept");
}

TEST_F(TextIo, OpenWriteTruncatesAtOnce)
{
	std::string path = dir.write("out", "old content");
	assignName(f, path.c_str());
	openWrite(f);
	EXPECT_EQ(readFile(path), "");
}

TEST_F(TextIo, ReopenClosesFirst)
{
	std::string path = dir.file("out");
	assignName(f, path.c_str());
	openWrite(f);
	writeText(f, "first");
	openRead(f);
	EXPECT_EQ(ioStatus, 0);
	EXPECT_EQ(line(), "first");
}

TEST_F(TextIo, NameOver79BytesUsesItsFirst79)
{
	std::string name = std::string(79, 'n');
	dir.write(name, "79");
	ASSERT_EQ(chdir(dir.path().c_str()), 0);
	assignName(f, (name + "-and-more").c_str());
	EXPECT_EQ(std::string(f.Name), name);
	openRead(f);
	EXPECT_EQ(ioStatus, 0);
	EXPECT_EQ(readNumber(f), 79);
	ASSERT_EQ(chdir("/"), 0);
}

TEST_F(TextIo, ZeroByteEndsName)
{
	const uint8_t name[] = { 'a', 'b', 0, 'c' };
	assignName(f, name, sizeof name);
	EXPECT_STREQ(f.Name, "ab");
}

TEST_F(TextIo, HostErrorCodes)
{
	mkdir(dir.file("sub").c_str(), 0755);
	dir.write("plain", "x");
	struct Row {
		std::string name;
		bool write;
		uint16_t code;
	};
	for (const Row &row : std::vector<Row>{
		     { dir.file("absent"), false, 2 },
		     { dir.file("nodir/absent"), false, 3 },
		     { dir.file("nodir/absent"), true, 3 },
		     { dir.file("plain/below"), false, 3 },
		     { dir.file("sub"), false, 5 },
		     { dir.file("sub"), true, 5 },
		     { dir.path(), false, 5 },
	     }) {
		clearTextLayer();
		TextFile g{};
		assignName(g, row.name.c_str());
		row.write ? openWrite(g) : openRead(g);
		EXPECT_EQ(ioStatus, row.code) << row.name << (row.write ? " (write)" : " (read)");
		EXPECT_EQ(g.Mode, ModeClosed);
	}
	EXPECT_EQ(hostErrorCode(EMFILE, nullptr), 4);
	EXPECT_EQ(hostErrorCode(ENFILE, nullptr), 4);
	EXPECT_EQ(hostErrorCode(EACCES, nullptr), 5);
	EXPECT_EQ(hostErrorCode(EPERM, nullptr), 5);
	EXPECT_EQ(hostErrorCode(EBADF, nullptr), 6);
	EXPECT_EQ(hostErrorCode(ENOSPC, nullptr), 101);
	EXPECT_EQ(hostErrorCode(EROFS, nullptr), 150);
	EXPECT_EQ(hostErrorCode(EIO, nullptr), 162);
}

// A file of the program's own: what is planted under its name is access
// denied and stays as it is; a loop on the path before it stays 3, as in the
// table; a free name or a plain file with one link is created or cut.
TEST_F(TextIo, OwnFileRefusesWhatWasPlanted)
{
	std::string target = dir.write("target", "keep me");
	symlink(target.c_str(), dir.file("link").c_str());
	symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str());
	mkfifo(dir.file("fifo").c_str(), 0666);
	link(target.c_str(), dir.file("second").c_str());
	mkdir(dir.file("sub").c_str(), 0755);
	symlink(dir.file("loop").c_str(), dir.file("loop").c_str());
	dir.write("plain", "older and longer");
	struct Row {
		std::string name;
		uint16_t code;
	};
	for (const Row &row : std::vector<Row>{
		     { dir.file("link"), 5 },
		     { dir.file("dangling"), 5 },
		     { dir.file("fifo"), 5 },
		     { dir.file("second"), 5 },
		     { dir.file("sub"), 5 },
		     { dir.file("loop/below"), 3 },
		     { dir.file("nodir/new"), 3 },
		     { dir.file("new"), 0 },
		     { dir.file("plain"), 0 },
	     }) {
		clearTextLayer();
		TextFile g{};
		assignName(g, row.name.c_str());
		g.openHook = openOwnFileHook;
		openWrite(g);
		EXPECT_EQ(ioStatus, row.code) << row.name;
		EXPECT_EQ(g.Mode, row.code == 0 ? ModeOutput : ModeClosed) << row.name;
		if (row.code == 0) {
			EXPECT_EQ(readFile(row.name), "") << row.name;
			writeText(g, "mine");
			closeFile(g);
			EXPECT_EQ(readFile(row.name), "mine") << row.name;
		}
	}
	EXPECT_EQ(readFile(target), "keep me");
	EXPECT_FALSE(fileExists(dir.file("nowhere")));
}

TEST_F(TextIo, TooManyOpenFiles)
{
	struct rlimit old;
	getrlimit(RLIMIT_NOFILE, &old);
	std::string path = dir.write("in", "1");
	std::vector<int> fds;
	struct rlimit low = old;
	low.rlim_cur = 16;
	setrlimit(RLIMIT_NOFILE, &low);
	for (;;) {
		int fd = open(path.c_str(), O_RDONLY);
		if (fd < 0)
			break;
		fds.push_back(fd);
	}
	assignName(f, path.c_str());
	openRead(f);
	uint16_t code = takeIoStatus();
	for (int fd : fds)
		close(fd);
	setrlimit(RLIMIT_NOFILE, &old);
	EXPECT_EQ(code, 4);
}

// Unprivileged, in a child: root writes to read-only files.
TEST_F(TextIo, ReadOnlyFileForWriting)
{
	chmod(dir.path().c_str(), 0755);
	std::string path = dir.write("ro", "x");
	chmod(path.c_str(), 0444);
	pid_t pid = fork();
	if (pid == 0) {
		if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
			_exit(2);
		clearTextLayer();
		TextFile g{};
		assignName(g, path.c_str());
		openWrite(g);
		_exit(ioStatus == 5 ? 0 : 1);
	}
	int status;
	waitpid(pid, &status, 0);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(readFile(path), "x");
}

// Runs body in a child whose files may grow to limit bytes, with SIGXFSZ
// ignored so that a write beyond it comes back short; the child's exit
// status is body's answer.
template <class Body>
int
withFileSizeLimit(rlim_t limit, Body body)
{
	pid_t pid = fork();
	if (pid == 0) {
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit lim = { limit, limit };
		setrlimit(RLIMIT_FSIZE, &lim);
		clearTextLayer();
		_exit(body() ? 0 : 1);
	}
	int status;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A short write to a disk file is a full disk: the file size limit stands
// in for one.
TEST_F(TextIo, ShortWriteIsDiskFull)
{
	std::string path = dir.file("out");
	EXPECT_EQ(withFileSizeLimit(100, [&] {
		static TextFile g;
		assignName(g, path.c_str());
		openWrite(g);
		writeText(g, std::string(128, 'x').c_str());
		return ioStatus == 101;
	}), 0);
	EXPECT_EQ(readFile(path).size(), 100u);
}

TEST_F(TextIo, DiskFullAtCloseIsLatched)
{
	std::string path = dir.file("out");
	EXPECT_EQ(withFileSizeLimit(3, [&] {
		static TextFile g;
		assignName(g, path.c_str());
		openWrite(g);
		writeText(g, "0\r\nOK\r\n");
		closeFile(g);
		return ioStatus == 101 && g.Mode == ModeClosed;
	}), 0);
	EXPECT_EQ(readFile(path), "0\r\n");
}

TEST_F(TextIo, StandardHandlesSurviveClose)
{
	assignName(f, "");
	openRead(f);
	closeFile(f);
	TextFile out{};
	assignName(out, "");
	openWrite(out);
	closeFile(out);
	EXPECT_EQ(ioStatus, 0);
	for (int fd : { 0, 1, 2 })
		EXPECT_NE(fcntl(fd, F_GETFD), -1) << fd;
}

// A character device gets every line at its end.
TEST_F(TextIo, CharacterDeviceGetsEachLineAtOnce)
{
	int master = posix_openpt(O_RDWR | O_NOCTTY);
	ASSERT_GE(master, 0);
	ASSERT_EQ(grantpt(master), 0);
	ASSERT_EQ(unlockpt(master), 0);
	std::string slave = ptsname(master);
	int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);
	struct termios t;
	tcgetattr(keep, &t);
	cfmakeraw(&t);
	tcsetattr(keep, TCSANOW, &t);

	assignName(f, slave.c_str());
	openWrite(f);
	ASSERT_EQ(ioStatus, 0);
	EXPECT_NE(f.flushHook, nullptr);
	writeText(f, "line");
	endLine(f);
	char got[16] = {};
	ssize_t n = read(master, got, sizeof got);
	EXPECT_EQ(std::string(got, n > 0 ? (size_t)n : 0), "line\r\n");
	closeFile(f);
	close(keep);
	close(master);
}

// Every scanner gives the same results whatever the size of the reads that
// feed it.
TEST_F(TextIo, NoResultDependsOnRefills)
{
	std::string data = "  12 -7 $1F\r\nAlpha Beta 300 x\r\n\r\n" + std::string(130, 'z') +
	    "\r\n\n17x  99\r" + std::string(32, '1') + "5 \x1a" + "tail 4\r\n";
	auto transcript = [&](size_t chunk) {
		clearTextLayer();
		serveBytes(data, chunk);
		std::string t = readTranscript(40);
		closeFile(f);
		return t;
	};
	std::string whole = transcript(128);
	for (size_t chunk = 1; chunk < 128; chunk++)
		EXPECT_EQ(transcript(chunk), whole) << "reads of " << chunk << " bytes";
	EXPECT_NE(whole.find("106"), std::string::npos);
}

// The line ends that the reads have consumed in the current buffer: a CR
// that a read stopped before is not consumed yet, a lone CR ends a line as
// CR LF does, and a refill starts the count again from the new buffer.
TEST_F(TextIo, LineEndsConsumedInTheBuffer)
{
	serveBytes("ab\r\ncd\rx 7\r\nlast", 128);
	EXPECT_EQ(lineEndsConsumed(f), 0u);
	EXPECT_EQ(line(), "ab");
	EXPECT_EQ(lineEndsConsumed(f), 0u);
	skipLine(f);
	EXPECT_EQ(lineEndsConsumed(f), 1u);
	skipLine(f);
	EXPECT_EQ(lineEndsConsumed(f), 2u);
	EXPECT_EQ(readNumber(f), 0);
	EXPECT_EQ(takeIoStatus(), CodeBadNumber);
	EXPECT_EQ(readNumber(f), 7);
	EXPECT_EQ(lineEndsConsumed(f), 2u);
	skipLine(f);
	EXPECT_EQ(lineEndsConsumed(f), 3u);
	closeFile(f);

	clearTextLayer();
	serveBytes("\r\n\r\n\r\n", 3);
	skipLine(f);
	EXPECT_EQ(lineEndsConsumed(f), 1u);
	skipLine(f);
	EXPECT_EQ(lineEndsConsumed(f), 0u) << "the second CR was in the first buffer, its LF in the second";
	skipLine(f);
	EXPECT_EQ(lineEndsConsumed(f), 1u);
}

// The reads of a regular file opened by name, at most readCap bytes each.
size_t readCap;

ssize_t
cappedRead(int fd, void *buf, size_t n)
{
	return ::read(fd, buf, n < readCap ? n : readCap);
}

// A regular file opened by name is read in large blocks that the scanners
// see in spans of thousands of bytes. Whatever size its reads have, every
// result is what 128-byte reads of standard input give. The data puts a
// token, a CR LF, a line longer than 255 bytes, a run of blanks, an
// end-of-text byte, a lone CR and a token longer than 32 bytes across the
// boundaries of spans and blocks.
TEST_F(TextIo, NoResultDependsOnReadAhead)
{
	ASSERT_EQ(ReadAheadSize % ReadAheadSpan, 0u);
	const size_t span = ReadAheadSpan, block = ReadAheadSize;
	std::string data;
	auto place = [&](size_t offset, const std::string &piece) {
		// Blanks up to the offset, of every kind a number scan passes.
		const char blanks[] = { ' ', '\t', '\n', '\0', ' ' };
		while (data.size() < offset)
			data += blanks[data.size() % sizeof blanks];
		data += piece;
	};
	place(span - 2, "12345 abc\r\n");
	place(2 * span - 1, "\r\n");
	place(3 * span - 100, std::string(300, 'q') + "\r\n");
	place(block + 8, "-7\r\n");
	place(block + span - 1, "\x1a" "99\r\n");
	place(block + 2 * span - 1, "\rx\r\n");
	place(block + 3 * span - 20, std::string(40, '1') + "\r\n");
	place(2 * block - 1, "\r\n");
	place(2 * block + 5, "tail 4\r\n");

	clearTextLayer();
	serveBytes(data, 128);
	std::string reference = readTranscript(120);
	closeFile(f);
	for (const char *part : { "12345/0", "[ abc]", "-7/0", "99/0", "/106", "0/106 4/0" })
		EXPECT_NE(reference.find(part), std::string::npos) << part << " in " << shown(reference);
	EXPECT_NE(reference.rfind("EL/0"), std::string::npos) << "the reads reach the end";

	for (size_t cap : { (size_t)1, (size_t)127, (size_t)4096, span - 1, span + 1, block - 1, block, 4 * block }) {
		clearTextLayer();
		hostSetReadCall(nullptr);
		openBytes(data);
		readCap = cap;
		hostSetReadCall(cappedRead);
		EXPECT_EQ(readTranscript(120), reference) << "reads of " << cap << " bytes";
		closeFile(f);
		hostSetReadCall(nullptr);
	}
}

// The command tail is argv[1..] joined by blanks, split at every byte of
// 32 or less.
TEST(ParamStr, SplitsLikeTheCommandTail)
{
	struct Row {
		std::vector<const char *> argv;
		std::vector<std::string> params;
	};
	for (const Row &row : std::vector<Row>{
		     { { "judge", "\ta.ans   b.out" }, { "a.ans", "b.out", "" } },
		     { { "judge", "\ta.ans", "", "b.out" }, { "a.ans", "b.out", "" } },
		     { { "judge", "", "x" }, { "x", "" } },
		     { { "judge", "\"quoted arg\"" }, { "\"quoted", "arg\"" } },
		     { { "judge" }, { "", "" } },
		     { { "judge", "a\x01" "b", "c" }, { "a", "b", "c" } },
		     // The blank that joins two words separates them.
		     { { "judge", "a", "b" }, { "a", "b", "" } },
		     { { "judge", "ab", "", "", "cd" }, { "ab", "cd", "" } },
		     // 32 separates, 33 and every byte above 127 belong to a run.
		     { { "judge", "a b!c" }, { "a", "b!c", "" } },
		     { { "judge", "\x7f\xff\x80", "\x21" }, { "\x7f\xff\x80", "!", "" } },
		     { { "judge", "\r\na\x1f\x20\x7f", "\x01" }, { "a", "\x7f", "" } },
		     { { "judge", "   ", "\t", "" }, { "", "" } },
	     }) {
		std::vector<char *> argv;
		for (const char *a : row.argv)
			argv.push_back(const_cast<char *>(a));
		takeCommandLine((int)argv.size(), argv.data());
		for (size_t n = 0; n < row.params.size(); n++)
			EXPECT_EQ(str(paramStr((int)n + 1)), row.params[n]) << row.argv.size() << " words, n=" << n + 1;
	}
	std::string longArg(300, 'q');
	char *argv[] = { const_cast<char *>("judge"), longArg.data() };
	takeCommandLine(2, argv);
	EXPECT_EQ(str(paramStr(1)), std::string(255, 'q'));

	// A run longer than the string keeps its first 255 bytes, and the runs
	// after it are counted as ever.
	std::string longThenShort = std::string(300, 'q') + " r";
	char *argv2[] = { const_cast<char *>("judge"), longThenShort.data(), const_cast<char *>("s") };
	takeCommandLine(3, argv2);
	EXPECT_EQ(str(paramStr(1)), std::string(255, 'q'));
	EXPECT_EQ(str(paramStr(2)), "r");
	EXPECT_EQ(str(paramStr(3)), "s");
	EXPECT_EQ(str(paramStr(4)), "");
	EXPECT_EQ(str(paramStr(0)), "");
	EXPECT_EQ(str(paramStr(-1)), "");
}

// The tail as a model states it: the words joined by single blanks and
// divided at every byte of 32 or less, each run kept up to 255 bytes. Words
// of bytes around the boundary, of every length up to a few hundred.
TEST(ParamStr, AgreesWithTheJoinedTail)
{
	const std::string alphabet = "a Z!\t\x01\x20\x21\xff\x80\r";
	uint32_t seed = 12345;
	auto next = [&seed] {
		seed = seed * 1103515245u + 12345u;
		return seed >> 16;
	};
	for (int round = 0; round < 300; round++) {
		std::vector<std::string> words(next() % 6);
		for (std::string &w : words) {
			size_t len = next() % 4 == 0 ? next() % 600 : next() % 8;
			for (size_t i = 0; i < len; i++)
				w += alphabet[next() % alphabet.size()];
		}
		std::string tail;
		for (size_t i = 0; i < words.size(); i++)
			tail += (i > 0 ? " " : "") + words[i];
		std::vector<std::string> runs;
		bool inRun = false;
		for (unsigned char c : tail) {
			if (c <= 32) {
				inRun = false;
				continue;
			}
			if (!inRun)
				runs.emplace_back();
			inRun = true;
			if (runs.back().size() < 255)
				runs.back() += (char)c;
		}

		std::vector<char *> argv = { const_cast<char *>("judge") };
		for (std::string &w : words)
			argv.push_back(w.data());
		takeCommandLine((int)argv.size(), argv.data());
		for (size_t n = 1; n <= runs.size() + 2; n++)
			EXPECT_EQ(shown(str(paramStr((int)n))), shown(n <= runs.size() ? runs[n - 1] : ""))
			    << "round " << round << ", n=" << n;
	}
}

// The run-time error stop, in a child process: message bytes on standard
// output and the exit status.
struct Stopped {
	int status;
	std::string out;
};

template <class Body>
Stopped
inChild(const TempDir &dir, Body body)
{
	std::string outPath = dir.file("child.out");
	pid_t pid = fork();
	if (pid == 0) {
		int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		dup2(fd, 1);
		body();
		_exit(99);
	}
	int status;
	waitpid(pid, &status, 0);
	return { WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status), readFile(outPath) };
}

TEST(RuntimeError, MessageAndStatus)
{
	TempDir dir;
	struct Row {
		uint16_t code;
		CodeLocation at;
		const char *message;
		int status;
	};
	for (const Row &row : std::vector<Row>{
		     { 106, { 0x0A3C, 0x0031 }, "Runtime error 106 at 0A3C:0031.\r\n", 106 },
		     { 2, { 0x0000, 0x00FF }, "Runtime error 002 at 0000:00FF.\r\n", 2 },
		     { 162, { 0xABCD, 0xEF01 }, "Runtime error 162 at ABCD:EF01.\r\n", 162 },
		     { 300, { 1, 2 }, "Runtime error 044 at 0001:0002.\r\n", 44 },
	     }) {
		Stopped s = inChild(dir, [&] {
			startProgram();
			ioStatus = row.code;
			checkIo(row.at);
		});
		EXPECT_EQ(s.status, row.status);
		EXPECT_EQ(s.out, row.message);
	}
}

TEST(RuntimeError, CheckIoReturnsWhenNothingPending)
{
	TempDir dir;
	Stopped s = inChild(dir, [] {
		startProgram();
		checkIo({ 1, 1 });
		endProgram(7);
	});
	EXPECT_EQ(s.status, 7);
	EXPECT_EQ(s.out, "");
}

// A stop, by a run-time error or a console break, loses what waits in the
// buffers of the judge's own files: the file is made and stays empty. A
// break ends with 255 and writes nothing, not even its own line.
TEST(RuntimeError, AStopLosesBufferedOutput)
{
	struct Row {
		const char *name;
		void (*stop)();
		int status;
		const char *out;
	};
	for (const Row &row : std::vector<Row>{
		     { "run-time error", [] {
			      ioStatus = 5;
			      checkIo({ 2, 2 });
		      },
			     5, "Runtime error 005 at 0002:0002.\r\n" },
		     { "console break", [] { raise(SIGINT); }, 255, "" },
	     }) {
		TempDir dir;
		std::string path = dir.file("written");
		Stopped s = inChild(dir, [&] {
			startProgram();
			static TextFile g;
			assignName(g, path.c_str());
			openWrite(g);
			writeText(g, "never written");
			endLine(g);
			row.stop();
		});
		EXPECT_EQ(s.status, row.status) << row.name;
		EXPECT_EQ(s.out, row.out) << row.name;
		EXPECT_TRUE(fileExists(path)) << row.name;
		EXPECT_EQ(readFile(path), "") << row.name;
	}
}

}
