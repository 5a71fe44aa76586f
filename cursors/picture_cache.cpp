// The display bitmaps of the pictures in view. A library may hold thousands of cursors, and
// an animated one dozens of steps: making a bitmap for every image at load took hundreds of
// megabytes and ran out of the GDI objects a process may hold. A page draws only a few cells
// at a time, so a few bitmaps at the drawn size suffice, made when a cell is first drawn.
// A moving cell draws its steps again at every loop, so there is room for all the steps of
// the cells in view, apart from the still pictures' places.
#include "cursors/preview.h"

struct CachedPicture {
    const unsigned char *block; // null: a free place
    int width;
    int height;
    DisplayBitmap bitmap;       // may be null: the platform could not make it
};

// The first PICTURE_CACHE_STILL places hold still pictures, the others animation steps.
// Places of each kind are reused in the order they were filled: with more places than cells
// in view, a picture is only released once it has long left the view.
static CachedPicture Pictures[PICTURE_CACHE_SIZE];
static unsigned int NextPlace[2];  // still, step: counted from the kind's first place

DisplayBitmap CachedDisplayBitmap(const PreviewImage *image, int width, int height)
{
    if (!image)
        return 0;
    for (int i = 0; i < PICTURE_CACHE_SIZE; i++) {
        const CachedPicture *picture = &Pictures[i];
        if (picture->block == image->block && picture->width == width &&
            picture->height == height)
            return picture->bitmap;
    }
    const bool step = image->stepTime != 0;
    const unsigned int first = step ? PICTURE_CACHE_STILL : 0;
    unsigned int *next = &NextPlace[step];
    CachedPicture *place = &Pictures[first + *next];
    if (++*next == (step ? PICTURE_CACHE_SIZE - PICTURE_CACHE_STILL : PICTURE_CACHE_STILL))
        *next = 0;
    ReleaseDisplayBitmap(place->bitmap);
    place->block = image->block;
    place->width = width;
    place->height = height;
    place->bitmap = MakeDisplayBitmap(image->block, image->blockLength, width, height);
    return place->bitmap;
}

void ReleasePictureCache(bool stepsOnly)
{
    for (int i = stepsOnly ? PICTURE_CACHE_STILL : 0; i < PICTURE_CACHE_SIZE; i++) {
        ReleaseDisplayBitmap(Pictures[i].bitmap);
        Pictures[i].block = 0;
        Pictures[i].bitmap = 0;
    }
}
