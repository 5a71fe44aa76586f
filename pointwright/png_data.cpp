#include "pointwright/png_data.h"

#include "core/reader.h"

#include <algorithm>
#include <cstring>

namespace pointwright {

namespace {

const unsigned char PngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

unsigned BigEndian32(const unsigned char *bytes) {
    return static_cast<unsigned>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

// Walks the chunks that follow a signature, from *at: the stretch from the first IDAT
// chunk's data to the end of the last one's, when there is one, with *at past the last
// whole chunk read.
bool ReadDataStretch(const ByteSpan &file, ReadOffset *at, BlockSpan *stretch) {
    bool found = false;
    size_t first = 0, last = 0;
    for (;;) {
        ReadOffset chunk = *at;
        const unsigned char *head = TakeBytes(&file, &chunk, 8);
        if (!head)
            break;
        unsigned length = BigEndian32(head);
        ReadOffset data = chunk;
        if (!TakeBytes(&file, &chunk, length) || !TakeBytes(&file, &chunk, 4))
            break;
        *at = chunk;
        if (std::memcmp(head + 4, "IDAT", 4) == 0) {
            if (!found)
                first = data;
            last = static_cast<size_t>(data) + length;
            found = true;
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0)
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
