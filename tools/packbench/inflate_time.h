// The processor time zlib's inflate (the installer's) takes for a packed zlib stream, the
// best of runs.
#ifndef TOOLS_PACKBENCH_INFLATE_TIME_H
#define TOOLS_PACKBENCH_INFLATE_TIME_H

#include <cstddef>

// Seconds, or a negative value when the stream does not inflate to exactly size bytes.
double InflateSeconds(const unsigned char *packed, size_t packedSize, size_t size, int runs);

#endif
