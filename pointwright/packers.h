// Packing the package block as one zlib stream, the form the installer's inflate reads.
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

// Reports how many of the block's bytes are packed so far (a packer may never call it).
using PackProgress = std::function<void(size_t packed, size_t total)>;

// False when this build of pointwright has no such packer.
bool HasPacker(Packer packer);

// The block as one zlib stream at zlib's level 9. Fails naming where when zlib cannot.
Bytes PackWithZlib9(const Bytes &block, const std::string &where);

// The block as one zlib stream. Fails naming where when the packer cannot.
Bytes CompressZlibStream(const Bytes &block, Packer packer, const std::string &where,
                         const PackProgress &progress = nullptr);

} // namespace pointwright

#endif
