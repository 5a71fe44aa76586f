// Image records and the static cursor decoder (.cur and .ico files alike).
#include "cursors/decoders.h"
#include "package/package.h"

#include <stdlib.h>

void AppendPreviewImage(CursorEntry *entry, PreviewImage *image)
{
    if (!image)
        return;
    image->next = 0;
    PreviewImage **link = &entry->images;
    while (*link)
        link = &(*link)->next;
    *link = image;
}

void ReleasePreviewImages(PreviewImage *head)
{
    while (head) {
        PreviewImage *next = head->next;
        ReleaseDisplayBitmap(head->bitmap);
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
// the call, so a copy would only cost memory.
bool ReadCursorImage(const ByteSpan *buffer, ReadOffset *offset, PreviewImage *image)
{
    ReadOffset end = *offset;
    const unsigned char *block = TakeBytes(buffer, &end, 0);
    ImageLayout layout;
    if (!block || !MeasureImageBlock(block, BytesLeft(buffer, *offset), &layout) ||
        !TakeBytes(buffer, &end, layout.blockSize))
        return false;
    *offset = end;
    image->width = layout.width;
    image->height = layout.height;
    image->bitCount = layout.bitCount;
    image->bitmap = MakeDisplayBitmap(block, layout.blockSize);
    return true;
}

PreviewImage *AppendImageAt(CursorEntry *entry, const ByteSpan *buffer, ReadOffset offset)
{
    PreviewImage *image = (PreviewImage *)calloc(1, sizeof(PreviewImage));
    if (!image)
        return 0;
    if (ReadCursorImage(buffer, &offset, image)) {
        AppendPreviewImage(entry, image);
        return image;
    }
    free(image);
    return 0;
}

void DecodeStaticCursor(CursorEntry *entry)
{
    const ByteSpan file = {entry->fileBytes, entry->fileBytes ? entry->fileSize : 0};
    ReadOffset offset = 4;
    unsigned int count;
    if (!ReadUint16(&file, &offset, &count))
        return;
    // The directory ends at the first entry that does not lie wholly inside the file; an
    // image that does not is left out, and the others are still read.
    for (unsigned int i = 0; i < count; i++) {
        ReadOffset at = 6 + 16 * i + 12;
        unsigned int imageOffset;
        if (!ReadUint32(&file, &at, &imageOffset))
            break;
        AppendImageAt(entry, &file, imageOffset);
    }
}
