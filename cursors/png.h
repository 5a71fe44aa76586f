// PNG streams inside cursor files: the image kind that today's cursors use. Shared by the
// installer, the authoring tool, the tests and the fuzzers.
#ifndef CURSORS_PNG_H
#define CURSORS_PNG_H

#include "cursors/preview.h"

// For helpers with one caller that -Os would inline into larger code: every byte of the stub
// counts.
#define OUT_OF_LINE __attribute__((noinline))

// The 8 bytes that start every PNG stream.
extern const unsigned char PngSignature[8];

// True when the block starts with the 8-byte PNG signature.
bool IsPngBlock(const unsigned char *block, unsigned int length);

struct PngChunk {
    unsigned int type; // the four letters as a big-endian number
    unsigned int length;
    const unsigned char *data;
};

// Reads the chunk at *offset and moves *offset past its CRC. Fails, leaving *offset, unless
// the chunk's data lies, with its CRC, inside the block.
bool NextPngChunk(const ByteSpan *block, ReadOffset *offset, PngChunk *chunk);

struct PngHeader {
    unsigned int width;
    unsigned int height;
    unsigned int depth;         // bits per sample: 1, 2, 4, 8 or 16
    unsigned int colourType;    // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    unsigned int rowBytes;      // without the filter byte
    unsigned int pixelBytes;    // the filter's step: bytes per pixel, at least 1
    const unsigned char *palette;       // PLTE data, paletteCount entries of red, green, blue
    unsigned int paletteCount;
    const unsigned char *transparency;  // tRNS data as stored, or null
    unsigned int transparencyLength;
    unsigned int firstData;     // offset of the first IDAT chunk's header in the block
    unsigned int dataLength;    // of the run of IDAT chunks together
    unsigned int length;        // of the whole stream, through IEND's CRC
};

// Reads the chunks of the stream from the signature to IEND, all inside length bytes.
// NO_IMAGE_NONE when the header and chunk layout are sound and the image is of a kind this
// decoder reads (any depth, not interlaced); the pixel data is not touched. The chunks are
// read as libpng reads them (the first of two transparency chunks counts, an unknown
// critical chunk refuses the image), but CRCs are not checked: the stub shows pictures, it
// does not vouch for files.
int ReadPngHeader(const unsigned char *block, unsigned int length, PngHeader *header);

// Called with each row of pixels, from the top, as blue, green, red, alpha. The row is the
// sink's to change: it is made anew for each call.
typedef void (*PixelRowSink)(void *context, unsigned int row, unsigned char *pixels);

// Inflates and unfilters the image data of a header ReadPngHeader accepted; 16-bit samples
// are rounded to 8 bits, as libpng scales them. With a null sink only checks the data: every
// row present with a known filter type, and the stream read on to its end (data to spare
// after the last row, or a stream broken there, does not count; data that runs out before
// its end does). NO_IMAGE_NONE, or NO_IMAGE_PNG_DAMAGED (or NO_IMAGE_NO_MEMORY).
int ReadPngRows(const unsigned char *block, const PngHeader *header, PixelRowSink sink,
                void *context);

#endif
