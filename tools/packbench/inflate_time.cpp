#include "inflate_time.h"

#include <algorithm>
#include <chrono>
#include <vector>
#include <zlib.h>

double InflateSeconds(const unsigned char *packed, size_t packedSize, size_t size, int runs) {
    std::vector<unsigned char> block(size);
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        uLongf length = size;
        if (uncompress(block.data(), &length, packed, packedSize) != Z_OK || length != size)
            return -1;
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
