// The display bitmaps of the pictures in view. A library may hold thousands of cursors, and
// an animated one dozens of steps: making a bitmap for every image at load took hundreds of
// megabytes and ran out of the GDI objects a process may hold. A page draws only a few cells
// at a time, so a few bitmaps at the drawn size suffice, made when a cell is first drawn.
#include "cursors/preview.h"

struct CachedPicture {
    const PreviewImage *image;  // null: a free place
    int width;
    int height;
    DisplayBitmap bitmap;       // may be null: the platform could not make it
};

// Places are reused in the order they were filled: with more places than cells in view, a
// picture is only released once it has long left the view.
static CachedPicture Pictures[PICTURE_CACHE_SIZE];
static unsigned int NextPlace;

DisplayBitmap CachedDisplayBitmap(const PreviewImage *image, int width, int height)
{
    if (!image)
        return 0;
    for (int i = 0; i < PICTURE_CACHE_SIZE; i++) {
        const CachedPicture *picture = &Pictures[i];
        if (picture->image == image && picture->width == width && picture->height == height)
            return picture->bitmap;
    }
    CachedPicture *place = &Pictures[NextPlace];
    NextPlace = (NextPlace + 1) % PICTURE_CACHE_SIZE;
    ReleaseDisplayBitmap(place->bitmap);
    place->image = image;
    place->width = width;
    place->height = height;
    place->bitmap = MakeDisplayBitmap(image->block, image->blockLength, width, height);
    return place->bitmap;
}

void ReleasePictureCache()
{
    for (int i = 0; i < PICTURE_CACHE_SIZE; i++) {
        ReleaseDisplayBitmap(Pictures[i].bitmap);
        Pictures[i].image = 0;
        Pictures[i].bitmap = 0;
    }
}
