// Reading the decompressed package: texts, total size and the cursor entries. Portable: the
// installer, the tests, the fuzzers and the authoring tool all parse packages with this.
#include "package/package.h"
#include "package/names.h"
#include "package/text_filter.h"
#include "core/reader.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

InstallPackage Package;
char DestinationFolder[DESTINATION_FOLDER_SIZE];

unsigned char *InflatePackage(unsigned int declared, PackedPieceReader read, void *source,
                              unsigned int *producedLength)
{
    // U + 10 must not wrap around; anything that large cannot be allocated anyway.
    if (declared > 0xFFFFFFFFu - DECOMPRESSED_SPARE)
        return 0;
    unsigned char *block = (unsigned char *)malloc(declared + DECOMPRESSED_SPARE);
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (!block || inflateInit(&stream) != Z_OK) {
        free(block);
        return 0;
    }
    stream.next_out = block;
    stream.avail_out = declared;
    int result = Z_OK;
    while (result == Z_OK) {
        if (!stream.avail_in) {
            const unsigned char *piece;
            stream.avail_in = read(source, &piece);
            if (!stream.avail_in)
                break;
            stream.next_in = (Bytef *)piece;
        }
        result = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        free(block);
        return 0;
    }
    *producedLength = (unsigned int)stream.total_out;
    return block;
}

// Hands over what is left of a packed block in memory, all at once.
static unsigned int ReadRestOfSpan(void *source, const unsigned char **piece)
{
    ByteSpan *rest = (ByteSpan *)source;
    const unsigned int length = rest->length;
    *piece = rest->bytes;
    rest->length = 0;
    return length;
}

unsigned char *DecompressPackage(const unsigned char *packed, unsigned int packedSize,
                                 unsigned int *producedLength)
{
    ByteSpan span = {packed, packedSize};
    ReadOffset offset = 0;
    unsigned int declared;
    if (!ReadUint32(&span, &offset, &declared))
        return 0;
    ByteSpan rest = {packed + 4, packedSize - 4};
    return InflatePackage(declared, ReadRestOfSpan, &rest, producedLength);
}

// A text is its length L (counting its stored NUL) and L bytes. The copy is always
// NUL-terminated: a text stored with L = 0 or without its NUL still ends where it should.
static char *ReadPackageText(const ByteSpan *block, ReadOffset *offset, bool *ok)
{
    unsigned int length;
    const unsigned char *bytes;
    if (!ReadUint32(block, offset, &length) || !(bytes = TakeBytes(block, offset, length))) {
        *ok = false;
        return 0;
    }
    char *text = (char *)malloc(length + 1);
    if (!text) {
        *ok = false;
        return 0;
    }
    if (length)
        memcpy(text, bytes, length);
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

bool ReadHeaderTexts(const unsigned char *block, unsigned int length, char *texts[TEXT_COUNT],
                     unsigned int *entryListOffset)
{
    ByteSpan span = {block, length};
    ReadOffset offset = 0;
    unsigned int headerSize;
    bool ok = ReadUint32(&span, &offset, &headerSize) && MoveReadOffset(&span, &offset, 4, MOVE_ADVANCE);
    for (int i = 0; i < TEXT_COUNT; i++)
        texts[i] = 0;
    for (int i = 0; i < TEXT_COUNT && ok; i++) {
        texts[i] = ReadPackageText(&span, &offset, &ok);
        if (ok && i == TEXT_TITLE)
            ok = MoveReadOffset(&span, &offset, RESERVED_HEADER_BYTES, MOVE_ADVANCE);
    }
    if (!ok) {
        for (int i = 0; i < TEXT_COUNT; i++)
            FreeText(&texts[i]);
        return false;
    }
    // The entry list is found by N alone; an N that points past the block leaves it empty.
    ReadOffset listStart = 8;
    if (!MoveReadOffset(&span, &listStart, headerSize, MOVE_ADVANCE))
        listStart = length;
    *entryListOffset = listStart;
    return true;
}

bool ParsePackageBlock(unsigned char *block, unsigned int length, unsigned int codePage,
                       InstallPackage *package)
{
    memset(package, 0, sizeof *package);
    package->block = block;
    package->blockLength = length;
    char *texts[TEXT_COUNT];
    unsigned int listStart = 0;
    if (!ReadHeaderTexts(block, length, texts, &listStart)) {
        ReleasePackage(package);
        return false;
    }
    ByteSpan span = {block, length};
    ReadOffset totalSizeAt = 4;
    ReadUint32(&span, &totalSizeAt, &package->totalSize);  // before the texts just read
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
    package->entries = ParseEntryList(block + listStart, length - listStart, codePage);
    for (CursorEntry *entry = package->entries; entry; entry = entry->next)
        package->entryCount++;
    return true;
}

// Reads one entry's name and file. Returns null, with reason set, when the list must end
// here (a field past the block, a name too long, no memory) or when the entry is skipped.
enum EntryOutcome { ENTRY_READ, ENTRY_SKIPPED, ENTRY_LIST_ENDS };

static EntryOutcome ReadEntry(const ByteSpan *list, ReadOffset *offset, unsigned int codePage,
                              CursorEntry **result)
{
    unsigned int nameLength, fileSize;
    const unsigned char *name, *file;
    if (!ReadUint32(list, offset, &nameLength) || !(name = TakeBytes(list, offset, nameLength)))
        return ENTRY_LIST_ENDS;
    if (!ReadUint32(list, offset, &fileSize) || !(file = TakeBytes(list, offset, fileSize)))
        return ENTRY_LIST_ENDS;
    // A stored NUL inside K ends the name early; past 263 characters there is no room, and
    // the author's tool never writes such a name, so the package is not trusted further.
    unsigned int usedLength = 0;
    while (usedLength < nameLength && name[usedLength])
        usedLength++;
    if (usedLength > ENTRY_NAME_MAX)
        return ENTRY_LIST_ENDS;
    // Under four bytes there is neither a RIFF tag nor a cursor header: nothing to decode.
    if (fileSize < 4)
        return ENTRY_SKIPPED;

    CursorEntry *entry = (CursorEntry *)calloc(1, sizeof(CursorEntry));
    if (!entry)
        return ENTRY_LIST_ENDS;
    memcpy(entry->name, name, usedLength);
    MakeSafeFileName(entry->name, sizeof entry->name, codePage);
    // The block is held until shutdown, so the entry reads its file where it lies: a copy
    // would double the memory a library of large cursors takes.
    entry->fileBytes = (unsigned char *)file;
    entry->fileSize = fileSize;
    entry->animated = memcmp(file, "RIFF", 4) == 0;
    *result = entry;
    return ENTRY_READ;
}

CursorEntry *ParseEntryList(const unsigned char *start, unsigned int length, unsigned int codePage)
{
    ByteSpan list = {start, length};
    ReadOffset offset = 0;
    unsigned int storedCount;
    if (!ReadUint32(&list, &offset, &storedCount) || (int)storedCount <= 0)
        return 0;

    CursorEntry *head = 0, *tail = 0;
    for (int i = 0; i < (int)storedCount; i++) {
        CursorEntry *entry = 0;
        EntryOutcome outcome = ReadEntry(&list, &offset, codePage, &entry);
        if (outcome == ENTRY_LIST_ENDS)
            break;
        if (outcome == ENTRY_SKIPPED)
            continue;
        if (entry->animated)
            DecodeAnimatedCursor(entry);
        else
            DecodeStaticCursor(entry);
        if (!entry->images) {
            ReleaseCursorEntry(entry);
            continue;
        }
        if (tail)
            tail->next = entry;
        else
            head = entry;
        tail = entry;
    }
    return head;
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
