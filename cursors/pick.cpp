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
    if (sizeClass < 0 || sizeClass > 2 || colourClass < 0 || colourClass > 3)
        return 0;
    const int size = TargetSizes[sizeClass], depth = TargetDepths[colourClass];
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

bool PlacePreviewPicture(int width, int height, int pictureSize, PicturePlacement *placement)
{
    if (width <= 0 || height <= 0 || pictureSize <= 0)
        return false;
    const int boxWidth = pictureSize + 16, boxHeight = pictureSize + 12;
    // Only the width decides: a narrow but tall picture is drawn as it is.
    if (width > pictureSize) {
        placement->left = 8;
        placement->top = 6;
        placement->width = pictureSize;
        placement->height = pictureSize;
        placement->stretched = true;
    } else {
        placement->left = (boxWidth - width) / 2;
        placement->top = (boxHeight - height) / 2;
        placement->width = width;
        placement->height = height;
        placement->stretched = false;
    }
    return true;
}
