// The trailer of a CMS checker: judgebridge's size and tripjudge's, each in
// eight bytes little-endian, then the magic. scripts/package-format writes
// it; the launcher reads it.
#ifndef CMSCHECKER_PAYLOAD_H
#define CMSCHECKER_PAYLOAD_H

#include <cstddef>

constexpr size_t PayloadTrailerSize = 24;
constexpr char PayloadMagic[8] = { 'T', 'R', 'I', 'P', 'C', 'M', 'S', '1' };

#endif
