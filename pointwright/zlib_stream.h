// The package block as one zlib stream, made of runs that packers deflate independently and
// of stretches that lie stored. Long stretches to pack are cut into runs of about 2 MiB that
// are packed side by side on every core; where the cuts fall depends on the block alone, so
// the stream's bytes do not depend on how many threads made it.
#ifndef POINTWRIGHT_ZLIB_STREAM_H
#define POINTWRIGHT_ZLIB_STREAM_H

#include "pointwright/files.h"
#include "pointwright/packers.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pointwright {

// Where a raw deflate run made by a packer ends its data: the bit (counted from the run's
// first byte, least significant bit first) holding its last block's BFINAL flag, and the bit
// just after its last block. The run packs the bytes that follow the historySize bytes
// before history, and may refer back into them.
struct RunEnd {
    uint64_t finalFlagBit = 0;
    uint64_t endBit = 0;
};
RunEnd FindRunEnd(const Bytes &run, const unsigned char *history, size_t historySize,
                  const std::string &where);

// Reports how many bytes of the block are packed (or stored) so far; called from the
// packing threads, one call at a time.
using PackProgress = std::function<void(size_t packed, size_t total)>;

// The length of stretch above which packer's stretches are cut into several runs. A run
// of libdeflate's starts without the window of the bytes before it, so its runs are long:
// 2 MiB, and cut where a file starts, pack 28 MB of classic cursors no larger than one run.
// zlib and zopfli start every run with that window, and a cut costs them a block header:
// their runs are of 256 KiB, so that even a small library keeps every thread busy (zopfli
// packs the classic corpus cursors 0.1% smaller so than in runs of 2 MiB, as of each run it
// keeps what is smaller, its own or libdeflate's).
size_t RunBytesMax(Packer packer);

// The block as one zlib stream: each span of stored (in order, not overlapping) lies in
// stored blocks, and each stretch between them is packed by packer, as one run or, when
// longer than RunBytesMax, as runs of about equal length cut where files (spans of block)
// start, on threads threads (0: PackingThreads()). A block of at most RunBytesMax without
// stored spans is exactly the stream the packer makes of it whole.
Bytes CompressZlibStream(const Bytes &block, const std::vector<BlockSpan> &files,
                         const std::vector<BlockSpan> &stored, Packer packer,
                         const std::string &where, const PackProgress &progress = nullptr,
                         unsigned threads = 0);

} // namespace pointwright

#endif
