// Off Windows a display bitmap is the composited surface itself, a plain allocation.
#include "cursors/preview.h"

#include <stdlib.h>

void ReleaseDisplayBitmap(DisplayBitmap bitmap)
{
    free(bitmap);
}
