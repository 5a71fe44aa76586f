#include "cursors/preview.h"

#include <windows.h>

void ReleaseDisplayBitmap(DisplayBitmap bitmap)
{
    if (bitmap)
        DeleteObject((HBITMAP)bitmap);
}
