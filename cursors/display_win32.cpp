// The display bitmap on Windows: the composited surface converted to the display's own
// format, so that painting a preview is one plain blit.
#include "cursors/preview.h"

#include <windows.h>

DisplayBitmap MakeDisplayBitmap(const unsigned char *block, unsigned int length, int width,
                                int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    BITMAPINFOHEADER header = {sizeof header, width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC surfaceContext = CreateCompatibleDC(NULL);
    void *bits = 0;
    HBITMAP surface = CreateDIBSection(surfaceContext, (BITMAPINFO *)&header, DIB_RGB_COLORS,
                                       &bits, NULL, 0);
    HBITMAP result = 0;
    HDC resultContext = 0;
    if (surface &&
        MakeImagePixels(block, length, width, height, background, (unsigned char *)bits)) {
        resultContext = CreateCompatibleDC(NULL);
        const int planes = GetDeviceCaps(resultContext, PLANES);
        const int bitsPerPixel = GetDeviceCaps(resultContext, BITSPIXEL);
        result = CreateBitmap(width, height, planes, bitsPerPixel, NULL);
        if (result) {
            HGDIOBJ oldSurface = SelectObject(surfaceContext, surface);
            HGDIOBJ oldResult = SelectObject(resultContext, result);
            BitBlt(resultContext, 0, 0, width, height, surfaceContext, 0, 0, SRCCOPY);
            SelectObject(surfaceContext, oldSurface);
            SelectObject(resultContext, oldResult);
        }
    }
    // Deleting a null context or object does nothing, which spares the checks.
    DeleteDC(surfaceContext);
    DeleteDC(resultContext);
    DeleteObject(surface);
    return result;
}

void ReleaseDisplayBitmap(DisplayBitmap bitmap)
{
    if (bitmap)
        DeleteObject((HBITMAP)bitmap);
}

void ReportOutOfMemory()
{
    MessageBoxA(NULL, "Out of memory to perform operation.", "Fatal error", MB_ICONERROR);
}
