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
    unsigned int lastUse;
};

static CachedPicture Pictures[PICTURE_CACHE_SIZE];
static unsigned int UseCount;

DisplayBitmap CachedDisplayBitmap(const PreviewImage *image, int width, int height)
{
    if (!image)
        return 0;
    CachedPicture *place = &Pictures[0];
    for (int i = 0; i < PICTURE_CACHE_SIZE; i++) {
        CachedPicture *picture = &Pictures[i];
        if (picture->image == image && picture->width == width && picture->height == height) {
            picture->lastUse = ++UseCount;
            return picture->bitmap;
        }
        // A free place, else the least recently drawn.
        if (place->image && (!picture->image || picture->lastUse < place->lastUse))
            place = picture;
    }
    ReleaseDisplayBitmap(place->bitmap);
    place->image = image;
    place->width = width;
    place->height = height;
    place->bitmap = MakeDisplayBitmap(image->block, image->blockLength, width, height);
    place->lastUse = ++UseCount;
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
