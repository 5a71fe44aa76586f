// Which bytes of the package lie stored rather than packed. The installer inflates its whole
// package before its welcome page: stored data inflates at the speed of a copy, packed data
// a symbol at a time. The pixel data of PNG images is deflated already; packing it again
// saves a few percent at best, for most of the inflate time of a PNG-heavy library.
#ifndef POINTWRIGHT_STORE_RULE_H
#define POINTWRIGHT_STORE_RULE_H

#include "pointwright/files.h"

#include <string>
#include <vector>

namespace pointwright {

// PNG data that deflate shrinks by less than 2% is packed all the same while a library holds
// no more of it than this: inflating 4 MiB costs a start some 20 ms, and what it saves is
// most of what packing can save on a library of a few dozen cursors.
constexpr size_t LowSavingPackedMost = size_t(4) << 20;

// The spans of block to store, in order: the PNG image data of those of files (spans of
// block, in order) that deflate shrinks too little, weighed on threads threads (0:
// PackingThreads()), of which lowSavingPackedMost bytes at most, the best savers first, are
// packed all the same. Fails naming where when memory runs out.
std::vector<BlockSpan> SpansToStore(const Bytes &block, const std::vector<BlockSpan> &files,
                                    const std::string &where, unsigned threads = 0,
                                    size_t lowSavingPackedMost = LowSavingPackedMost);

} // namespace pointwright

#endif
