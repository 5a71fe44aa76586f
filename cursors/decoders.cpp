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
bool ReadCursorImage(const ByteSpan *buffer, ReadOffset *offset, PreviewImage *image, int *why)
{
    ReadOffset at = *offset;
    const unsigned char *block = TakeBytes(buffer, &at, 0);
    const unsigned int left = BytesLeft(buffer, at);
    const bool png = IsPngBlock(block, left);
    ImageLayout layout;
    PngHeader header;
    unsigned int headerSize = 0;
    int outcome = NO_IMAGE_NONE;
    if (png) {
        outcome = ReadPngHeader(block, left, &header);
        layout.width = (int)header.width;
        layout.height = (int)header.height;
        layout.bitCount = 32;
        layout.blockSize = header.length;
    } else if (!ReadUint32(buffer, &at, &headerSize) || left < 40) {
        outcome = headerSize == 40 || left < 4 ? NO_IMAGE_OUTSIDE_FILE : NO_IMAGE_UNKNOWN_KIND;
    } else if (headerSize != 40) {
        outcome = NO_IMAGE_UNKNOWN_KIND;
    } else if (!MeasureImageBlock(block, 0xFFFFFFFFu, &layout)) {
        outcome = NO_IMAGE_BAD_BITMAP;
    } else if (layout.blockSize > left) {
        outcome = NO_IMAGE_OUTSIDE_FILE;
    }
    if (why)
        *why = outcome;
    if (outcome != NO_IMAGE_NONE)
        return false;
    image->width = layout.width;
    image->height = layout.height;
    image->bitCount = layout.bitCount;
    image->block = block;
    image->blockLength = layout.blockSize;
    image->unchecked = png;
    *offset += layout.blockSize;
    return true;
}

PreviewImage *AppendImageAt(CursorEntry *entry, const ByteSpan *buffer, ReadOffset offset)
{
    // Zeroed: a still image has no step time.
    PreviewImage *image = (PreviewImage *)calloc(1, sizeof(PreviewImage));
    int why = NO_IMAGE_NO_MEMORY;
    if (image && ReadCursorImage(buffer, &offset, image, &why)) {
        AppendPreviewImage(entry, image);
        return image;
    }
    NoteNoImage(entry, why);
    free(image);
    return 0;
}

static int CheckImageData(PreviewImage *image)
{
    PngHeader png;
    int outcome = NO_IMAGE_NONE;
    if (image->unchecked) {
        outcome = ReadPngHeader(image->block, image->blockLength, &png);
        if (outcome == NO_IMAGE_NONE)
            outcome = ReadPngRows(image->block, &png, 0, 0);
        image->unchecked = outcome != NO_IMAGE_NONE;
    }
    return outcome;
}

// When the picked image is damaged, every image is checked (each block once, where a
// directory or an animation names it again and again) and the damaged ones are left out.
void SettlePreviewImages(CursorEntry *entry)
{
    PreviewImage *picked = (PreviewImage *)PickPreviewImageNear(entry->images, PreviewPickSize(),
                                                                PREVIEW_COLOUR_CLASS);
    int why = picked ? CheckImageData(picked) : NO_IMAGE_NONE;
    // Out of memory says nothing about the data: the load fails rather than pass over images.
    if (why == NO_IMAGE_NONE || why == NO_IMAGE_NO_MEMORY) {
        NoteNoImage(entry, why);
        return;
    }
    PreviewImage **link = &entry->images;
    entry->lastImage = 0;
    const unsigned char *lastBlock = 0;
    while (PreviewImage *image = *link) {
        if (image->unchecked) {
            if (image->block != lastBlock) {
                lastBlock = image->block;
                why = CheckImageData(image);
            }
            image->unchecked = why != NO_IMAGE_NONE;
        }
        if (image->unchecked) {
            NoteNoImage(entry, why);
            *link = image->next;
            free(image);
        } else {
            entry->lastImage = image;
            link = &image->next;
        }
    }
}

// A still cursor keeps the one image its cell shows.
static void KeepPickedImageOnly(CursorEntry *entry)
{
    PreviewImage *picked = (PreviewImage *)PickPreviewImageNear(entry->images, PreviewPickSize(),
                                                                PREVIEW_COLOUR_CLASS);
    PreviewImage *image = entry->images;
    while (image) {
        PreviewImage *next = image->next;
        if (image != picked)
            free(image);
        image = next;
    }
    picked->next = 0;
    entry->images = entry->lastImage = picked;
}

bool KeepShownImages(CursorEntry *entry)
{
    if (!entry->images)
        return true;
    if (!entry->animated)
        KeepPickedImageOnly(entry);
    unsigned int frames = 0;
    for (const PreviewImage *image = entry->images; image; image = image->next)
        if (image->frame >= frames)
            frames = image->frame + 1;
    // For each frame: 0 until its block is met, then 1 + where its copy lies. Frames never
    // overlap in their file, so the copies together are never larger than the file.
    unsigned int *at = (unsigned int *)calloc(frames, sizeof *at);
    if (!at)
        return false;
    unsigned int total = 0;
    for (const PreviewImage *image = entry->images; image; image = image->next) {
        if (!at[image->frame]) {
            at[image->frame] = 1;
            total += image->blockLength;
            if (total < image->blockLength)
                total = 0xFFFFFFFFu;  // more than memory can hold: refused below
        }
    }
    unsigned char *kept = total < 0xFFFFFFFFu ? (unsigned char *)malloc(total ? total : 1) : 0;
    if (!kept) {
        free(at);
        return false;
    }
    memset(at, 0, frames * sizeof *at);
    unsigned int used = 0;
    for (PreviewImage *image = entry->images; image; image = image->next) {
        unsigned int *copy = &at[image->frame];
        if (!*copy) {
            memcpy(kept + used, image->block, image->blockLength);
            *copy = 1 + used;
            used += image->blockLength;
        }
        image->block = kept + *copy - 1;
    }
    free(at);
    entry->keptBytes = kept;
    return true;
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
        AppendImageAt(entry, &file, imageOffset);
    }
    SettlePreviewImages(entry);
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
    // A cursor that met no failure and still has no image names none: an empty directory,
    // or no animation step that shows a frame. Memory that ran out leaves the answer open.
    const int why = entry.noImage == NO_IMAGE_NO_MEMORY ? NO_IMAGE_NO_MEMORY
                    : entry.images                       ? NO_IMAGE_NONE
                    : entry.noImage                      ? entry.noImage
                                                         : NO_IMAGE_EMPTY;
    ReleasePreviewImages(entry.images);
    return why;
}
