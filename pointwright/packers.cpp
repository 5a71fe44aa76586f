#include "pointwright/packers.h"

#include "pointwright/failure.h"

#include <algorithm>
#include <cstdlib>
#include <libdeflate.h>
#include <memory>
#include <zlib.h>
#include <zopfli/deflate.h>
#include <zopfli/zopfli.h>

namespace pointwright {

namespace {

// Below this length a run that follows other data is also packed by zlib with its window.
// On the corpus's PNG cursors, whose PNG data lies mostly stored, this packs 1.7% smaller;
// no longer run of the corpus packed smaller by zlib than by libdeflate without the window.
constexpr size_t ShortRun = 65536;

Bytes WithZlib9(const unsigned char *block, size_t start, size_t end, const std::string &where) {
    Bytes run;
    int result = ZlibDeflate(block, start, end, Z_BEST_COMPRESSION, true, &run);
    if (result != Z_STREAM_END)
        Fail(where, std::string("cannot compress the package (zlib: ") + zError(result) + ")");
    return run;
}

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

Bytes WithZopfli(const unsigned char *block, size_t start, size_t end) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    // No cap on how many blocks a run is split into: on the classic corpus cursors this
    // packs 0.27% smaller than zopfli's default of 15, for a fifth more time.
    options.blocksplittingmax = 0;
    unsigned char bit = 0, *out = nullptr;
    size_t outSize = 0;
    ZopfliDeflatePart(&options, 2, 1, block, start, end, &bit, &out, &outSize);
    Bytes run(out, out + outSize);
    std::free(out);
    return run;
}

Bytes Smaller(Bytes a, Bytes b) { return b.size() < a.size() ? std::move(b) : std::move(a); }

} // namespace

int ZlibDeflate(const unsigned char *block, size_t start, size_t end, int level, bool window,
                Bytes *out) {
    z_stream stream{};
    int result = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        return result;
    size_t history = std::min(start, DeflateWindow);
    if (window && history > 0)
        deflateSetDictionary(&stream, block + start - history, static_cast<uInt>(history));
    out->resize(deflateBound(&stream, static_cast<uLong>(end - start)));
    stream.next_in = const_cast<unsigned char *>(block + start);
    stream.avail_in = static_cast<uInt>(end - start);
    stream.next_out = out->data();
    stream.avail_out = static_cast<uInt>(out->size());
    result = deflate(&stream, Z_FINISH);
    out->resize(out->size() - stream.avail_out);
    deflateEnd(&stream);
    return result;
}

Bytes DeflateRun(const unsigned char *block, size_t start, size_t end, Packer packer,
                 const std::string &where) {
    if (packer == Packer::Zlib9)
        return WithZlib9(block, start, end, where);
    Bytes run = WithLibdeflate(block + start, end - start, where);
    // After other data, a short run is mostly what libdeflate cannot do well: the little
    // between two stretches of stored PNG data (a frame's headers, a file's entry fields),
    // which refers back into the data before it. zlib can be given that window. zopfli could
    // too, but it takes some 20 ms for any run, however short, to save a byte or two.
    if (start > 0 && end - start < ShortRun)
        return Smaller(std::move(run), WithZlib9(block, start, end, where));
    if (packer == Packer::Libdeflate)
        return run;
    // zopfli is nearly always the smaller, but not always: --best is never larger than the
    // default.
    return Smaller(std::move(run), WithZopfli(block, start, end));
}

} // namespace pointwright
