// Packs one package of the given cursor files as pointwright builds it and prints, for each
// packer, its size against zlib 9 packing the same block whole (no stored data, one run: the
// measure every comparison here uses), the packing time on one thread and on all of them
// (checking that both make the same bytes), and the time zlib's inflate (the installer's)
// takes, the best of three:
//   packbench [--packers zlib,libdeflate,zopfli] [--whole] LABEL FILE...
// --whole also packs the block whole with each packer, nothing stored.
#include "pointwright/package_writer.h"
#include "pointwright/packers.h"
#include "pointwright/parallel.h"
#include "pointwright/store_rule.h"
#include "pointwright/zlib_stream.h"
#include "inflate_time.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <zlib.h>

using namespace pointwright;

namespace {

// Wall-clock seconds since start on the steady clock, which never runs backwards; the packing
// times use it, while inflate is timed in processor time.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times three inflate runs and ends the program when the block does not inflate to exactly size
// bytes, so every printed inflate time belongs to a stream that inflated correctly.
double InflateSeconds(const Bytes &packed, size_t size) {
    double seconds = ::InflateSeconds(packed.data(), packed.size(), size, 3);
    if (seconds < 0) {
        std::fprintf(stderr, "packbench: the packed block does not inflate\n");
        std::exit(1);
    }
    return seconds;
}

// zlib 9 over the block whole, as compress2 makes it.
Bytes Zlib9Whole(const Bytes &block) {
    // compressBound is the most compress2 can write for this many bytes, so the buffer never runs
    // short; compress2 then sets size to the length it wrote, which trims packed below.
    uLongf size = compressBound(static_cast<uLong>(block.size()));
    Bytes packed(size);
    uLong length = static_cast<uLong>(block.size());
    if (compress2(packed.data(), &size, block.data(), length, 9) != Z_OK) {
        std::fprintf(stderr, "packbench: zlib failed\n");
        std::exit(1);
    }
    packed.resize(size);
    return packed;
}

} // namespace

int main(int argc, char **argv) {
    std::string packers = "zlib,libdeflate,zopfli";
    bool whole = false;
    int first = 1;
    // Options must come before the label: an unknown word starting with "--", or --packers with no
    // value after it, ends the options and is taken as the label.
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--packers") == 0 && first + 1 < argc)
            packers = argv[++first];
        else if (std::strcmp(argv[first], "--whole") == 0)
            whole = true;
        else
            break;
    }
    // A label and at least one file must follow the options.
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: packbench [--packers zlib,libdeflate,zopfli] [--whole] "
                             "LABEL FILE...\n");
        return 2;
    }
    PackageContent content;
    content.texts[TEXT_TITLE] = "Benchmark";
    unsigned long long fileBytes = 0;
    for (int i = first + 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        // Each entry is named by its file's name without folder or extension.
        content.entries.push_back({path.stem().string(), ReadFileBytes(path)});
        fileBytes += content.entries.back().file.size();
    }
    std::vector<BlockSpan> files;
    Bytes block = LayOutPackageBlock(content, "benchmark", &files);
    // From here on only the laid-out block and the file spans are needed, so this drops the
    // entries' file bytes.
    content = PackageContent();
    unsigned threads = PackingThreads();
    auto start = std::chrono::steady_clock::now();
    // Only the one-thread spans are kept; the all-threads call is run just for its time.
    std::vector<BlockSpan> stored = SpansToStore(block, files, "benchmark", 1);
    double weighOne = Seconds(start);
    start = std::chrono::steady_clock::now();
    SpansToStore(block, files, "benchmark", threads);
    double weighAll = Seconds(start);
    unsigned long long storedBytes = 0;
    for (const BlockSpan &span : stored)
        storedBytes += span.size;
    Bytes zlibWhole = Zlib9Whole(block);
    // Every packer's size is divided by this, e.g. 900,000 bytes against a zlib 9 whole of
    // 1,000,000 prints 0.9000.
    size_t measure = zlibWhole.size();
    std::printf("%s: %d files, %llu bytes, block %zu bytes; %zu spans (%llu bytes, %.1f%%) stored, "
                "weighed in %.2f s (%.2f s on %u threads); zlib 9 whole %zu bytes, inflate "
                "%.1f ms\n",
                argv[first], argc - first - 1, fileBytes, block.size(), stored.size(), storedBytes,
                100.0 * storedBytes / block.size(), weighOne, weighAll, threads, measure,
                1000 * InflateSeconds(zlibWhole, block.size()));
    std::printf("  %-14s %-6s %10s %8s %9s %9s %8s %9s\n", "packer", "", "bytes", "/zlib9",
                "1 thread", (std::to_string(threads) + " threads").c_str(), "speedup", "inflate");
    for (auto [packer, name, key] :
         {std::tuple{Packer::Zlib9, "zlib 9", "zlib"},
          std::tuple{Packer::Libdeflate, "libdeflate 12", "libdeflate"},
          std::tuple{Packer::Zopfli, "zopfli", "zopfli"}}) {
        // A packer runs when its key appears anywhere in the --packers text, so "zlib,zopfli"
        // skips libdeflate.
        if (packers.find(key) == std::string::npos)
            continue;
        for (bool asWhole : {false, true}) {
            if (asWhole && !whole)
                continue;
            // With no spans to store, the whole pass packs every byte of the block.
            const std::vector<BlockSpan> &spans = asWhole ? std::vector<BlockSpan>() : stored;
            auto start = std::chrono::steady_clock::now();
            Bytes one = CompressZlibStream(block, files, spans, packer, "benchmark", nullptr, 1);
            double oneSeconds = Seconds(start);
            start = std::chrono::steady_clock::now();
            Bytes all =
                CompressZlibStream(block, files, spans, packer, "benchmark", nullptr, threads);
            double allSeconds = Seconds(start);
            // Packing on all threads must give byte for byte the stream one thread gives; any
            // difference stops the benchmark with status 1.
            if (one != all) {
                std::fprintf(stderr, "packbench: %s makes other bytes on %u threads\n", name,
                             threads);
                return 1;
            }
            // The speedup column is the one-thread time divided by the all-threads time, e.g. 4.0
            // s over 1.0 s prints 4.00x.
            std::printf("  %-14s %-6s %10zu %8.4f %8.2fs %8.2fs %7.2fx %7.1f ms\n", name,
                        asWhole ? "whole" : "", one.size(),
                        static_cast<double>(one.size()) / measure, oneSeconds, allSeconds,
                        oneSeconds / allSeconds, 1000 * InflateSeconds(one, block.size()));
        }
    }
    return 0;
}
