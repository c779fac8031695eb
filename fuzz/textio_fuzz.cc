// Feeds arbitrary bytes through every read of the text layer in an
// arbitrary order, served in reads of arbitrary sizes, and checks each
// result against a plain model that scans the whole data in memory.
//
// Input: one byte n, then n operation bytes, then 8 bytes of read sizes,
// then the data.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "support/served_input.h"
#include "textfile.h"

namespace {

uint8_t chunkSizes[8];
size_t chunkTurn;

size_t
nextChunk()
{
	return (size_t)(chunkSizes[chunkTurn++ % 8] % 128) + 1;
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
	if (size < 1 + nOps + 8)
		return 0;
	const uint8_t *ops = data + 1;
	memcpy(chunkSizes, data + 1 + nOps, 8);
	chunkTurn = 0;
	const uint8_t *served = data + 1 + nOps + 8;
	size_t servedSize = size - (1 + nOps + 8);
	serveStandardInput(served, servedSize, nextChunk);

	clearTextLayer();
	static TextFile f;
	memset(&f, 0, sizeof f);
	assignName(f, "");
	openRead(f);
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
	return 0;
}
