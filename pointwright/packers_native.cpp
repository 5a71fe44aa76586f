// The native pointwright packs with libdeflate (level 12, its strongest) by default and with
// zopfli under --best; zlib level 9 stays for comparison. All three write one zlib stream.
#include "pointwright/packers.h"

#include "pointwright/failure.h"

#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <zlib.h>
#include <zopfli/deflate.h>
#include <zopfli/zopfli.h>

namespace pointwright {

namespace {

Bytes WithLibdeflate(const Bytes &block, const std::string &where) {
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(12), libdeflate_free_compressor);
    if (!compressor)
        Fail(where, "cannot compress the package (out of memory)");
    Bytes packed(libdeflate_zlib_compress_bound(compressor.get(), block.size()));
    size_t length = libdeflate_zlib_compress(compressor.get(), block.data(), block.size(),
                                             packed.data(), packed.size());
    if (length == 0)
        Fail(where, "cannot compress the package (libdeflate failed)");
    packed.resize(length);
    return packed;
}

void PutBigEndian32(Bytes &out, unsigned long value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

// zopfli's own zlib wrapper, done here part by part so that a long run can show how far it
// is: each part is deflated with the bytes before it as its window, as zopfli does inside.
Bytes WithZopfli(const Bytes &block, const PackProgress &progress) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    // No cap on how many blocks a part is split into: on the classic corpus cursors this
    // packs 0.27% smaller than zopfli's default of 15, for a fifth more time.
    options.blocksplittingmax = 0;
    const size_t part = 1000000;
    unsigned char bit = 0, *out = nullptr;
    size_t outSize = 0;
    size_t at = 0;
    do {
        size_t end = block.size() - at > part ? at + part : block.size();
        ZopfliDeflatePart(&options, 2, end == block.size(), block.data(), at, end, &bit, &out,
                          &outSize);
        at = end;
        if (progress)
            progress(at, block.size());
    } while (at < block.size());
    Bytes packed = {0x78, 0xDA}; // deflate, 32 KiB window, strongest level
    packed.insert(packed.end(), out, out + outSize);
    std::free(out);
    PutBigEndian32(packed,
                   adler32(adler32(0, nullptr, 0), block.data(), static_cast<uInt>(block.size())));
    return packed;
}

} // namespace

bool HasPacker(Packer) { return true; }

Bytes CompressZlibStream(const Bytes &block, Packer packer, const std::string &where,
                         const PackProgress &progress) {
    switch (packer) {
    case Packer::Zlib9:
        return PackWithZlib9(block, where);
    case Packer::Libdeflate:
        return WithLibdeflate(block, where);
    case Packer::Zopfli:
        return WithZopfli(block, progress);
    }
    Fail(where, "unknown packer");
}

} // namespace pointwright
