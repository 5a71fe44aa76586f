// Off Windows a display bitmap is the composited surface itself, one plain allocation with
// the pixels right after the record.
#include "cursors/display_native.h"
#include "cursors/preview.h"

#include <stdlib.h>

static unsigned int Background = 0xFFFFFF;
static unsigned int Live;

unsigned int LiveDisplayBitmaps()
{
    return Live;
}

void SetDisplayBackground(unsigned char red, unsigned char green, unsigned char blue)
{
    Background = red | (unsigned int)green << 8 | (unsigned int)blue << 16;
}

DisplayBitmap MakeDisplayBitmap(const unsigned char *block, unsigned int length, int width,
                                int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const size_t bytes = (size_t)width * (size_t)height * 4;
    CompositedSurface *surface = (CompositedSurface *)malloc(sizeof(CompositedSurface) + bytes);
    if (!surface)
        return 0;
    surface->width = width;
    surface->height = height;
    surface->pixels = (unsigned char *)(surface + 1);
    if (!MakeImagePixels(block, length, width, height, Background, surface->pixels)) {
        free(surface);
        return 0;
    }
    Live++;
    return surface;
}

void ReleaseDisplayBitmap(DisplayBitmap bitmap)
{
    Live -= bitmap != 0;
    free(bitmap);
}

// Nobody is there to see a message box; the caller still gets null and goes on.
void ReportOutOfMemory()
{
}
