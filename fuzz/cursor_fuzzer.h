// One decoder over hostile bytes: the file is an exact-size copy, so a read past its end is
// caught, and every image that comes out must have a surface of its own size.
#ifndef FUZZ_CURSOR_FUZZER_H
#define FUZZ_CURSOR_FUZZER_H

#include "cursors/display_native.h"
#include "cursors/png.h"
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
        if (image->width <= 0 || image->height <= 0 || image->block < entry.fileBytes ||
            image->blockLength > size ||
            image->block + image->blockLength > entry.fileBytes + size)
            __builtin_trap();
        // The image the welcome page picks makes its pixels, at its own size and at the
        // drawn size (smaller pictures shown as they are, larger ones reduced); the fourth
        // byte of the last pixel is always 255: the whole surface was written. The others
        // may be PNG images whose data was never checked.
        if (image != PickPreviewImage(entry.images, PREVIEW_SIZE_CLASS, PREVIEW_COLOUR_CLASS))
            continue;
        if (image->unchecked)
            __builtin_trap();
        PicturePlacement place;
        if (!PlacePreviewPicture(image->width, image->height, &place))
            __builtin_trap();
        for (int own = 0; own < 2; own++) {
            const int width = own ? image->width : place.width;
            const int height = own ? image->height : place.height;
            if ((long long)width * height > (own ? 1 << 16 : 1 << 22))
                continue;
            auto *surface = static_cast<CompositedSurface *>(
                MakeDisplayBitmap(image->block, image->blockLength, width, height));
            if (!surface)
                __builtin_trap();
            if (surface->pixels[4 * static_cast<size_t>(width) * height - 1] != 255)
                __builtin_trap();
            ReleaseDisplayBitmap(surface);
        }
    }
    if (check)
        check(&entry);
    ReleasePreviewImages(entry.images);
    std::free(entry.fileBytes);
}

#endif
