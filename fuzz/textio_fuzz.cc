// Feeds arbitrary bytes through every read of the text layer in an
// arbitrary order, served in reads of arbitrary sizes, and checks each
// result against a plain model that scans the whole data in memory. The
// bytes come either as standard input, read 128 bytes at a time at the
// most, or as a regular file opened by name, which the host reads ahead in
// large blocks that the scanners see in long spans. At the end the byte
// searches are held against the model's loops from many offsets.
//
// Input: one byte whose low six bits are the number n of operations and
// whose bit 6 chooses the regular file, then n operation bytes, then 8
// bytes of read sizes, then the data.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bytescan.h"
#include "support/served_input.h"
#include "textfile.h"

namespace {

uint8_t chunkSizes[8];
size_t chunkTurn;

// Standard input: 1 to 128 bytes a read.
size_t
nextChunk()
{
	return (size_t)(chunkSizes[chunkTurn++ % 8] % 128) + 1;
}

// The blocks of a regular file: 1 to 65026 bytes a read, so that blocks
// and spans both fall anywhere.
size_t
nextBlock()
{
	size_t c = chunkSizes[chunkTurn++ % 8];
	return 1 + c * c;
}

// The model: the same rules over the whole data at once.
struct Model {
	const uint8_t *d;
	size_t n;
	size_t pos = 0;
	uint16_t status = 0;

	bool ended() const { return pos == n; }

	uint8_t readChar()
	{
		if (status != 0 || ended())
			return 26;
		return d[pos++];
	}
	int32_t readNumber()
	{
		if (status != 0)
			return 0;
		while (!ended() && d[pos] <= 32 && d[pos] != 26)
			pos++;
		std::string token;
		while (!ended() && d[pos] > 32 && token.size() < 32)
			token += (char)d[pos++];
		if (token.empty())
			return 0;
		long long v;
		if (!convert(token, &v)) {
			status = 106;
			return 0;
		}
		return (int32_t)v;
	}
	static bool convert(std::string t, long long *v)
	{
		bool neg = false;
		if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
			neg = t[0] == '-';
			t.erase(0, 1);
		}
		bool hex = !t.empty() && t[0] == '$';
		if (hex)
			t.erase(0, 1);
		if (t.empty())
			return false;
		while (t.size() > 1 && t[0] == '0')
			t.erase(0, 1);
		if (t.size() > (hex ? 8u : 10u))
			return false;
		for (char c : t)
			if (hex ? !isxdigit((unsigned char)c) : !isdigit((unsigned char)c))
				return false;
		long long x = std::stoll(t, nullptr, hex ? 16 : 10);
		if (hex) {
			long long s = x >= 0x80000000LL ? x - 0x100000000LL : x;
			if (neg)
				s = s == -0x80000000LL ? s : -s;
			*v = s;
			return true;
		}
		if (neg)
			x = -x;
		if (x < -0x80000000LL || x > 0x7FFFFFFFLL)
			return false;
		*v = x;
		return true;
	}
	std::string readLine(size_t cap)
	{
		std::string s;
		if (status != 0)
			return s;
		while (!ended() && s.size() < cap && d[pos] != 13 && d[pos] != 26)
			s += (char)d[pos++];
		return s;
	}
	void skipLine()
	{
		if (status != 0)
			return;
		while (!ended() && d[pos] != 26) {
			if (d[pos++] == 13) {
				if (!ended() && d[pos] == 10)
					pos++;
				return;
			}
		}
	}
	bool atEof() const { return status != 0 || ended() || d[pos] == 26; }
	bool atEoln() const { return atEof() || d[pos] == 13; }
	bool atEndOfData() const { return status != 0 || ended(); }

	// The byte searches, from offset at on.
	size_t lineStop(size_t at) const
	{
		size_t i = at;
		while (i < n && d[i] != 13 && d[i] != 26)
			i++;
		return i - at;
	}
	size_t tokenStart(size_t at) const
	{
		size_t i = at;
		while (i < n && d[i] <= 32 && d[i] != 26)
			i++;
		return i - at;
	}
	size_t lineEnds(size_t at) const
	{
		size_t count = 0;
		for (size_t i = at; i < n; i++)
			count += d[i] == 13;
		return count;
	}
};

void
check(bool ok)
{
	if (!ok)
		abort();
}

}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 9)
		return 0;
	size_t nOps = data[0] % 64;
	bool regularFile = (data[0] & 64) != 0;
	if (size < 1 + nOps + 8)
		return 0;
	const uint8_t *ops = data + 1;
	memcpy(chunkSizes, data + 1 + nOps, 8);
	chunkTurn = 0;
	const uint8_t *served = data + 1 + nOps + 8;
	size_t servedSize = size - (1 + nOps + 8);
	serveStandardInput(served, servedSize, regularFile ? nextBlock : nextChunk);

	clearTextLayer();
	static TextFile f;
	memset(&f, 0, sizeof f);
	// Any regular file will do, since its own bytes are never read: every
	// read of its handle is served from memory.
	assignName(f, regularFile ? "/proc/self/exe" : "");
	openRead(f);
	check(ioStatus == 0);
	if (regularFile)
		serveHandle(f.Handle);
	Model m{ served, servedSize };

	for (size_t i = 0; i < nOps; i++) {
		uint8_t op = ops[i];
		switch (op % 8) {
		case 0:
			check(readChar(f) == m.readChar());
			break;
		case 1:
			check(readNumber(f) == m.readNumber());
			break;
		case 2: {
			uint8_t cap = (uint8_t)(op / 8 % 32 == 0 ? 255 : op / 8);
			LongString s;
			readLine(f, cap, s);
			std::string want = m.readLine(cap);
			check(s.Length == want.size() && memcmp(s.Bytes, want.data(), s.Length) == 0);
			break;
		}
		case 3:
			skipLine(f);
			m.skipLine();
			break;
		case 4:
			check(atEof(f) == m.atEof());
			break;
		case 5:
			check(atEoln(f) == m.atEoln());
			break;
		case 6:
			check(atEndOfData(f) == m.atEndOfData());
			break;
		case 7:
			check(takeIoStatus() == m.status);
			m.status = 0;
			break;
		}
		check(ioStatus == m.status);
	}
	closeFile(f);
	hostSetReadCall(nullptr);

	// From the first 32 offsets, where the blocks of sixteen fall every
	// way, and from 8 more that the read sizes choose.
	for (size_t k = 0; k < 40; k++) {
		size_t at = k < 32 ? k : chunkSizes[k - 32] * servedSize / 255;
		if (at > servedSize)
			continue;
		check(findLineStop(served + at, servedSize - at) == m.lineStop(at));
		check(findTokenStart(served + at, servedSize - at) == m.tokenStart(at));
		check(countLineEnds(served + at, servedSize - at) == m.lineEnds(at));
	}
	return 0;
}
