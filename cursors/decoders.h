// Shared by the static and the animated decoder.
#ifndef CURSORS_DECODERS_H
#define CURSORS_DECODERS_H

#include "cursors/preview.h"

// Reads the image at offset in buffer into a new record at the tail of entry's list, and
// gives that record. An image that cannot be read, or a record that cannot be allocated,
// gives null and has its reason noted in the entry (NO_IMAGE_NO_MEMORY for the record, which
// fails a load: see ParseEntryList).
PreviewImage *AppendImageAt(CursorEntry *entry, const ByteSpan *buffer, ReadOffset offset);

// Checks the PNG data of the image the welcome page would pick, once a decoder has read all
// of an entry's images (see ReadCursorImage).
void SettlePreviewImages(CursorEntry *entry);

// Notes why an image or the whole cursor yields nothing, keeping the weightiest reason.
void NoteNoImage(CursorEntry *entry, int why);

#endif
