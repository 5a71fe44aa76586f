// Until the cursor decoders exist, an entry stands for one image of unknown size so that
// every non-empty file is listed and installed.
#include "cursors/preview.h"
#include "package/package.h"

#include <stdlib.h>

static bool AppendPlaceholderImage(CursorEntry *entry)
{
    if (entry->fileSize == 0)
        return false;
    PreviewImage *image = (PreviewImage *)calloc(1, sizeof(PreviewImage));
    if (!image)
        return false;
    entry->images = image;
    return true;
}

bool DecodeStaticCursor(CursorEntry *entry)
{
    return AppendPlaceholderImage(entry);
}

bool DecodeAnimatedCursor(CursorEntry *entry)
{
    return AppendPlaceholderImage(entry);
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
