// How long zlib's inflate (the version the installer carries) takes for the package of each
// installer given, the best of five, beside the package's packed and inflated sizes:
//   inflatetime INSTALLER.exe...
#include "package/format.h"
#include "pointwright/files.h"
#include "inflate_time.h"

#include <cstdio>

using namespace pointwright;

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: inflatetime INSTALLER.exe...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        Bytes installer = ReadFileBytes(argv[i]);
        auto field = [&](size_t at) {
            return static_cast<size_t>(installer[at] | installer[at + 1] << 8 |
                                       installer[at + 2] << 16 |
                                       static_cast<unsigned>(installer[at + 3]) << 24);
        };
        if (installer.size() < PACKAGE_OFFSET + 8 || field(PACKAGE_OFFSET) < 4 ||
            field(PACKAGE_OFFSET) > installer.size() - PACKAGE_OFFSET - 4) {
            std::fprintf(stderr, "inflatetime: %s: no package\n", argv[i]);
            return 1;
        }
        size_t packedSize = field(PACKAGE_OFFSET) - 4, size = field(PACKAGE_OFFSET + 4);
        const unsigned char *packed = installer.data() + PACKAGE_OFFSET + 8;
        double best = InflateSeconds(packed, packedSize, size, 5);
        if (best < 0) {
            std::fprintf(stderr, "inflatetime: %s: the package does not inflate\n", argv[i]);
            return 1;
        }
        std::printf("%s: %zu bytes packed, %zu inflated, inflate %.1f ms\n", argv[i], packedSize,
                    size, 1000 * best);
    }
    return 0;
}
