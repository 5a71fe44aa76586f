// Image records and the static cursor decoder (.cur and .ico files alike).
#include "cursors/decoders.h"
#include "cursors/png.h"
#include "package/package.h"

#include <stdlib.h>
#include <string.h>

void AppendPreviewImage(CursorEntry *entry, PreviewImage *image)
{
    if (!image)
        return;
    image->next = 0;
    if (entry->images)
        entry->lastImage->next = image;
    else
        entry->images = image;
    entry->lastImage = image;
}

void NoteNoImage(CursorEntry *entry, int why)
{
    if (why > entry->noImage)
        entry->noImage = why;
}

void ReleasePreviewImages(PreviewImage *head)
{
    while (head) {
        PreviewImage *next = head->next;
        free(head);
        head = next;
    }
}

void *AllocateZeroed(unsigned int count, unsigned int size)
{
    void *memory = calloc(count, size);
    if (!memory)
        ReportOutOfMemory();
    return memory;
}

// The block is drawn straight from the buffer it lies in: the file or the frame outlives
// the entry's images, so a copy would only cost memory.
static int ReadImage(const ByteSpan *buffer, ReadOffset offset, PreviewImage *image)
{
    const unsigned char *block = TakeBytes(buffer, &offset, 0);
    const unsigned int left = BytesLeft(buffer, offset);
    if (!block)
        return NO_IMAGE_OUTSIDE_FILE;
    if (IsPngBlock(block, left)) {
        PngHeader png;
        int outcome = ReadPngHeader(block, left, &png);
        if (outcome == NO_IMAGE_NONE)
            outcome = ReadPngRows(block, &png, 0, 0);
        if (outcome != NO_IMAGE_NONE)
            return outcome;
        image->width = (int)png.width;
        image->height = (int)png.height;
        image->bitCount = 32;
        image->blockLength = png.length;
    } else {
        ImageLayout layout;
        unsigned int headerSize;
        ReadOffset at = offset;
        if (!ReadUint32(buffer, &at, &headerSize) || headerSize != 40)
            return left < 4 ? NO_IMAGE_OUTSIDE_FILE : NO_IMAGE_UNKNOWN_KIND;
        if (left < 40)
            return NO_IMAGE_OUTSIDE_FILE;
        if (!MeasureImageBlock(block, 0xFFFFFFFFu, &layout))
            return NO_IMAGE_BAD_BITMAP;
        if (layout.blockSize > left)
            return NO_IMAGE_OUTSIDE_FILE;
        image->width = layout.width;
        image->height = layout.height;
        image->bitCount = layout.bitCount;
        image->blockLength = layout.blockSize;
    }
    image->block = block;
    return NO_IMAGE_NONE;
}

bool ReadCursorImage(const ByteSpan *buffer, ReadOffset *offset, PreviewImage *image, int *why)
{
    PreviewImage read = *image;
    const int outcome = ReadImage(buffer, *offset, &read);
    if (why)
        *why = outcome;
    if (outcome != NO_IMAGE_NONE)
        return false;
    *image = read;
    *offset += read.blockLength;
    return true;
}

void AppendImageAt(CursorEntry *entry, const ByteSpan *buffer, ReadOffset offset, ImageMemo *memo)
{
    const unsigned char *at = offset < buffer->length ? buffer->bytes + offset : 0;
    if (!at || at != memo->at) {
        memo->at = at;
        memo->read = ReadCursorImage(buffer, &offset, &memo->image, &memo->why);
    }
    if (!memo->read) {
        NoteNoImage(entry, memo->why);
        return;
    }
    PreviewImage *image = (PreviewImage *)malloc(sizeof(PreviewImage));
    if (!image) {
        NoteNoImage(entry, NO_IMAGE_NO_MEMORY);
        return;
    }
    *image = memo->image;
    AppendPreviewImage(entry, image);
}

void DecodeStaticCursor(CursorEntry *entry)
{
    const ByteSpan file = {entry->fileBytes, entry->fileBytes ? entry->fileSize : 0};
    ReadOffset offset = 4;
    unsigned int count;
    if (!ReadUint16(&file, &offset, &count)) {
        NoteNoImage(entry, NO_IMAGE_NOT_A_CURSOR);
        return;
    }
    if (count == 0)
        NoteNoImage(entry, NO_IMAGE_EMPTY);
    ImageMemo memo = {0, false, 0, {0, 0, 0, 0, 0, 0}};
    // The directory ends at the first entry that does not lie wholly inside the file; an
    // image that does not is left out, and the others are still read.
    for (unsigned int i = 0; i < count; i++) {
        ReadOffset at = 6 + 16 * i + 12;
        unsigned int imageOffset;
        if (!ReadUint32(&file, &at, &imageOffset)) {
            // After the first entry, the images before it have noted weightier reasons.
            NoteNoImage(entry, NO_IMAGE_NOT_A_CURSOR);
            break;
        }
        AppendImageAt(entry, &file, imageOffset, &memo);
    }
}

int ExplainNoImage(const unsigned char *bytes, unsigned int size)
{
    CursorEntry entry;
    memset(&entry, 0, sizeof entry);
    entry.fileBytes = (unsigned char *)bytes;
    entry.fileSize = bytes ? size : 0;
    if (size >= 4 && memcmp(bytes, "RIFF", 4) == 0)
        DecodeAnimatedCursor(&entry);
    else
        DecodeStaticCursor(&entry);
    const int why = entry.images ? NO_IMAGE_NONE
                    : entry.noImage ? entry.noImage : NO_IMAGE_EMPTY;
    ReleasePreviewImages(entry.images);
    return why;
}
