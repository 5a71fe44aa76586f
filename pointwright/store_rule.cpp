#include "pointwright/store_rule.h"

#include "core/reader.h"
#include "pointwright/packers.h"
#include "pointwright/parallel.h"

#include <algorithm>
#include <cstring>

namespace pointwright {

namespace {

const unsigned char PngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Below this much PNG data a file is packed whole: it takes no time worth saving to inflate,
// while every stored stretch costs its block headers and a fresh start for the run after it.
constexpr size_t StoredDataLeast = 4096;

// The least part of its PNG data that packing must save for a file's PNG data to be packed.
constexpr double SavingLeast = 0.02;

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

// The PNG data of the file at span of block to store: all of it, when libdeflate at the
// default packer's level shrinks it (with the stored blocks' headers counted) by less than
// SavingLeast; else none.
std::vector<BlockSpan> FileDataToStore(const Bytes &block, const BlockSpan &file) {
    const unsigned char *bytes = block.data() + file.offset;
    std::vector<BlockSpan> spans = PngDataSpans(bytes, file.size);
    Bytes data;
    for (const BlockSpan &span : spans)
        data.insert(data.end(), bytes + span.offset, bytes + span.offset + span.size);
    if (data.size() < StoredDataLeast)
        return {};
    size_t packed = DeflateRun(data.data(), 0, data.size(), Packer::Libdeflate, "").size();
    double stored = static_cast<double>(data.size() + 5 * spans.size());
    if (static_cast<double>(packed) <= stored * (1 - SavingLeast))
        return {};
    for (BlockSpan &span : spans)
        span.offset += file.offset;
    return spans;
}

} // namespace

std::vector<BlockSpan> PngDataSpans(const unsigned char *file, size_t size) {
    std::vector<BlockSpan> spans;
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

std::vector<BlockSpan> SpansToStore(const Bytes &block, const std::vector<BlockSpan> &files,
                                    unsigned threads) {
    std::vector<std::vector<BlockSpan>> perFile(files.size());
    RunTasks(files.size(), threads ? threads : PackingThreads(), [&](size_t index) {
        const BlockSpan &file = files[index];
        if (file.offset <= block.size() && file.size <= block.size() - file.offset)
            perFile[index] = FileDataToStore(block, file);
    });
    std::vector<BlockSpan> stored;
    for (const std::vector<BlockSpan> &spans : perFile)
        stored.insert(stored.end(), spans.begin(), spans.end());
    return stored;
}

} // namespace pointwright
