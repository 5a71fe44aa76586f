#include "inflate_time.h"

#include <algorithm>
#include <ctime>
#include <vector>
#include <zlib.h>

// Processor time rather than the clock's: on a shared machine the clock also counts the
// time other programs take, which varies from run to run far more than inflate itself.
double InflateSeconds(const unsigned char *packed, size_t packedSize, size_t size, int runs) {
    std::vector<unsigned char> block(size);
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        std::clock_t start = std::clock();
        uLongf length = size;
        if (uncompress(block.data(), &length, packed, packedSize) != Z_OK || length != size)
            return -1;
        best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return best;
}
