// Length-counted byte strings of a fixed capacity (at most 255 bytes).
// Storing a longer value keeps its first Capacity bytes.
#ifndef TRIPJUDGE_TEXTIO_BYTESTRING_H
#define TRIPJUDGE_TEXTIO_BYTESTRING_H

#include <cstddef>
#include <cstdint>
#include <cstring>

template <size_t Capacity>
struct ByteString {
	static_assert(Capacity >= 1 && Capacity <= 255);
	uint8_t Length;
	uint8_t Bytes[Capacity];

	void assign(const uint8_t *bytes, size_t n)
	{
		if (n > Capacity)
			n = Capacity;
		memcpy(Bytes, bytes, n);
		Length = (uint8_t)n;
	}
	void assign(const char *text) { assign((const uint8_t *)text, strlen(text)); }

	template <size_t Other>
	void assign(const ByteString<Other> &s) { assign(s.Bytes, s.Length); }

	// Appends one byte when there is room; a full string keeps its bytes.
	void append(uint8_t byte)
	{
		if (Length < Capacity)
			Bytes[Length++] = byte;
	}

	template <size_t Other>
	bool operator==(const ByteString<Other> &s) const
	{
		return Length == s.Length && memcmp(Bytes, s.Bytes, Length) == 0;
	}
};

// The widest string of the layer: an output line, a command-line argument.
using LongString = ByteString<255>;

#endif
