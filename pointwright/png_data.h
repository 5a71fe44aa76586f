// Where the PNG images in a cursor file keep their pixel data: bytes that are deflated
// already, which the package stores rather than packs again when packing saves too little.
#ifndef POINTWRIGHT_PNG_DATA_H
#define POINTWRIGHT_PNG_DATA_H

#include "pointwright/files.h"

#include <cstddef>
#include <vector>

namespace pointwright {

// For each PNG stream in a cursor file (found by its signature, wherever it lies, so in the
// frames of animated cursors too), the stretch from its first IDAT chunk's data to the end
// of its last IDAT chunk's data, relative to the file, in order. A damaged stream gives what
// lies before the damage.
std::vector<BlockSpan> PngDataSpans(const unsigned char *file, size_t size);

} // namespace pointwright

#endif
