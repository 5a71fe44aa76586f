// The packers that deflate the package: each makes a raw deflate run of some bytes, ending
// with a final block; pointwright/zlib_stream.h joins runs and stored files into one stream.
#ifndef POINTWRIGHT_PACKERS_H
#define POINTWRIGHT_PACKERS_H

#include "pointwright/files.h"

#include <functional>
#include <string>

namespace pointwright {

enum class Packer {
    Zlib9,      // zlib at level 9: what every build can do
    Libdeflate, // libdeflate at level 12: the default
    Zopfli,     // zopfli: --best, slowest and smallest
};

// Reports how many of the bytes are packed so far (a packer may never call it).
using PackProgress = std::function<void(size_t packed, size_t total)>;

// False when this build of pointwright has no such packer.
bool HasPacker(Packer packer);

// size bytes at data as a raw deflate run whose last block is final, by packer, which this
// build must have. Fails naming where when the packer cannot.
Bytes DeflateRun(const unsigned char *data, size_t size, Packer packer, const std::string &where,
                 const PackProgress &progress = nullptr);

// The same by zlib at level 9, the packer every build has.
Bytes DeflateRunWithZlib9(const unsigned char *data, size_t size, const std::string &where);

} // namespace pointwright

#endif
