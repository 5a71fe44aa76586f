#include "pointwright/store_rule.h"

#include "pointwright/packers.h"
#include "pointwright/parallel.h"

#include <algorithm>
#include <numeric>


namespace pointwright {

namespace {

// Below this much PNG data a file is packed whole: it takes no time worth saving to inflate,
// while every stored stretch costs its block headers and a fresh start for the run after it.
constexpr size_t StoredDataLeast = 4096;

// The least part of its PNG data that packing must save for a file's PNG data to be packed.
constexpr double SavingLeast = 0.02;

// The PNG data of the file at span of block to store: all of it, when libdeflate at the
// default packer's level shrinks it (with the stored blocks' headers counted) by less than
// SavingLeast; else none.
std::vector<BlockSpan> FileDataToStore(const Bytes &block, const BlockSpan &file,
                                       const std::string &where) {
    const unsigned char *bytes = block.data() + file.offset;
    std::vector<BlockSpan> spans = PngDataSpans(bytes, file.size);
    Bytes data;
    for (const BlockSpan &span : spans)
        data.insert(data.end(), bytes + span.offset, bytes + span.offset + span.size);
    if (data.size() < StoredDataLeast)
        return {};
    size_t packed = DeflateRun(data.data(), 0, data.size(), Packer::Libdeflate, where).size();
    double stored = static_cast<double>(data.size() + 5 * spans.size());
    if (static_cast<double>(packed) <= stored * (1 - SavingLeast))
        return {};
    for (BlockSpan &span : spans)
        span.offset += file.offset;
    return spans;
}

} // namespace

std::vector<BlockSpan> SpansToStore(const Bytes &block, const std::vector<BlockSpan> &files,
                                    const std::string &where, unsigned threads) {
    std::vector<std::vector<BlockSpan>> perFile(files.size());
    // The largest files first, so that the threads finish together.
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return files[a].size > files[b].size; });
    RunTasks(files.size(), threads ? threads : PackingThreads(), [&](size_t task) {
        size_t index = order[task];
        const BlockSpan &file = files[index];
        if (file.offset <= block.size() && file.size <= block.size() - file.offset)
            perFile[index] = FileDataToStore(block, file, where);
    });
    std::vector<BlockSpan> stored;
    for (const std::vector<BlockSpan> &spans : perFile)
        stored.insert(stored.end(), spans.begin(), spans.end());
    return stored;
}

} // namespace pointwright
