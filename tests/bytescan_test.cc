// The text layer's byte searches against plain byte loops written here, at
// every length and alignment around their block sizes, with the bytes that
// lie next to the ones they look for. The same test runs twice: over the
// searches as built for this machine, and over the byte loops alone
// (bytescan_plain_test), as a machine without SSE2 runs them.

#include <gtest/gtest.h>

#include <vector>

#include "bytescan.h"

namespace {

size_t
modelLineStop(const uint8_t *b, size_t n)
{
	for (size_t i = 0; i < n; i++)
		if (b[i] == 13 || b[i] == 26)
			return i;
	return n;
}

size_t
modelTokenStart(const uint8_t *b, size_t n)
{
	for (size_t i = 0; i < n; i++)
		if (b[i] > 32 || b[i] == 26)
			return i;
	return n;
}

size_t
modelLineEnds(const uint8_t *b, size_t n)
{
	size_t count = 0;
	for (size_t i = 0; i < n; i++)
		count += b[i] == 13;
	return count;
}

using Search = size_t (*)(const uint8_t *, size_t);

struct SearchCase {
	const char *name;
	Search search;
	Search model;
	std::vector<uint8_t> passed;	// bytes the search goes over
	std::vector<uint8_t> stops;	// bytes it stops at
};

// Bytes next to the ones looked for, and those with the top bit set, which
// a signed comparison would take for small ones.
const SearchCase Searches[] = {
	{ "findLineStop", findLineStop, modelLineStop, { 'x', 10, 12, 14, 25, 27, 32, 141, 154, 255 }, { 13, 26 } },
	{ "findTokenStart", findTokenStart, modelTokenStart, { ' ', 0, 9, 10, 13, 25, 27, 32 },
	    { 26, 33, '0', 127, 128, 160, 255 } },
};

// A stop at every place of every length up to past one round of 128 bytes
// and of a few lengths around two rounds, from two alignments within a block of sixteen, before a second
// stop in the last byte that must not be found first; and no stop at all.
TEST(ByteScan, FindsTheFirstStop)
{
	std::vector<size_t> lengths;
	for (size_t n = 0; n <= 144; n++)
		lengths.push_back(n);
	for (size_t n : { 255, 256, 257, 271 })
		lengths.push_back(n);
	std::vector<uint8_t> buffer(271 + 16);
	for (const SearchCase &c : Searches) {
		SCOPED_TRACE(c.name);
		for (uint8_t passed : c.passed) {
			for (uint8_t stop : c.stops) {
				for (size_t align : { 0, 7 }) {
					uint8_t *b = buffer.data() + align;
					for (size_t n : lengths) {
						std::fill(b, b + n, passed);
						auto expect = [&](size_t want, size_t at) {
							size_t got = c.search(b, n);
							if (got == want && got == c.model(b, n))
								return true;
							ADD_FAILURE() << "passed " << (int)passed << " stop " << (int)stop << " at " << at
								      << " of " << n << " (align " << align << "): " << got;
							return false;
						};
						if (!expect(n, n))
							return;
						if (n == 0)
							continue;
						b[n - 1] = stop;
						for (size_t at = 0; at < n; at++) {
							uint8_t kept = b[at];
							b[at] = stop;
							if (!expect(at, at))
								return;
							b[at] = kept;
						}
					}
				}
			}
		}
	}
}

// Counts over runs long enough that the per-lane counters must be added up
// on the way (every byte a CR, more than 255 a lane), and over mixed bytes.
TEST(ByteScan, CountsLineEnds)
{
	std::vector<uint8_t> crs(20000, 13);
	for (size_t n : { 0, 1, 15, 16, 63, 64, 65, 4031, 4032, 4033, 8064, 8065, 16128, 20000 }) {
		SCOPED_TRACE(n);
		EXPECT_EQ(countLineEnds(crs.data(), n), n);
		EXPECT_EQ(countLineEnds(crs.data() + 3, n > 3 ? n - 3 : 0), n > 3 ? n - 3 : 0);
	}
	std::vector<uint8_t> mixed(20000);
	uint32_t x = 12345;
	const uint8_t pool[] = { 13, 13, 10, 26, 141, 12, 14, 'a' };
	for (uint8_t &b : mixed) {
		x = x * 1103515245u + 12345u;
		b = pool[(x >> 16) % sizeof pool];
	}
	for (size_t start : { 0, 1, 7, 16 }) {
		for (size_t n = 0; start + n <= mixed.size(); n = n * 2 + 1) {
			SCOPED_TRACE(n);
			EXPECT_EQ(countLineEnds(mixed.data() + start, n), modelLineEnds(mixed.data() + start, n));
		}
	}
	EXPECT_EQ(countLineEnds(mixed.data(), mixed.size()), modelLineEnds(mixed.data(), mixed.size()));
}

}
