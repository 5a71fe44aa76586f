// pointwright.exe packs with zlib alone: the cross build has neither libdeflate nor zopfli.
#include "pointwright/packers.h"

#include "pointwright/failure.h"

namespace pointwright {

bool HasPacker(Packer packer) { return packer == Packer::Zlib9; }

Bytes DeflateRun(const unsigned char *data, size_t size, Packer packer, const std::string &where,
                 const PackProgress &) {
    if (packer != Packer::Zlib9)
        Fail(where, "this build of pointwright packs with zlib only");
    return DeflateRunWithZlib9(data, size, where);
}

} // namespace pointwright
