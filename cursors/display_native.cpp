// Off Windows a display bitmap is the composited surface itself, one plain allocation with
// the pixels right after the record.
#include "cursors/display_native.h"
#include "cursors/preview.h"

#include <stdlib.h>

static unsigned int Background = 0xFFFFFF;

void SetDisplayBackground(unsigned char red, unsigned char green, unsigned char blue)
{
    Background = red | (unsigned int)green << 8 | (unsigned int)blue << 16;
}

DisplayBitmap MakeDisplayBitmap(const unsigned char *block, unsigned int length)
{
    ImageLayout layout;
    if (!block || !MeasureImageBlock(block, length, &layout))
        return 0;
    CompositedSurface *surface =
        (CompositedSurface *)malloc(sizeof(CompositedSurface) + (size_t)layout.surfaceSize);
    if (!surface)
        return 0;
    surface->width = layout.width;
    surface->height = layout.height;
    surface->pixels = (unsigned char *)(surface + 1);
    CompositeImage(block, &layout, Background, surface->pixels);
    return surface;
}

void ReleaseDisplayBitmap(DisplayBitmap bitmap)
{
    free(bitmap);
}

// Nobody is there to see a message box; the caller still gets null and goes on.
void ReportOutOfMemory()
{
}
