// Decoded preview images of a cursor entry, and the decoders that make them.
#ifndef CURSORS_PREVIEW_H
#define CURSORS_PREVIEW_H

#include "core/reader.h"

// On Windows a device bitmap (HBITMAP); off Windows a CompositedSurface (display_native.h).
typedef void *DisplayBitmap;

// A decoded image: its size and depth, and where its bytes lie. No pixels are kept: they are
// made at the size a picture is drawn, when it is drawn (MakeImagePixels).
struct PreviewImage {
    int width;
    int height;             // a bitmap's is half its header's: the header counts XOR and AND rows
    unsigned int bitCount;  // 32 for a PNG image, whatever its own format
    const unsigned char *block;  // a bitmap block or a PNG stream, inside the entry's file bytes
    unsigned int blockLength;    // the block's own length, checked to lie inside the file
    bool unchecked;              // a PNG stream whose data has not been inflated yet
    PreviewImage *next;
    unsigned int stepTime;  // milliseconds an animation step shows (animation.h); 0 when still
    unsigned int frame;     // the animation frame the block lies in; 0 for a still cursor's
};

// Why a cursor, or one of its images, yields no image. A cursor reports the last of these
// (in this order) that any of its images met, since that says the most about what went wrong.
enum NoImageReason {
    NO_IMAGE_NONE = 0,         // it yields an image
    NO_IMAGE_NOT_A_CURSOR,     // no cursor directory, or not an animated cursor the installer reads
    NO_IMAGE_EMPTY,            // names no image: no directory entry, no step that shows a frame
    NO_IMAGE_OUTSIDE_FILE,     // an image lies partly past the end of its file or frame
    NO_IMAGE_UNKNOWN_KIND,     // neither a 40-byte bitmap header nor a PNG stream
    NO_IMAGE_BAD_BITMAP,       // a bitmap header of zero or negative size, or too large
    NO_IMAGE_PNG_UNSUPPORTED,  // an interlaced PNG, or one too large
    NO_IMAGE_PNG_DAMAGED,      // a PNG whose chunks or data are broken
    NO_IMAGE_NO_MEMORY
};

struct CursorEntry;

// Each appends zero or more PreviewImage records to entry->images and touches nothing else;
// the file bytes are only read.
void DecodeStaticCursor(CursorEntry *entry);
void DecodeAnimatedCursor(CursorEntry *entry);

// Links image after the last record of entry's list (in constant time: the entry keeps its
// tail); a null image is ignored.
void AppendPreviewImage(CursorEntry *entry, PreviewImage *image);

// Reads the image that starts at *offset, a bitmap block or a PNG stream, and fills image,
// leaving *offset past it. Of a PNG stream only the chunks are read: inflating its data is
// costly, and only the image the welcome page picks needs it (the decoders then check that
// one, and leave out every damaged image when it is damaged, so that an entry is listed, and
// shows the nearest image, exactly as if every image had been checked). False, with image
// and *offset untouched and *why (when not null) set, when the image is not one the preview
// can show or does not lie wholly inside buffer.
bool ReadCursorImage(const ByteSpan *buffer, ReadOffset *offset, PreviewImage *image,
                     int *why = 0);

// Gives the images the welcome page shows their own copy of their blocks in
// entry->keptBytes, and frees a still cursor's other images (the pick cannot change: its
// size is set before anything is read), so that the entry no longer needs its file's bytes:
// the installer does not hold its package whole. Steps that show one frame share its copy.
// False when memory runs out; the entry is then only fit to be released.
bool KeepShownImages(CursorEntry *entry);

// Why the cursor file of size bytes yields no image (NO_IMAGE_NONE when it yields one): the
// authoring tool tells authors which files the installer will leave out, and why.
int ExplainNoImage(const unsigned char *bytes, unsigned int size);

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

// The picture of an image at width x height pixels, composited over background (a COLORREF:
// red in the low byte) into a bottom-up surface of 4 bytes a pixel: blue, green, red, 255.
// Each pixel is first composited exactly (a x colour + (255 - a) x background) / 255,
// truncated; a picture drawn at another size then takes for each pixel the average of the
// composited pixels it covers, each weighted by the area it covers, rounded to nearest
// (halves up). At its own size that is the composite itself. False when the block is no
// image the preview reads, or memory runs out, with the surface then partly written.
bool MakeImagePixels(const unsigned char *block, unsigned int length, int width, int height,
                     unsigned int background, unsigned char *surface);

// The platform layer: the image's picture at width x height over the window colour of the
// moment, in what the preview draws fastest. Null for a block MakeImagePixels refuses, a size
// of zero or less, or when the platform cannot make it.
DisplayBitmap MakeDisplayBitmap(const unsigned char *block, unsigned int length, int width,
                                int height);
void ReleaseDisplayBitmap(DisplayBitmap bitmap);

// Display bitmaps for the pictures a page draws, made on first use at the drawn size and
// kept for the few cells in view: PICTURE_CACHE_STILL still pictures, and the rest of the
// places for the steps of animations, the earliest made of its kind released when a new one
// needs its place. A picture is known by its bytes, so steps that show one frame share it.
// Null when the bitmap cannot be made.
DisplayBitmap CachedDisplayBitmap(const PreviewImage *image, int width, int height);
// Sixteen still pictures (the eight cells the list shows, twice over), and room for eight
// animations of 54 steps (the most among real ones): 448 bitmaps of 48 x 48 pixels are 4 MB.
// Beyond that a moving cell makes its pictures again at each step, which costs time but no
// more memory.
enum { PICTURE_CACHE_SIZE = 448, PICTURE_CACHE_STILL = 16 };
// Releases every bitmap the cache holds (when the page closes), or only the animation steps'
// (when no animation is in view).
void ReleasePictureCache(bool stepsOnly = false);

// The image a preview cell shows: the one nearest a target size (size class 0, 1 or 2 for
// 16, 32 or 48 pixels) and colour depth (colour class 0 to 3, aiming at 1, 4, 8 or 24 bits),
// each pixel of width or height difference costing 1 and the difference of depth codes
// counting double. The earliest of equally near images wins. Null for an empty list or a
// class outside its table.
const PreviewImage *PickPreviewImage(const PreviewImage *head, int sizeClass, int colourClass);
// The same with the target size in pixels: the welcome page aims at its picture box as the
// display's scale makes it (48 pixels at 96 DPI, 96 at 192).
const PreviewImage *PickPreviewImageNear(const PreviewImage *head, int size, int colourClass);

// The size the welcome page's picture box aims at in display pixels. The installer sets it
// from the display's DPI before it reads the package, so that the image whose data is
// checked at load (SettlePreviewImages) is the one the page shows; zero reads as 48, the
// size at 96 DPI.
extern int PreviewTargetSize;
inline int PreviewPickSize()
{
    return PreviewTargetSize ? PreviewTargetSize : 48;
}

// What the welcome page asks for, and the size of its list items: shared by the installer
// and the authoring tool's preview so that both show the same cells.
enum {
    PREVIEW_SIZE_CLASS = 2,
    PREVIEW_COLOUR_CLASS = 3,
    PREVIEW_CELL_WIDTH = 67,
    PREVIEW_CELL_HEIGHT = 88
};

// Where a cell draws its picture, relative to the cell's top left corner. At 96 DPI a
// picture wider than 48 pixels is stretched into a 48 x 48 square; any other is centred
// unscaled in the 64 x 60 picture box, which may put part of a tall one outside the box. At
// another DPI every one of these lengths, the picture's own size among them, is scaled by
// dpi / 96 (so at 192 DPI a 96-pixel image fills the 96-pixel square unstretched).
struct PicturePlacement {
    int left;
    int top;
    int width;
    int height;
    bool stretched;
};

// False, with *placement untouched, for a width or height that is zero or negative: there
// is nothing to draw.
bool PlacePreviewPictureAt(int width, int height, int dpi, PicturePlacement *placement);
inline bool PlacePreviewPicture(int width, int height, PicturePlacement *placement)
{
    return PlacePreviewPictureAt(width, height, 96, placement);
}

// Frees a whole image list.
void ReleasePreviewImages(PreviewImage *head);

// A zero-filled allocation of count * size bytes; when memory runs out, tells the user with
// ReportOutOfMemory and gives null.
void *AllocateZeroed(unsigned int count, unsigned int size);
void ReportOutOfMemory();

#endif
