// zlib at level 9: the packer every build of pointwright has, and the measure of the others.
#include "pointwright/packers.h"

#include "pointwright/failure.h"

#include <zlib.h>

namespace pointwright {

Bytes PackWithZlib9(const Bytes &block, const std::string &where) {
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
