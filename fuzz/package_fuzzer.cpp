// The whole load of a package from hostile bytes: the input is tried both as a packed block
// (inflated first) and as an already decompressed block.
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

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    ParseCopy(data, static_cast<unsigned int>(size));
    unsigned int length = 0;
    // Keep the declared size sane for the fuzzer's memory limit; the loader itself refuses
    // only sizes that cannot be allocated.
    if (size >= 4 && data[3] == 0) {
        unsigned char *block = DecompressPackage(data, static_cast<unsigned int>(size), &length);
        if (block) {
            InstallPackage package;
            if (ParsePackageBlock(block, length, 1252, &package))
                ReleasePackage(&package);
        }
    }
    return 0;
}
