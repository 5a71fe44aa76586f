#include "pointwright/png_data.h"

#include "cursors/png.h"

#include <algorithm>

namespace pointwright {

namespace {

constexpr unsigned ChunkType(const char (&name)[5]) {
    return static_cast<unsigned>(name[0]) << 24 | static_cast<unsigned>(name[1]) << 16 |
           static_cast<unsigned>(name[2]) << 8 | static_cast<unsigned>(name[3]);
}

// Walks the chunks that follow a signature, from *at: the stretch from the first IDAT
// chunk's data to the end of the last one's, when there is one, with *at past the last
// whole chunk read.
bool ReadDataStretch(const ByteSpan &file, ReadOffset *at, BlockSpan *stretch) {
    bool found = false;
    size_t first = 0, last = 0;
    PngChunk chunk;
    while (NextPngChunk(&file, at, &chunk)) {
        if (chunk.type == ChunkType("IDAT")) {
            size_t data = static_cast<size_t>(chunk.data - file.bytes);
            if (!found)
                first = data;
            last = data + chunk.length;
            found = true;
        }
        if (chunk.type == ChunkType("IEND"))
            break;
    }
    if (!found || last == first)
        return false;
    *stretch = {first, last - first};
    return true;
}

} // namespace

std::vector<BlockSpan> PngDataSpans(const unsigned char *file, size_t size) {
    std::vector<BlockSpan> spans;
    // The bounded reader counts in 32 bits, as the package's fields do: no cursor file in a
    // package is larger.
    ByteSpan bytes = {file, static_cast<unsigned>(std::min<size_t>(size, 0xFFFFFFFFu))};
    const unsigned char *end = file + bytes.length;
    ReadOffset at = 0;
    for (;;) {
        const unsigned char *found = std::search(file + at, end, PngSignature, PngSignature + 8);
        if (found == end)
            break;
        at = static_cast<ReadOffset>(found - file) + 8;
        BlockSpan stretch;
        if (ReadDataStretch(bytes, &at, &stretch))
            spans.push_back(stretch);
    }
    return spans;
}

} // namespace pointwright
