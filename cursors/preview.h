// Decoded preview images of a cursor entry, and the decoders that make them.
#ifndef CURSORS_PREVIEW_H
#define CURSORS_PREVIEW_H

#include "core/reader.h"

// On Windows a device bitmap (HBITMAP); off Windows a CompositedSurface (display_native.h).
typedef void *DisplayBitmap;

struct PreviewImage {
    int width;
    int height;             // half the header's height: the header counts XOR and AND rows
    unsigned int bitCount;
    DisplayBitmap bitmap;   // owned; null when none could be made
    PreviewImage *next;
};

struct CursorEntry;

// Each appends zero or more PreviewImage records to entry->images and touches nothing else;
// the file bytes are only read.
void DecodeStaticCursor(CursorEntry *entry);
void DecodeAnimatedCursor(CursorEntry *entry);

// Links image after the last record of entry's list; a null image is ignored.
void AppendPreviewImage(CursorEntry *entry, PreviewImage *image);

// Reads the image block that starts at *offset and fills image, leaving *offset past the
// AND bitmap. False, with image and *offset untouched, when the block is not one the preview
// can show (see MeasureImageBlock) or does not lie wholly inside buffer.
bool ReadCursorImage(const ByteSpan *buffer, ReadOffset *offset, PreviewImage *image);

// Where the pieces of an image block lie. The block is the 40-byte header, the palette, the
// XOR rows and the AND rows, each row padded to whole 32-bit words.
struct ImageLayout {
    int width;
    int height;
    unsigned int bitCount;
    unsigned int paletteSize;   // bytes
    unsigned int xorRowSize;
    unsigned int andRowSize;
    unsigned int blockSize;
    unsigned int surfaceSize;   // width * height * 4
};

// False when the header size is not 40, the width or height is zero or negative, or the
// block (or its 32-bit surface) would be larger than length or than 32 bits can count.
bool MeasureImageBlock(const unsigned char *block, unsigned int length, ImageLayout *layout);

// Composites a measured block over background (a COLORREF: red in the low byte) into a
// bottom-up surface of width x height pixels, 4 bytes each: blue, green, red, 255.
void CompositeImage(const unsigned char *block, const ImageLayout *layout,
                    unsigned int background, unsigned char *surface);

// The platform layer: composites the block over the window colour of the moment into what
// the preview draws fastest. Null for a null block, a block MeasureImageBlock refuses, or
// when the platform cannot make it.
DisplayBitmap MakeDisplayBitmap(const unsigned char *block, unsigned int length);
void ReleaseDisplayBitmap(DisplayBitmap bitmap);

// Frees a whole image list with its bitmaps.
void ReleasePreviewImages(PreviewImage *head);

// A zero-filled allocation of count * size bytes; when memory runs out, tells the user with
// ReportOutOfMemory and gives null.
void *AllocateZeroed(unsigned int count, unsigned int size);
void ReportOutOfMemory();

#endif
