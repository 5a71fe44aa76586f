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
    unsigned int stepTime;  // milliseconds an animation step shows (animation.h); 0 when still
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

// The image a preview cell shows: the one nearest a target size (size class 0, 1 or 2 for
// 16, 32 or 48 pixels) and colour depth (colour class 0 to 3, aiming at 1, 4, 8 or 24 bits),
// each pixel of width or height difference costing 1 and the difference of depth codes
// counting double. The earliest of equally near images wins. Null for an empty list or a
// class outside its table.
const PreviewImage *PickPreviewImage(const PreviewImage *head, int sizeClass, int colourClass);

// What the welcome page asks for, and the size of its list items: shared by the installer
// and the authoring tool's preview so that both show the same cells.
enum {
    PREVIEW_SIZE_CLASS = 2,
    PREVIEW_COLOUR_CLASS = 3,
    PREVIEW_CELL_WIDTH = 67,
    PREVIEW_CELL_HEIGHT = 88
};

// Where a cell draws its picture, relative to the cell's top left corner. A picture wider
// than 48 pixels is stretched into a 48 x 48 square; any other is centred unscaled in the
// 64 x 60 picture box, which may put part of a tall one outside the box.
struct PicturePlacement {
    int left;
    int top;
    int width;
    int height;
    bool stretched;
};

// False, with *placement untouched, for a width or height that is zero or negative: there
// is nothing to draw.
bool PlacePreviewPicture(int width, int height, PicturePlacement *placement);

// Frees a whole image list with its bitmaps.
void ReleasePreviewImages(PreviewImage *head);

// A zero-filled allocation of count * size bytes; when memory runs out, tells the user with
// ReportOutOfMemory and gives null.
void *AllocateZeroed(unsigned int count, unsigned int size);
void ReportOutOfMemory();

#endif
