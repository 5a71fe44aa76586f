// Shared by the static and the animated decoder.
#ifndef CURSORS_DECODERS_H
#define CURSORS_DECODERS_H

#include "cursors/preview.h"

// Reads the image at offset in buffer into a new record at the tail of entry's list, and
// gives that record. An image that cannot be read, or a record that cannot be allocated,
// only loses that image: null.
PreviewImage *AppendImageAt(CursorEntry *entry, const ByteSpan *buffer, ReadOffset offset);

#endif
