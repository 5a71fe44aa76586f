// Which of a cursor's images the welcome page shows, and where in its cell. The installer
// draws with these and the authoring tool's preview too, so the two cannot drift apart.
#include "cursors/preview.h"

static const int TargetSizes[] = {16, 32, 48};
static const int TargetDepths[] = {1, 18, 33, 49};

// Each colour class's target lies next to one bit count's code (49 next to 24 bits' 48),
// so for the deepest class a 32-bit image, coded 64, ranks behind a true colour one.
static int DepthCode(unsigned int bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 32;
    case 24: return 48;
    default: return 64;
    }
}

// In 64 bits: a width or height far from the target must not wrap round and look near.
static unsigned long long Distance(long long a, long long b)
{
    return (unsigned long long)(a > b ? a - b : b - a);
}

const PreviewImage *PickPreviewImage(const PreviewImage *head, int sizeClass, int colourClass)
{
    if (sizeClass < 0 || sizeClass > 2)
        return 0;
    return PickPreviewImageNear(head, TargetSizes[sizeClass], colourClass);
}

const PreviewImage *PickPreviewImageNear(const PreviewImage *head, int size, int colourClass)
{
    if (colourClass < 0 || colourClass > 3)
        return 0;
    const int depth = TargetDepths[colourClass];
    const PreviewImage *best = 0;
    unsigned long long bestScore = 0;
    for (const PreviewImage *image = head; image; image = image->next) {
        unsigned long long score = Distance(size, image->height) +
                                   2 * Distance(DepthCode(image->bitCount), depth) +
                                   Distance(size, image->width);
        if (!best || score < bestScore) {
            best = image;
            bestScore = score;
        }
    }
    return best;
}

// A length given for 96 DPI at dpi, rounded to the nearest pixel. Lengths and DPI are
// bounded by the caller so that this stays in 32 bits (64-bit division would pull a
// library routine into the installer).
static int Scaled(int length, int dpi)
{
    return (length * dpi + 48) / 96;
}

enum { LARGEST_DPI = 9600, LARGEST_LENGTH = 0x10000 };

int PreviewTargetSize;

bool PlacePreviewPictureAt(int width, int height, int dpi, PicturePlacement *placement)
{
    if (width <= 0 || height <= 0 || dpi <= 0 || dpi > LARGEST_DPI)
        return false;
    // An image is meant for 96 DPI: above it, it is drawn as much larger as the text is. A
    // length beyond any display is as good as the largest one here: it is stretched into
    // the square or runs outside the cell either way.
    const int drawnWidth = Scaled(width < LARGEST_LENGTH ? width : LARGEST_LENGTH, dpi);
    const int drawnHeight = Scaled(height < LARGEST_LENGTH ? height : LARGEST_LENGTH, dpi);
    const int square = Scaled(48, dpi);
    // Only the width decides: a narrow but tall picture is drawn as it is.
    if (drawnWidth > square) {
        placement->left = Scaled(8, dpi);
        placement->top = Scaled(6, dpi);
        placement->width = square;
        placement->height = square;
        placement->stretched = width != square || height != square;
    } else {
        placement->left = (Scaled(64, dpi) - drawnWidth) / 2;
        placement->top = (Scaled(60, dpi) - drawnHeight) / 2;
        placement->width = drawnWidth;
        placement->height = drawnHeight;
        placement->stretched = drawnWidth != width || drawnHeight != height;
    }
    return true;
}
