// pointwright.exe packs with zlib alone: the cross build has neither libdeflate nor zopfli.
#include "pointwright/packers.h"

#include "pointwright/failure.h"

#include <zlib.h>

namespace pointwright {

bool HasPacker(Packer packer) { return packer == Packer::Zlib9; }

Bytes CompressZlibStream(const Bytes &block, Packer packer, const std::string &where,
                         const PackProgress &) {
    if (packer != Packer::Zlib9)
        Fail(where, "this build of pointwright packs with zlib only");
    uLongf length = compressBound(static_cast<uLong>(block.size()));
    Bytes packed(length);
    int result = compress2(packed.data(), &length, block.data(), static_cast<uLong>(block.size()),
                           Z_BEST_COMPRESSION);
    if (result != Z_OK)
        Fail(where, std::string("cannot compress the package (zlib: ") + zError(result) + ")");
    packed.resize(length);
    return packed;
}

} // namespace pointwright
