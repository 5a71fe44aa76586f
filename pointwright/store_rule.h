// Which bytes of the package lie stored rather than packed. The installer inflates its whole
// package before its welcome page: stored data inflates at the speed of a copy, packed data
// a symbol at a time. The pixel data of PNG images is deflated already; packing it again
// saves a few percent at best, for most of the inflate time of a PNG-heavy library.
#ifndef POINTWRIGHT_STORE_RULE_H
#define POINTWRIGHT_STORE_RULE_H

#include "pointwright/files.h"
#include "pointwright/zlib_stream.h"

#include <vector>

namespace pointwright {

// Where the PNG streams in a cursor file (found by their signature, wherever they lie) keep
// their image data: for each stream, from its first IDAT chunk's data to the end of its last
// IDAT chunk's data, relative to the file, in order. A damaged stream gives what lies
// before the damage.
std::vector<BlockSpan> PngDataSpans(const unsigned char *file, size_t size);

// The spans of block to store, in order: the PNG image data of those of files (spans of
// block, in order) that deflate shrinks too little, weighed on threads threads (0:
// PackingThreads()).
std::vector<BlockSpan> SpansToStore(const Bytes &block, const std::vector<BlockSpan> &files,
                                    unsigned threads = 0);

} // namespace pointwright

#endif
