// Packs one package of the given cursor files with each packer pointwright knows and prints
// the packed sizes and times side by side, as pointwright builds it (the files that do not
// compress stored) and, for comparison, packed whole, with the time zlib's inflate (the
// installer's) takes for each, the best of three:
//   packbench LABEL FILE...
#include "pointwright/package_writer.h"
#include "pointwright/packers.h"
#include "pointwright/zlib_stream.h"
#include "inflate_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <zlib.h>

using namespace pointwright;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double InflateSeconds(const Bytes &packed, size_t size) {
    double seconds = ::InflateSeconds(packed.data(), packed.size(), size, 3);
    if (seconds < 0) {
        std::fprintf(stderr, "packbench: the packed block does not inflate\n");
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: packbench LABEL FILE...\n");
        return 2;
    }
    PackageContent content;
    content.texts[TEXT_TITLE] = "Benchmark";
    unsigned long long fileBytes = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        content.entries.push_back({path.stem().string(), ReadFileBytes(path)});
        fileBytes += content.entries.back().file.size();
    }
    std::vector<BlockSpan> files;
    Bytes block = LayOutPackageBlock(content, "benchmark", &files);
    std::vector<BlockSpan> stored = FilesToStore(block, files);
    unsigned long long storedBytes = 0;
    for (const BlockSpan &file : stored)
        storedBytes += file.size;
    std::printf("%s: %d files, %llu bytes, block %zu bytes; %zu files (%llu bytes) stored\n",
                argv[1], argc - 2, fileBytes, block.size(), stored.size(), storedBytes);
    unsigned long long zlibSize = 0;
    for (auto [packer, name] :
         {std::pair{Packer::Zlib9, "zlib 9"}, std::pair{Packer::Libdeflate, "libdeflate 12"},
          std::pair{Packer::Zopfli, "zopfli"}}) {
        for (bool whole : {false, true}) {
            if (whole && stored.empty())
                continue;
            auto start = std::chrono::steady_clock::now();
            Bytes packed = CompressZlibStream(block, whole ? std::vector<BlockSpan>() : stored,
                                              packer, "benchmark");
            double seconds = Seconds(start);
            if (packer == Packer::Zlib9 && !whole)
                zlibSize = packed.size();
            std::printf("  %-14s %-6s %10zu bytes  %+6.2f%%  %8.2f s  inflate %6.1f ms\n", name,
                        whole ? "whole" : "", packed.size(),
                        100.0 * (static_cast<double>(packed.size()) - zlibSize) / zlibSize, seconds,
                        1000 * InflateSeconds(packed, block.size()));
        }
    }
    return 0;
}
