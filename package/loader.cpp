// Reading the decompressed package: texts, total size and the cursor entries. Portable: the
// installer, the tests, the fuzzers and the authoring tool all parse packages with this.
#include "package/package.h"
#include "package/stream.h"
#include "package/names.h"
#include "package/text_filter.h"
#include "core/reader.h"

#include <stdlib.h>
#include <string.h>

InstallPackage Package;
char DestinationFolder[DESTINATION_FOLDER_SIZE];

unsigned char *InflatePackage(unsigned int declared, PackedPieceReader read, void *source,
                              unsigned int *producedLength)
{
    // U + 10 must not wrap around; anything that large cannot be allocated anyway.
    if (declared > 0xFFFFFFFFu - DECOMPRESSED_SPARE)
        return 0;
    unsigned char *block = (unsigned char *)malloc(declared + DECOMPRESSED_SPARE);
    PackageStream stream;
    if (!block || !OpenPackageStream(&stream, declared, read, source)) {
        free(block);
        return 0;
    }
    *producedLength = InflatePackageBytes(&stream, block, declared);
    const bool whole = FinishPackageStream(&stream);
    ClosePackageStream(&stream);
    if (!whole) {
        free(block);
        return 0;
    }
    return block;
}

unsigned char *DecompressPackage(const unsigned char *packed, unsigned int packedSize,
                                 unsigned int *producedLength)
{
    ByteSpan span = {packed, packedSize};
    ReadOffset offset = 0;
    unsigned int declared;
    if (!ReadUint32(&span, &offset, &declared))
        return 0;
    PackedMemory rest = {packed + 4, packedSize - 4, 0, 0};
    return InflatePackage(declared, ReadPackedMemory, &rest, producedLength);
}

// A text is its length L (counting its stored NUL) and L bytes. The copy is always
// NUL-terminated: a text stored with L = 0 or without its NUL still ends where it should.
static char *ReadPackageText(PackageStream *stream, bool *ok)
{
    unsigned int length;
    char *text = 0;
    // A length past the block's end is refused before it can ask for memory.
    if (!ReadPackageUint32(stream, &length) || length > PackageBytesLeftAtMost(stream) ||
        !(text = (char *)malloc(length + 1)) || !ReadPackageBytes(stream, text, length)) {
        free(text);
        *ok = false;
        return 0;
    }
    text[length] = 0;
    return text;
}

static char *DuplicateText(const char *text)
{
    size_t length = strlen(text) + 1;
    char *copy = (char *)malloc(length);
    if (copy)
        memcpy(copy, text, length);
    return copy;
}

static void FreeText(char **text)
{
    free(*text);
    *text = 0;
}

void ReleasePackage(InstallPackage *package)
{
    FreeText(&package->informationText);
    FreeText(&package->agreementText);
    FreeText(&package->title);
    FreeText(&package->subtitle);
    FreeText(&package->author);
    FreeText(&package->website);
    FreeText(&package->aboutText);
    free(package->block);
    package->block = 0;
    package->blockLength = 0;
    ReleaseEntryList(package->entries);
    package->entries = 0;
    package->entryCount = 0;
    package->totalSize = 0;
}

// Reads the header from the block's start: the total size, the texts as stored, and where
// the entry list starts.
static bool ReadHeader(PackageStream *stream, char *texts[TEXT_COUNT], unsigned int *totalSize,
                       unsigned int *entryListOffset)
{
    unsigned int headerSize;
    bool ok = ReadPackageUint32(stream, &headerSize) && ReadPackageUint32(stream, totalSize);
    for (int i = 0; i < TEXT_COUNT; i++)
        texts[i] = 0;
    for (int i = 0; i < TEXT_COUNT && ok; i++) {
        texts[i] = ReadPackageText(stream, &ok);
        if (ok && i == TEXT_TITLE)
            ok = ReadPackageBytes(stream, 0, RESERVED_HEADER_BYTES);
    }
    if (!ok) {
        for (int i = 0; i < TEXT_COUNT; i++)
            FreeText(&texts[i]);
        return false;
    }
    // The entry list is found by N alone; an N that points past the block leaves it empty.
    *entryListOffset = headerSize <= 0xFFFFFFFFu - 8 ? 8 + headerSize : 0xFFFFFFFFu;
    return true;
}

bool ReadHeaderTexts(const unsigned char *block, unsigned int length, char *texts[TEXT_COUNT],
                     unsigned int *entryListOffset)
{
    PackageStream stream;
    OpenBlockStream(&stream, block, length);
    unsigned int totalSize;
    if (!ReadHeader(&stream, texts, &totalSize, entryListOffset))
        return false;
    if (*entryListOffset > length)
        *entryListOffset = length;
    return true;
}

bool ParsePackage(PackageStream *stream, unsigned int codePage, InstallPackage *package)
{
    char *texts[TEXT_COUNT];
    unsigned int listStart = 0;
    if (!ReadHeader(stream, texts, &package->totalSize, &listStart)) {
        ReleasePackage(package);
        return false;
    }
    package->title = texts[TEXT_TITLE];
    package->subtitle = texts[TEXT_SUBTITLE];
    package->author = texts[TEXT_AUTHOR];
    package->website = texts[TEXT_WEBSITE];
    package->aboutText = texts[TEXT_ABOUT];
    package->informationText = texts[TEXT_INFORMATION];
    package->agreementText = texts[TEXT_AGREEMENT];
    FilterLanguageText(package->informationText);
    FilterLanguageText(package->agreementText);
    if (!package->title[0]) {
        FreeText(&package->title);
        package->title = DuplicateText(DEFAULT_PACKAGE_TITLE);
        if (!package->title) {
            ReleasePackage(package);
            return false;
        }
    }
    // A list cut short by memory would install part of the library as if it were all of it.
    const bool listed = !SeekPackageStream(stream, listStart) ||
                  ParseEntryList(stream, codePage, &package->entries);
    for (CursorEntry *entry = package->entries; entry; entry = entry->next)
        package->entryCount++;
    // Whatever the list holds, a stream that is broken anywhere is no package to install from.
    if (!listed || !FinishPackageStream(stream)) {
        ReleasePackage(package);
        return false;
    }
    return true;
}

bool ParsePackageBlock(unsigned char *block, unsigned int length, unsigned int codePage,
                       InstallPackage *package)
{
    memset(package, 0, sizeof *package);
    package->block = block;
    package->blockLength = length;
    PackageStream stream;
    OpenBlockStream(&stream, block, length);
    return ParsePackage(&stream, codePage, package);
}

// Reads one entry's name and file into *result. The list ends at a field past the block or a
// name too long; memory that runs out fails the whole load.
enum EntryOutcome { ENTRY_READ, ENTRY_SKIPPED, ENTRY_LIST_ENDS, ENTRY_NO_MEMORY };

// The file of the entry being read: one buffer, as large as the largest file so far.
struct EntryFile {
    unsigned char *bytes;
    unsigned int room;
};

static EntryOutcome ReadEntry(PackageStream *stream, unsigned int codePage, EntryFile *file,
                              CursorEntry **result)
{
    unsigned int nameLength, fileSize;
    char name[ENTRY_NAME_SIZE];
    if (!ReadPackageUint32(stream, &nameLength))
        return ENTRY_LIST_ENDS;
    // Past ENTRY_NAME_SIZE bytes a name either has ended at a NUL or is too long: the rest
    // is passed over.
    const unsigned int kept = nameLength < sizeof name ? nameLength : sizeof name;
    if (!ReadPackageBytes(stream, name, kept) || !ReadPackageBytes(stream, 0, nameLength - kept))
        return ENTRY_LIST_ENDS;
    if (!ReadPackageUint32(stream, &fileSize) || fileSize > PackageBytesLeftAtMost(stream))
        return ENTRY_LIST_ENDS;
    // A stored NUL inside K ends the name early; past 263 characters there is no room, and
    // the author's tool never writes such a name, so the package is not trusted further.
    unsigned int usedLength = 0;
    while (usedLength < kept && name[usedLength])
        usedLength++;
    if (usedLength > ENTRY_NAME_MAX)
        return ENTRY_LIST_ENDS;
    const unsigned int fileOffset = stream->position;
    if (fileSize > file->room) {
        free(file->bytes);
        file->room = 0;
        if (!(file->bytes = (unsigned char *)malloc(fileSize)))
            return ENTRY_NO_MEMORY;
        file->room = fileSize;
    }
    if (!ReadPackageBytes(stream, file->bytes, fileSize))
        return ENTRY_LIST_ENDS;
    // Under four bytes there is neither a RIFF tag nor a cursor header: nothing to decode.
    if (fileSize < 4)
        return ENTRY_SKIPPED;

    CursorEntry *entry = (CursorEntry *)calloc(1, sizeof(CursorEntry));
    if (!entry)
        return ENTRY_NO_MEMORY;
    memcpy(entry->name, name, usedLength);
    MakeSafeFileName(entry->name, sizeof entry->name, codePage);
    entry->fileBytes = file->bytes;
    entry->fileSize = fileSize;
    entry->fileOffset = fileOffset;
    entry->animated = memcmp(file->bytes, "RIFF", 4) == 0;
    *result = entry;
    return ENTRY_READ;
}

bool ParseEntryList(PackageStream *stream, unsigned int codePage, CursorEntry **entries)
{
    unsigned int storedCount;
    if (!ReadPackageUint32(stream, &storedCount) || (int)storedCount <= 0)
        return true;

    EntryFile file = {0, 0};
    CursorEntry **tail = entries;
    EntryOutcome outcome = ENTRY_READ;
    for (int i = 0; i < (int)storedCount; i++) {
        CursorEntry *entry = 0;
        outcome = ReadEntry(stream, codePage, &file, &entry);
        if (outcome == ENTRY_SKIPPED)
            continue;
        if (outcome != ENTRY_READ)
            break;
        if (entry->animated)
            DecodeAnimatedCursor(entry);
        else
            DecodeStaticCursor(entry);
        // A decoder that ran out of memory may have left images out, or the whole cursor.
        if (entry->noImage == NO_IMAGE_NO_MEMORY || !KeepShownImages(entry)) {
            ReleaseCursorEntry(entry);
            outcome = ENTRY_NO_MEMORY;
            break;
        }
        if (!entry->images) {
            ReleaseCursorEntry(entry);
            continue;
        }
        // The file's bytes are read again from the package when it is installed.
        entry->fileBytes = 0;
        *tail = entry;
        tail = &entry->next;
    }
    free(file.bytes);
    return outcome != ENTRY_NO_MEMORY;
}

unsigned int EntryFileRoom(const InstallPackage *package)
{
    unsigned int longest = 0;
    for (const CursorEntry *entry = package->entries; entry; entry = entry->next) {
        const unsigned int length = (unsigned int)strlen(entry->name);
        if (length > longest)
            longest = length;
    }
    return 1 + longest + 4;
}

void ReleaseCursorEntry(CursorEntry *entry)
{
    if (!entry)
        return;
    ReleasePreviewImages(entry->images);
    free(entry->keptBytes);
    free(entry);
}

void ReleaseEntryList(CursorEntry *head)
{
    while (head) {
        CursorEntry *next = head->next;
        ReleaseCursorEntry(head);
        head = next;
    }
}
