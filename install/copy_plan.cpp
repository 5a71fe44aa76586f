#include "install/copy_plan.h"
#include "install/files.h"
#include "package/names.h"

#include <string.h>

static const char *ExtensionOf(int animated)
{
    return animated == 1 ? ".ani" : ".cur";
}

// The extension always follows, so "." and ".." name ordinary files here ("...cur").
static bool StaysInFolder(const char *name, unsigned int codePage)
{
    for (unsigned int size; (size = CharacterSize(codePage, name)) != 0; name += size)
        if (size == 1 && strchr("\\/:", *name))
            return false;
    return true;
}

bool ComposeTargetPath(char *out, unsigned int capacity, const char *folder, const char *name,
                       int animated, unsigned int codePage)
{
    if (capacity)
        out[0] = 0;
    const size_t folderLength = strlen(folder);
    const bool separator = !EndsWithBackslash(codePage, folder);
    const size_t length = folderLength + (separator ? 1 : 0) + strlen(name) + 4;
    if (!StaysInFolder(name, codePage) || IsReservedDeviceName(name, codePage) ||
        length > LONGEST_PATH || length >= capacity)
        return false;
    memcpy(out, folder, folderLength);
    char *at = out + folderLength;
    if (separator)
        *at++ = '\\';
    strcpy(at, name);
    strcat(at, ExtensionOf(animated));
    return true;
}

void ComposeFileLabel(char *out, const char *name, int animated, unsigned int codePage)
{
    const size_t length = WholeCharacterLength(codePage, name, FILE_LABEL_SIZE - 5);
    memcpy(out, name, length);
    strcpy(out + length, ExtensionOf(animated));
}

void StartCopyProgress(CopyProgress *progress, unsigned int count)
{
    progress->accumulator = 100;
    progress->count = count;
}

unsigned int AdvanceCopyProgress(CopyProgress *progress)
{
    const unsigned int position = progress->count ? progress->accumulator / progress->count : 0;
    progress->accumulator += 100;
    return position;
}

unsigned int PacingWait(unsigned int elapsed, unsigned int done, unsigned int count)
{
    unsigned int due = PAUSE_BEFORE;
    // Each file's place is reckoned from the start, so that no rounding adds up; a count is
    // far below the 8 million files that would overflow the product (each entry takes a few
    // hundred bytes of a 32-bit process).
    if (done) {
        const unsigned int shared = done * PACING_PER_FILE_TOTAL / count;
        due += done * PAUSE_PER_FILE < shared ? done * PAUSE_PER_FILE : shared;
    }
    return due > elapsed ? due - elapsed : 0;
}
