// The pixels of a preview: one cursor image composited over the window colour. The same code
// runs in the installer, the tests, the fuzzers and the authoring tool, so the pixel values
// hold on every platform; only turning the surface into something drawable is per platform.
#include "cursors/png.h"

#include <stdlib.h>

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

// Each row of a bitmap block, from the top, as blue, green, red and coverage. Every index
// below stays inside the block: MeasureImageBlock has checked that the block holds all of its
// rows, and each row holds width pixels of its kind. back is the window colour (blue, green,
// red) that inverting pixels invert.
OUT_OF_LINE static void ReadBitmapRows(const unsigned char *block, const ImageLayout *layout,
                                       const unsigned char *back, PixelRowSink sink,
                                       void *context, unsigned char *pixels)
{
    const unsigned char *palette = block + 40;
    // The block's rows run bottom-up: start at the last.
    const unsigned char *xorRows = palette + layout->paletteSize;
    const unsigned char *xorRow = xorRows + layout->xorRowSize * (layout->height - 1);
    const unsigned char *andRow = xorRows + layout->xorRowSize * layout->height +
                                  layout->andRowSize * (layout->height - 1);
    const unsigned int bits = layout->bitCount;
    for (int row = 0; row < layout->height; row++) {
        unsigned char *pixel = pixels;
        for (int x = 0; x < layout->width; x++, pixel += 4) {
            const unsigned int mask = 0x80u >> (x & 7);
            // Bit counts without a colour rule draw black, so such a cursor still shows its
            // shape through the AND mask.
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = 255;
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
                // screen: shown as the window colour inverted (black on white, light on a
                // dark high-contrast window, where the real pointer shows light too). A
                // masked black pixel is transparent.
                if (pixel[0] | pixel[1] | pixel[2])
                    pixel[0] = (unsigned char)~back[0], pixel[1] = (unsigned char)~back[1],
                    pixel[2] = (unsigned char)~back[2];
                else
                    pixel[3] = 0;
            }
        }
        sink(context, (unsigned int)row, pixels);
        xorRow -= layout->xorRowSize;
        andRow -= layout->andRowSize;
    }
}

// Resampling by area. Along an axis of S source and T target pixels, on a line S x T units
// long, source pixel i covers [i x T, (i + 1) x T) and target pixel j covers [j x S,
// (j + 1) x S): each target pixel gathers S units along the axis, S x S' in all, and at the
// image's own size each gathers exactly one source pixel. The overlaps are found by stepping
// along both axes together, so no division is needed until the end.
// A line holds S x T units in 32 bits (MakeImagePixels refuses longer ones).
struct Axis {
    unsigned int source;  // S
    unsigned int target;  // T
    unsigned int at;      // where the source pixel starts, in units
    unsigned int end;     // where the current target pixel ends
    unsigned int index;   // the current target pixel
};

static void StartAxis(Axis *axis, unsigned int source, unsigned int target)
{
    axis->source = source;
    axis->target = target;
    axis->at = 0;
    axis->end = source;
    axis->index = 0;
}

// The overlap of the source pixel at axis->at with the current target pixel, moving on to the
// next target pixel when the overlap reaches its end. Zero when the source pixel is done.
static unsigned int NextOverlap(Axis *axis, unsigned int sourceEnd)
{
    if (axis->at >= sourceEnd)
        return 0;
    if (axis->at == axis->end) {
        axis->index++;
        axis->end += axis->source;
    }
    const unsigned int stop = sourceEnd < axis->end ? sourceEnd : axis->end;
    const unsigned int overlap = stop - axis->at;
    axis->at = stop;
    return overlap;
}

struct Resampler {
    unsigned char back[3];
    unsigned int sourceWidth;
    unsigned int width;             // of the target
    Axis rows;
    unsigned long long *rowSums;    // one source row spread over the target columns
    unsigned long long *sums;       // every target pixel: blue, green, red
};

// Rows arrive from the top, one after another.
static void TakeRow(void *context, unsigned int, unsigned char *pixels)
{
    Resampler *r = (Resampler *)context;
    const unsigned int count = r->width * 3;
    for (unsigned int j = 0; j < count; j++)
        r->rowSums[j] = 0;
    Axis columns;
    StartAxis(&columns, r->sourceWidth, r->width);
    for (unsigned int x = 0; x < r->sourceWidth; x++, pixels += 4) {
        const unsigned int a = pixels[3];
        unsigned int colour[3];
        for (int c = 0; c < 3; c++)
            colour[c] = (a * pixels[c] + (255 - a) * r->back[c]) / 255;
        const unsigned int sourceEnd = columns.at + columns.target;
        while (unsigned int weight = NextOverlap(&columns, sourceEnd)) {
            unsigned long long *sum = r->rowSums + columns.index * 3;
            for (int c = 0; c < 3; c++)
                sum[c] += (unsigned long long)(weight * colour[c]);
        }
    }
    const unsigned int sourceEnd = r->rows.at + r->rows.target;
    while (unsigned int weight = NextOverlap(&r->rows, sourceEnd)) {
        unsigned long long *sums = r->sums + r->rows.index * count;
        for (unsigned int j = 0; j < count; j++)
            sums[j] += weight * r->rowSums[j];
    }
}

// sum / total rounded to nearest, halves up, for a quotient known to be at most 255: found
// bit by bit, which spares the stub a 64-bit division routine.
OUT_OF_LINE static unsigned char DivideRounded(unsigned long long sum, unsigned long long total)
{
    sum += total >> 1;
    unsigned int quotient = 0;
    for (unsigned int bit = 128; bit; bit >>= 1)
        if ((quotient | bit) * total <= sum)
            quotient |= bit;
    return (unsigned char)quotient;
}

bool MakeImagePixels(const unsigned char *block, unsigned int length, int width, int height,
                     unsigned int background, unsigned char *surface)
{
    ImageLayout layout;
    PngHeader png;
    const bool isPng = IsPngBlock(block, length);
    if (width <= 0 || height <= 0 ||
        (isPng ? ReadPngHeader(block, length, &png) != NO_IMAGE_NONE
               : !block || !MeasureImageBlock(block, length, &layout)))
        return false;
    Resampler r;
    r.sourceWidth = isPng ? png.width : (unsigned int)layout.width;
    const unsigned int sourceHeight = isPng ? png.height : (unsigned int)layout.height;
    r.width = (unsigned int)width;
    r.back[0] = (unsigned char)(background >> 16);
    r.back[1] = (unsigned char)(background >> 8);
    r.back[2] = (unsigned char)background;
    StartAxis(&r.rows, sourceHeight, (unsigned int)height);
    // The sums of every target pixel and one row of them (3 x 8 bytes a pixel, small at the
    // sizes pictures are drawn), then a source row of pixels.
    // In one allocation, so that a failure has one way out.
    unsigned int cells = 0, units = 0, line = 0;
    if (__builtin_mul_overflow(r.width, (unsigned int)height + 1, &cells) ||
        __builtin_mul_overflow(cells, 3u, &units) ||
        __builtin_add_overflow(units, r.sourceWidth, &units) ||
        __builtin_mul_overflow(r.sourceWidth, r.width, &line) ||
        __builtin_mul_overflow(sourceHeight, (unsigned int)height, &line))
        return false;
    r.sums = (unsigned long long *)calloc(units, 8);
    r.rowSums = r.sums + (cells - r.width) * 3;
    unsigned char *pixels = (unsigned char *)(r.rowSums + r.width * 3);
    bool made = r.sums != 0;
    if (made && isPng)
        made = ReadPngRows(block, &png, TakeRow, &r) == NO_IMAGE_NONE;
    else if (made)
        ReadBitmapRows(block, &layout, r.back, TakeRow, &r, pixels);
    const unsigned long long total = (unsigned long long)r.sourceWidth * sourceHeight;
    const unsigned long long *sums = r.sums;
    for (int row = 0; made && row < height; row++) {
        // The surface runs bottom-up.
        unsigned char *out = surface + (unsigned int)(height - 1 - row) * r.width * 4;
        for (unsigned int x = 0; x < r.width; x++, out += 4, sums += 3) {
            for (int c = 0; c < 3; c++)
                out[c] = DivideRounded(sums[c], total);
            out[3] = 255;
        }
    }
    free(r.sums);
    return made;
}
