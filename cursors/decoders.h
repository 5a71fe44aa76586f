// Shared by the static and the animated decoder.
#ifndef CURSORS_DECODERS_H
#define CURSORS_DECODERS_H

#include "cursors/preview.h"

// The last image read, so that a directory or an animation naming the same image again and
// again reads (and for a PNG inflates) it once.
struct ImageMemo {
    const unsigned char *at;    // null before the first read
    bool read;
    int why;
    PreviewImage image;
};

// Reads the image at offset in buffer into a new record at the tail of entry's list. An
// image that cannot be read, or a record that cannot be allocated, only loses that image; its
// reason is noted in the entry.
void AppendImageAt(CursorEntry *entry, const ByteSpan *buffer, ReadOffset offset, ImageMemo *memo);

// Notes why an image or the whole cursor yields nothing, keeping the weightiest reason.
void NoteNoImage(CursorEntry *entry, int why);

#endif
