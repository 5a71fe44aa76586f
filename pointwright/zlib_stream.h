// The package block as one zlib stream in which the files that do not compress lie stored.
// A PNG image is deflated already: packing it again saves a few percent, yet its inflation
// still decodes every byte as a Huffman-coded literal, one symbol at a time, while a stored
// block inflates at the speed of a copy. The installer inflates its package before its
// welcome page, so a library of such files starts several times faster stored.
#ifndef POINTWRIGHT_ZLIB_STREAM_H
#define POINTWRIGHT_ZLIB_STREAM_H

#include "pointwright/files.h"
#include "pointwright/packers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pointwright {

// A stretch of the package block: where a file lies in it.
struct BlockSpan {
    size_t offset = 0;
    size_t size = 0;
};

// True for a file the package should hold stored rather than packed: one that deflate shrinks
// by less than an eighth, and that is large enough for storing to matter.
bool StoreUnpacked(const unsigned char *file, size_t size);

// Those of files (spans of block) that StoreUnpacked picks, in their order.
std::vector<BlockSpan> FilesToStore(const Bytes &block, const std::vector<BlockSpan> &files);

// Where a raw deflate run made by a packer ends its data: the bit (counted from the run's
// first byte, least significant bit first) holding its last block's BFINAL flag, and the bit
// just after its last block.
struct RunEnd {
    uint64_t finalFlagBit = 0;
    uint64_t endBit = 0;
};
RunEnd FindRunEnd(const Bytes &run, const std::string &where);

// The block as one zlib stream: each span of stored (in order, not overlapping) lies in
// stored blocks, and each stretch between them is one run made by packer. A block without
// stored spans is exactly the stream the packer makes of it whole.
Bytes CompressZlibStream(const Bytes &block, const std::vector<BlockSpan> &stored, Packer packer,
                         const std::string &where, const PackProgress &progress = nullptr);

} // namespace pointwright

#endif
