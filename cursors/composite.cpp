// The pixels of a preview: one cursor image composited over the window colour. The same code
// runs in the installer, the tests, the fuzzers and the authoring tool, so the pixel values
// hold on every platform; only turning the surface into something drawable is per platform.
#include "cursors/preview.h"

bool MeasureImageBlock(const unsigned char *block, unsigned int length, ImageLayout *layout)
{
    ByteSpan span = {block, length};
    ReadOffset offset = 0;
    unsigned int headerSize, width, height, bitCount;
    if (!ReadUint32(&span, &offset, &headerSize) || headerSize != 40 ||
        !ReadUint32(&span, &offset, &width) || !ReadUint32(&span, &offset, &height) ||
        !MoveReadOffset(&span, &offset, 2, MOVE_ADVANCE) || !ReadUint16(&span, &offset, &bitCount))
        return false;
    layout->width = (int)width;
    layout->height = (int)height / 2;
    layout->bitCount = bitCount;
    // A top-down (negative) or empty image has no rows the preview could show.
    if (layout->width <= 0 || layout->height <= 0)
        return false;
    layout->paletteSize = bitCount == 1 ? 8 : bitCount == 4 ? 64 : bitCount == 8 ? 1024 : 0;

    // A size that does not fit 32 bits belongs to no block in a buffer, and wrapping round
    // would make a huge image look small enough to fit.
    unsigned int xorBits, rows, blockSize, pixels, surfaceSize;
    if (__builtin_mul_overflow(width, bitCount, &xorBits) || xorBits > 0xFFFFFFFFu - 31)
        return false;
    layout->xorRowSize = (xorBits + 31) / 32 * 4;
    layout->andRowSize = (width + 31) / 32 * 4;
    const unsigned int rowCount = (unsigned int)layout->height;
    if (__builtin_mul_overflow(layout->xorRowSize + layout->andRowSize, rowCount, &rows) ||
        __builtin_add_overflow(rows, 40 + layout->paletteSize, &blockSize) || blockSize > length ||
        __builtin_mul_overflow(width, rowCount, &pixels) ||
        __builtin_mul_overflow(pixels, 4u, &surfaceSize))
        return false;
    layout->blockSize = blockSize;
    layout->surfaceSize = surfaceSize;
    return true;
}

// Every index below stays inside the block: MeasureImageBlock has checked that the block holds
// all of its rows, and each row holds width pixels of its kind.
void CompositeImage(const unsigned char *block, const ImageLayout *layout,
                    unsigned int background, unsigned char *surface)
{
    const unsigned char *palette = block + 40;
    const unsigned char *xorRow = palette + layout->paletteSize;
    const unsigned char *andRow = xorRow + layout->xorRowSize * layout->height;
    const unsigned char back[3] = {(unsigned char)(background >> 16),
                                   (unsigned char)(background >> 8), (unsigned char)background};
    const unsigned int bits = layout->bitCount;
    for (int row = 0; row < layout->height; row++) {
        for (int x = 0; x < layout->width; x++) {
            const unsigned int mask = 0x80u >> (x & 7);
            // Blue, green, red, coverage. Bit counts without a colour rule draw black, so
            // such a cursor still shows its shape through the AND mask.
            unsigned char pixel[4] = {0, 0, 0, 255};
            const unsigned char *colour = 0;
            if (bits == 1) {
                if (xorRow[x >> 3] & mask)
                    pixel[0] = pixel[1] = pixel[2] = 255;
            } else if (bits == 4) {
                colour = palette + 4 * ((xorRow[x >> 1] >> (x & 1 ? 0 : 4)) & 15);
            } else if (bits == 8) {
                colour = palette + 4 * xorRow[x];
            } else if (bits == 24) {
                colour = xorRow + 3 * x;
            } else if (bits == 32) {
                colour = xorRow + 4 * x;
                pixel[3] = colour[3];
            }
            if (colour)
                pixel[0] = colour[0], pixel[1] = colour[1], pixel[2] = colour[2];
            if (bits != 32 && (andRow[x >> 3] & mask)) {
                // A masked pixel with colour is one the cursor draws by inverting the
                // screen: shown black. A masked black pixel is transparent.
                if (pixel[0] | pixel[1] | pixel[2])
                    pixel[0] = pixel[1] = pixel[2] = 0;
                else
                    pixel[3] = 0;
            }
            const unsigned int a = pixel[3];
            for (int c = 0; c < 3; c++)
                surface[c] = (unsigned char)((a * pixel[c] + (255 - a) * back[c]) / 255);
            surface[3] = 255;
            surface += 4;
        }
        xorRow += layout->xorRowSize;
        andRow += layout->andRowSize;
    }
}
