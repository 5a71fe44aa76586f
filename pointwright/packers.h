// The packers that deflate the package: each makes a raw deflate run of a stretch of the
// block, ending with a final block; pointwright/zlib_stream.h joins runs and stored data
// into one stream. Every build of pointwright has all three, built from the same sources,
// so that both make the same bytes.
#ifndef POINTWRIGHT_PACKERS_H
#define POINTWRIGHT_PACKERS_H

#include "pointwright/files.h"

#include <string>

namespace pointwright {

enum class Packer {
    Zlib9,      // zlib at level 9: the measure of the others
    Libdeflate, // libdeflate at level 12: the default
    Zopfli,     // zopfli: --best, slowest and smallest
};

// Deflate's window: how far back a run may refer.
constexpr size_t DeflateWindow = 32768;

// Packs block[start, end) into *out as a raw deflate run whose last block is final, with zlib
// at level (and its own window size and memory level, as compress2 packs), given the
// window's worth of bytes before start as history when window is set. Returns zlib's result:
// Z_STREAM_END when the run is whole.
int ZlibDeflate(const unsigned char *block, size_t start, size_t end, int level, bool window,
                Bytes *out);

// The bytes block[start, end) as a raw deflate run whose last block is final. The bytes
// before start are already in the stream: the run may refer back into their last 32 KiB,
// deflate's window, as zlib and zopfli do; libdeflate cannot be given them, and packs the
// stretch as if it began the stream. Fails naming where when the packer cannot.
Bytes DeflateRun(const unsigned char *block, size_t start, size_t end, Packer packer,
                 const std::string &where);

} // namespace pointwright

#endif
