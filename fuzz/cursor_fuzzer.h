// One decoder over hostile bytes: the file is an exact-size copy, so a read past its end is
// caught, and every image that comes out must have a surface of its own size.
#ifndef FUZZ_CURSOR_FUZZER_H
#define FUZZ_CURSOR_FUZZER_H

#include "cursors/display_native.h"
#include "package/package.h"

#include <cstdlib>
#include <cstring>

// check, when given, sees the decoded entry before it is released.
inline void FuzzDecoder(void (*decode)(CursorEntry *), const unsigned char *data, size_t size,
                        void (*check)(const CursorEntry *) = nullptr)
{
    CursorEntry entry{};
    entry.fileSize = static_cast<unsigned int>(size);
    entry.fileBytes = static_cast<unsigned char *>(std::malloc(size ? size : 1));
    if (!entry.fileBytes)
        return;
    if (size)
        std::memcpy(entry.fileBytes, data, size);
    decode(&entry);
    for (PreviewImage *image = entry.images; image; image = image->next) {
        auto *surface = static_cast<const CompositedSurface *>(image->bitmap);
        if (image->width <= 0 || image->height <= 0 || !surface ||
            surface->width != image->width || surface->height != image->height)
            __builtin_trap();
        // The last pixel's fourth byte is always 255: the whole surface was written.
        if (surface->pixels[4 * static_cast<size_t>(surface->width) * surface->height - 1] != 255)
            __builtin_trap();
    }
    if (check)
        check(&entry);
    ReleasePreviewImages(entry.images);
    std::free(entry.fileBytes);
}

#endif
