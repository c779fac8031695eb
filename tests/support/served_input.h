// Standard input, or another handle, served from memory, so that a harness
// decides the size of every read that the text layer's refills make.
#ifndef TESTS_SUPPORT_SERVED_INPUT_H
#define TESTS_SUPPORT_SERVED_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "host.h"

struct ServedInput {
	const uint8_t *Bytes;
	size_t Size;
	size_t At;
	size_t (*ChunkSize)();	// the next read's size at the most, from 1
	int Fd;			// the handle served: 0, standard input, at first
};

inline ServedInput servedInput;

inline ssize_t
servedRead(int fd, void *buf, size_t n)
{
	ServedInput &s = servedInput;
	if (fd != s.Fd)
		return ::read(fd, buf, n);
	size_t k = s.Size - s.At;
	size_t chunk = s.ChunkSize();
	if (k > n)
		k = n;
	if (k > chunk)
		k = chunk;
	memcpy(buf, s.Bytes + s.At, k);
	s.At += k;
	return (ssize_t)k;
}

inline void
serveStandardInput(const uint8_t *bytes, size_t size, size_t (*chunkSize)())
{
	servedInput = ServedInput{ bytes, size, 0, chunkSize, 0 };
	hostSetReadCall(servedRead);
}

// Serves the bytes on another handle instead, such as that of a regular
// file the text layer has opened by name and reads ahead in large blocks.
inline void
serveHandle(int fd)
{
	servedInput.Fd = fd;
}

#endif
