// The whole load of a package from hostile bytes: the input is tried both as a packed block
// (inflated whole first, and read as the installer reads it: a piece at a time, never held
// whole, which must load exactly the same) and as an already decompressed block.
#include "package/package.h"

#include <cstdlib>
#include <cstring>

static void ParseCopy(const unsigned char *data, unsigned int size)
{
    auto *block = static_cast<unsigned char *>(std::malloc(size + DECOMPRESSED_SPARE));
    if (!block)
        return;
    if (size)
        std::memcpy(block, data, size);
    // The names' double-byte stepping is exercised here, the single-byte rules below.
    InstallPackage package;
    if (ParsePackageBlock(block, size, 932, &package))
        ReleasePackage(&package);
}

static bool SameEntries(const CursorEntry *a, const CursorEntry *b)
{
    for (; a && b; a = a->next, b = b->next) {
        if (std::strcmp(a->name, b->name) || a->fileOffset != b->fileOffset ||
            a->fileSize != b->fileSize || a->animated != b->animated)
            return false;
        const PreviewImage *x = a->images, *y = b->images;
        for (; x && y; x = x->next, y = y->next)
            if (x->blockLength != y->blockLength ||
                std::memcmp(x->block, y->block, x->blockLength))
                return false;
        if (x || y)
            return false;
    }
    return !a && !b;
}

static void ParsePacked(const unsigned char *data, unsigned int size)
{
    unsigned int length = 0;
    unsigned char *block = DecompressPackage(data, size, &length);
    InstallPackage whole;
    const bool wholeLoads = block && ParsePackageBlock(block, length, 1252, &whole);

    unsigned int declared = data[0] | data[1] << 8 | data[2] << 16;
    PackedMemory packed = {data + 4, size - 4, 0, 1u + data[size - 1] % 61u};
    PackageStream stream;
    InstallPackage streamed;
    std::memset(&streamed, 0, sizeof streamed);
    if (!OpenPackageStream(&stream, declared, ReadPackedMemory, &packed))
        std::abort();
    const bool streamLoads = ParsePackage(&stream, 1252, &streamed);
    // Read back the first entry's file as the copy does, from a stream that has ended.
    if (streamLoads && streamed.entries && wholeLoads) {
        const CursorEntry *entry = streamed.entries;
        unsigned char *file = static_cast<unsigned char *>(std::malloc(entry->fileSize + 1));
        if (!file || !SeekPackageStream(&stream, entry->fileOffset) ||
            !ReadPackageBytes(&stream, file, entry->fileSize) ||
            std::memcmp(file, whole.block + entry->fileOffset, entry->fileSize))
            std::abort();
        std::free(file);
    }
    ClosePackageStream(&stream);
    if (wholeLoads != streamLoads ||
        (wholeLoads && (whole.entryCount != streamed.entryCount ||
                        whole.totalSize != streamed.totalSize ||
                        !SameEntries(whole.entries, streamed.entries))))
        std::abort();
    if (wholeLoads)
        ReleasePackage(&whole);
    if (streamLoads)
        ReleasePackage(&streamed);
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    ParseCopy(data, static_cast<unsigned int>(size));
    // Keep the declared size sane for the fuzzer's memory limit; the loader itself refuses
    // only sizes that cannot be allocated.
    if (size >= 4 && data[3] == 0)
        ParsePacked(data, static_cast<unsigned int>(size));
    return 0;
}
