// pointwright's search for the PNG image data in a cursor file, over hostile bytes: every
// stretch it gives lies inside the file, after a PNG signature and the chunk header before
// it, and after the stretch before it. Seed with cursor files (../shared/corpus).
#include "pointwright/png_data.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static const unsigned char signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    size_t after = 0; // where the stretch before ends
    for (const pointwright::BlockSpan &span : pointwright::PngDataSpans(data, size)) {
        if (span.size == 0 || span.offset > size || span.size > size - span.offset ||
            span.offset < after + 16 || std::memcmp(data + span.offset - 4, "IDAT", 4) != 0)
            std::abort();
        // A signature lies somewhere between the stretch before and this one.
        bool signatureFound = false;
        for (size_t at = after; at + 8 <= span.offset && !signatureFound; ++at)
            signatureFound = std::memcmp(data + at, signature, 8) == 0;
        if (!signatureFound)
            std::abort();
        after = span.offset + span.size;
    }
    return 0;
}
