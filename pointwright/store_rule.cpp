#include "pointwright/store_rule.h"

#include "pointwright/packers.h"
#include "pointwright/parallel.h"
#include "pointwright/png_data.h"

#include <algorithm>
#include <numeric>


namespace pointwright {

namespace {

// Below this much PNG data a file is packed whole: it takes no time worth saving to inflate,
// while every stored stretch costs its block headers and a fresh start for the run after it.
constexpr size_t StoredDataLeast = 4096;

// The least part of its PNG data that packing must save for a file's PNG data to be packed
// wherever it stands: 2%, as a fraction of whole numbers, so that every build weighs alike.
constexpr unsigned long long SavingLeastParts = 1, SavingLeastOf = 50;

// What packing a file's PNG data would give. Savings are compared as fractions of whole
// numbers: floating point could rank two files apart in the two builds.
struct Weighed {
    std::vector<BlockSpan> spans; // of the block
    unsigned long long data = 0;  // bytes of PNG data
    unsigned long long stored = 0, packed = 0; // its bytes stored (blocks' headers counted), packed

    bool Saves() const { return packed < stored; }
    // Saves less than SavingLeast: packed > stored * (1 - parts / of).
    bool SavesLittle() const {
        return packed * SavingLeastOf > stored * (SavingLeastOf - SavingLeastParts);
    }
    // Saves a larger part of its data than other, both saving: (stored - packed) / stored
    // against other's, cross-multiplied (each factor is below 2^32 in any package).
    bool SavesMoreThan(const Weighed &other) const {
        return (stored - packed) * other.stored > (other.stored - other.packed) * stored;
    }
};

Weighed WeighFileData(const Bytes &block, const BlockSpan &file, const std::string &where) {
    const unsigned char *bytes = block.data() + file.offset;
    Weighed weighed;
    weighed.spans = PngDataSpans(bytes, file.size);
    Bytes data;
    for (const BlockSpan &span : weighed.spans)
        data.insert(data.end(), bytes + span.offset, bytes + span.offset + span.size);
    weighed.data = data.size();
    if (data.size() < StoredDataLeast)
        return weighed;
    weighed.packed = DeflateRun(data.data(), 0, data.size(), Packer::Libdeflate, where).size();
    weighed.stored = data.size() + 5 * weighed.spans.size();
    for (BlockSpan &span : weighed.spans)
        span.offset += file.offset;
    return weighed;
}

} // namespace

std::vector<BlockSpan> SpansToStore(const Bytes &block, const std::vector<BlockSpan> &files,
                                    const std::string &where, unsigned threads,
                                    size_t lowSavingPackedMost) {
    std::vector<Weighed> weighed(files.size());
    // The largest files first, so that the threads finish together.
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return files[a].size > files[b].size; });
    RunTasks(files.size(), threads, [&](size_t task) {
        size_t index = order[task];
        const BlockSpan &file = files[index];
        if (file.offset <= block.size() && file.size <= block.size() - file.offset)
            weighed[index] = WeighFileData(block, file, where);
    });
    // Data that saves less than SavingLeast is packed while the library holds little of it,
    // the best savers first; beyond that it lies stored, and so does data that packing
    // would not shrink at all.
    std::vector<size_t> lowSavers;
    for (size_t index = 0; index < weighed.size(); ++index)
        if (weighed[index].data >= StoredDataLeast && weighed[index].SavesLittle())
            lowSavers.push_back(index);
    std::stable_sort(lowSavers.begin(), lowSavers.end(), [&](size_t a, size_t b) {
        const Weighed &first = weighed[a], &second = weighed[b];
        if (first.Saves() != second.Saves())
            return first.Saves();
        return first.Saves() && first.SavesMoreThan(second);
    });
    std::vector<bool> store(weighed.size(), false);
    unsigned long long packedLow = 0;
    for (size_t index : lowSavers) {
        const Weighed &file = weighed[index];
        if (file.Saves() && file.data <= lowSavingPackedMost - packedLow)
            packedLow += file.data;
        else
            store[index] = true;
    }
    std::vector<BlockSpan> stored;
    for (size_t index = 0; index < weighed.size(); ++index)
        if (store[index])
            stored.insert(stored.end(), weighed[index].spans.begin(), weighed[index].spans.end());
    return stored;
}

} // namespace pointwright
