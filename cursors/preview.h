// Decoded preview images of a cursor entry.
#ifndef CURSORS_PREVIEW_H
#define CURSORS_PREVIEW_H

// On Windows a device bitmap (HBITMAP); off Windows the composited surface itself.
typedef void *DisplayBitmap;

struct PreviewImage {
    int width;
    int height;
    int bitCount;
    DisplayBitmap bitmap;
    PreviewImage *next;
};

struct CursorEntry;

// Each appends zero or more PreviewImage records to entry->images and touches nothing else.
bool DecodeStaticCursor(CursorEntry *entry);
bool DecodeAnimatedCursor(CursorEntry *entry);

// Deletes the display bitmap: the platform layer says how.
void ReleaseDisplayBitmap(DisplayBitmap bitmap);

// Frees a whole image list with its bitmaps.
void ReleasePreviewImages(PreviewImage *head);

#endif
