// The native pointwright packs with libdeflate (level 12, its strongest) by default and with
// zopfli under --best; zlib level 9 stays for comparison.
#include "pointwright/packers.h"

#include "pointwright/failure.h"

#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <zopfli/deflate.h>
#include <zopfli/zopfli.h>

namespace pointwright {

namespace {

Bytes WithLibdeflate(const unsigned char *data, size_t size, const std::string &where) {
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(12), libdeflate_free_compressor);
    if (!compressor)
        Fail(where, "cannot compress the package (out of memory)");
    Bytes run(libdeflate_deflate_compress_bound(compressor.get(), size));
    size_t length =
        libdeflate_deflate_compress(compressor.get(), data, size, run.data(), run.size());
    if (length == 0)
        Fail(where, "cannot compress the package (libdeflate failed)");
    run.resize(length);
    return run;
}

// Deflated part by part so that a long run can show how far it is: each part is deflated
// with the bytes before it as its window, as zopfli does inside.
Bytes WithZopfli(const unsigned char *data, size_t size, const PackProgress &progress) {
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
        size_t end = size - at > part ? at + part : size;
        ZopfliDeflatePart(&options, 2, end == size, data, at, end, &bit, &out, &outSize);
        at = end;
        if (progress)
            progress(at, size);
    } while (at < size);
    Bytes run(out, out + outSize);
    std::free(out);
    return run;
}

} // namespace

bool HasPacker(Packer) { return true; }

Bytes DeflateRun(const unsigned char *data, size_t size, Packer packer, const std::string &where,
                 const PackProgress &progress) {
    switch (packer) {
    case Packer::Zlib9:
        return DeflateRunWithZlib9(data, size, where);
    case Packer::Libdeflate:
        return WithLibdeflate(data, size, where);
    case Packer::Zopfli:
        return WithZopfli(data, size, progress);
    }
    Fail(where, "unknown packer");
}

} // namespace pointwright
