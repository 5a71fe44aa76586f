// zlib at level 9: the packer every build of pointwright has, and the measure of the others.
#include "pointwright/packers.h"

#include "pointwright/failure.h"

#include <zlib.h>

namespace pointwright {

Bytes DeflateRunWithZlib9(const unsigned char *data, size_t size, const std::string &where) {
    z_stream stream{};
    // Raw deflate with zlib's own window and memory level, as compress2 packs.
    int result =
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        Fail(where, std::string("cannot compress the package (zlib: ") + zError(result) + ")");
    Bytes run(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<unsigned char *>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = run.data();
    stream.avail_out = static_cast<uInt>(run.size());
    result = deflate(&stream, Z_FINISH);
    size_t length = run.size() - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        Fail(where, std::string("cannot compress the package (zlib: ") + zError(result) + ")");
    run.resize(length);
    return run;
}

} // namespace pointwright
