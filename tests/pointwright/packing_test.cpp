#include <doctest/doctest.h>

#include "fixtures.h"
#include "package/format.h"
#include "pointwright/package_writer.h"
#include "pointwright/png_data.h"
#include "pointwright/store_rule.h"
#include "pointwright/zlib_stream.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <zlib.h>

using namespace fixtures;
using pointwright::BlockSpan;
using pointwright::Packer;

namespace {

const std::pair<Packer, const char *> Packers[] = {
    {Packer::Zlib9, "zlib 9"}, {Packer::Libdeflate, "libdeflate 12"}, {Packer::Zopfli, "zopfli"}};

// Bytes deflate can do nothing with, and bytes it shrinks well, different for each seed.
Bytes Noise(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (unsigned char &byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

Bytes Text(size_t size, uint32_t seed) {
    static const char *const words[] = {"arrow ", "busy ", "hand ", "text ", "wait ",
                                        "pen ",   "move ", "link ", "help ", "size "};
    Bytes bytes;
    while (bytes.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        const char *word = words[(seed >> 24) % 10];
        bytes.insert(bytes.end(), word, word + std::char_traits<char>::length(word));
    }
    bytes.resize(size);
    return bytes;
}

// What zlib's own inflate, as the installer's, makes of a whole stream.
Bytes Inflate(const Bytes &stream, size_t expected) {
    Bytes inflated(expected + 1);
    uLongf length = inflated.size();
    int result = uncompress(inflated.data(), &length, stream.data(), stream.size());
    REQUIRE(result == Z_OK);
    inflated.resize(length);
    return inflated;
}

// A block put together from files, and the spans of those to store.
struct Layout {
    Bytes block;
    std::vector<BlockSpan> files, stored;

    Layout &Add(const Bytes &piece, bool store) {
        files.push_back({block.size(), piece.size()});
        if (store)
            stored.push_back(files.back());
        block.insert(block.end(), piece.begin(), piece.end());
        return *this;
    }

    Bytes Stream(Packer packer, unsigned threads = 1) const {
        return pointwright::CompressZlibStream(block, files, stored, packer, "test", nullptr,
                                               threads);
    }
};

// True when the stream holds each stored span's bytes as they are, in pieces of at most
// 65,535 bytes, each behind its LEN and NLEN.
bool HoldsStored(const Bytes &stream, const Layout &layout) {
    auto from = stream.begin();
    for (const BlockSpan &span : layout.stored) {
        for (size_t at = 0; at < span.size; at += 65535) {
            size_t length = std::min<size_t>(65535, span.size - at);
            Bytes piece = {
                static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                static_cast<unsigned char>(~length), static_cast<unsigned char>(~length >> 8)};
            auto data = layout.block.begin() + static_cast<std::ptrdiff_t>(span.offset + at);
            piece.insert(piece.end(), data, data + static_cast<std::ptrdiff_t>(length));
            from = std::search(from, stream.end(), piece.begin(), piece.end());
            if (from == stream.end())
                return false;
            from += static_cast<std::ptrdiff_t>(piece.size());
        }
    }
    return true;
}

// The bits a packer's run of bytes leaves free in its last byte.
unsigned FreeBits(const Bytes &bytes, Packer packer) {
    Bytes run = pointwright::DeflateRun(bytes.data(), 0, bytes.size(), packer, "test");
    return static_cast<unsigned>((8 - pointwright::FindRunEnd(run, nullptr, 0, "test").endBit % 8) %
                                 8);
}

} // namespace

TEST_CASE("every packer's stream inflates to the block, with the stored spans as they are") {
    // A run of several blocks: text, then noise, then text again, which every packer splits.
    Bytes mixed = Text(40000, 1);
    Bytes noise = Noise(30000, 2);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    Bytes more = Text(40000, 3);
    mixed.insert(mixed.end(), more.begin(), more.end());

    std::map<std::string, Layout> layouts;
    layouts["all stored"].Add(Noise(150000, 4), true);
    layouts["all packed"].Add(Text(20000, 5), false).Add(Noise(7000, 6), false);
    layouts["alternating"]
        .Add(Text(300, 7), false)
        .Add(Noise(9000, 8), true)
        .Add(Text(50, 9), false)
        .Add(Noise(4096, 10), true)
        .Add(Text(1, 11), false)
        .Add(Noise(70000, 12), true);
    layouts["stored first, packed last"].Add(Noise(5000, 13), true).Add(Text(900, 14), false);
    layouts["stored of 65,535 and 65,536 bytes, touching"]
        .Add(Text(100, 15), false)
        .Add(Noise(65535, 16), true)
        .Add(Noise(65536, 17), true)
        .Add(Text(100, 18), false);
    layouts["stored of 65,536 bytes last"].Add(Text(10, 19), false).Add(Noise(65536, 20), true);
    layouts["an empty stored span between packed pieces"]
        .Add(Text(500, 21), false)
        .Add(Bytes(), true)
        .Add(Text(500, 22), false)
        .Add(Bytes(), true);
    layouts["a run of several blocks before a stored span"]
        .Add(mixed, false)
        .Add(Noise(6000, 23), true)
        .Add(Text(3000, 24), false);
    // The run after the stored span refers back into it.
    layouts["stored bytes packed again after them"]
        .Add(Text(3000, 25), false)
        .Add(Noise(5000, 26), true)
        .Add(Noise(5000, 26), false);

    for (const auto &packerAndName : Packers) {
        Packer packer = packerAndName.first;
        std::string packerName = packerAndName.second;
        for (const auto &named : layouts) {
            const std::string &name = named.first;
            const Layout &layout = named.second;
            CAPTURE(packerName);
            CAPTURE(name);
            Bytes stream = layout.Stream(packer);
            CHECK(Inflate(stream, layout.block.size()) == layout.block);
            CHECK(HoldsStored(stream, layout));
        }
        // All stored: nothing but the header, stored blocks and the Adler-32.
        CHECK(layouts["all stored"].Stream(packer).size() == 2 + 150000 + 3 * 5 + 4);
        // Every packer finds the repeated bytes in the window before the run.
        CHECK(layouts["stored bytes packed again after them"].Stream(packer).size() < 5000 + 1000);
        // The several-block run really has its last block past its start.
        Bytes run = pointwright::DeflateRun(mixed.data(), 0, mixed.size(), packer, "test");
        CHECK(pointwright::FindRunEnd(run, nullptr, 0, "test").finalFlagBit > 0);
    }
}

TEST_CASE("a packed run ending with 0, 1-2 or 3 and more free bits is followed by stored data") {
    for (const auto &packerAndName : Packers) {
        Packer packer = packerAndName.first;
        std::string packerName = packerAndName.second;
        CAPTURE(packerName);
        // Texts of growing length until each case has been seen.
        std::map<int, size_t> lengthFor; // 0: no free bit, 1: one or two, 2: three or more
        for (size_t length = 1; length < 400 && lengthFor.size() < 3; ++length) {
            unsigned free = FreeBits(Text(length, 30), packer);
            lengthFor.emplace(free == 0 ? 0 : free < 3 ? 1 : 2, length);
        }
        REQUIRE(lengthFor.size() == 3);
        for (auto kindAndLength : lengthFor) {
            int kind = kindAndLength.first;
            size_t length = kindAndLength.second;
            CAPTURE(kind);
            for (bool storedLast : {false, true}) {
                Layout layout;
                layout.Add(Text(length, 30), false).Add(Noise(5000, 31), true);
                if (!storedLast)
                    layout.Add(Text(length, 32), false);
                Bytes stream = layout.Stream(packer);
                CHECK(Inflate(stream, layout.block.size()) == layout.block);
                CHECK(HoldsStored(stream, layout));
            }
        }
    }
}

TEST_CASE("runs packed side by side make the same stream on one thread and on several") {
    // A stretch longer than a run of libdeflate's, cut where its second file starts (and into
    // many runs for zlib). Each file ends in text, of a length that leaves 3 to 7 bits of its
    // run's last byte free, and starts with noise, which packers keep in stored blocks of
    // their own: the next run must still start at a byte boundary, which an inflater reading
    // a stored block's header from those free bits would not find.
    Bytes noise = Noise(pointwright::RunBytesMax(Packer::Libdeflate) * 3 / 4, 60);
    Layout cut;
    for (size_t tail = 20000; tail < 20008 && cut.block.empty(); ++tail) {
        Bytes half = noise, text = Text(tail, 61);
        half.insert(half.end(), text.begin(), text.end());
        Bytes firstRun =
            pointwright::DeflateRun(half.data(), 0, half.size(), Packer::Libdeflate, "test");
        uint64_t endBit = pointwright::FindRunEnd(firstRun, nullptr, 0, "test").endBit;
        if (endBit % 8 != 0 && endBit % 8 <= 5)
            cut.Add(half, false).Add(half, false);
    }
    REQUIRE(!cut.block.empty());
    // Runs between stored spans, long enough for zopfli to pack them (a short one after
    // stored data is packed as by the default), each after a stored copy of its first bytes.
    Layout spans;
    for (uint32_t seed = 70; seed < 73; ++seed) {
        Bytes text = Text(70000, seed);
        spans.Add(Bytes(text.begin(), text.begin() + 5000), true).Add(text, false);
    }

    for (const auto &packerAndName : Packers) {
        Packer packer = packerAndName.first;
        std::string packerName = packerAndName.second;
        CAPTURE(packerName);
        for (const Layout *layout : {&cut, &spans}) {
            if (layout == &cut && packer == Packer::Zopfli)
                continue; // megabytes of noise would take zopfli minutes
            Bytes one = layout->Stream(packer, 1);
            CHECK(Inflate(one, layout->block.size()) == layout->block);
            CHECK(HoldsStored(one, *layout));
            size_t reported = 0;
            for (unsigned threads : {2u, 3u}) {
                CAPTURE(threads);
                Bytes several = pointwright::CompressZlibStream(
                    layout->block, layout->files, layout->stored, packer, "test",
                    [&](size_t packed, size_t total) {
                        CHECK(total == layout->block.size());
                        CHECK(packed > reported);
                        reported = packed;
                    },
                    threads);
                CHECK(several == one);
                CHECK(reported == layout->block.size());
                reported = 0;
            }
        }
    }
}

namespace {

void PutBig32(Bytes &out, size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutChunk(Bytes &out, const char *type, const Bytes &data) {
    PutBig32(out, data.size());
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, 0); // the CRC: no reader here checks it
}

// A PNG stream whose image data is data, in IDAT chunks of at most chunk bytes, with a text
// chunk between header and data.
Bytes PngStream(const Bytes &data, size_t chunk) {
    Bytes png = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    PutChunk(png, "IHDR", Bytes(13, 1));
    PutChunk(png, "tEXt", Text(40, 80));
    for (size_t at = 0; at < data.size(); at += chunk)
        PutChunk(png, "IDAT", Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                    data.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min(data.size(), at + chunk))));
    PutChunk(png, "IEND", {});
    return png;
}

// Where data lies in a PNG stream of PngStream(data, chunk) that starts at offset: from the
// first IDAT's data to the last's end, the chunk headers between them included.
BlockSpan DataIn(size_t offset, const Bytes &data, size_t chunk) {
    size_t chunks = (data.size() + chunk - 1) / chunk;
    return {offset + 8 + 25 + 52 + 8, data.size() + 12 * (chunks - 1)};
}

// A cursor file of two PNG images (a directory, then the streams) with a bitmap's worth of
// text between them.
Bytes PngCursor(const Bytes &first, const Bytes &second) {
    Bytes file = {0, 0, 2, 0, 2, 0};
    file.resize(6 + 32, 0);
    Bytes a = PngStream(first, 3000), between = Text(2000, 81), b = PngStream(second, 3000);
    file.insert(file.end(), a.begin(), a.end());
    file.insert(file.end(), between.begin(), between.end());
    file.insert(file.end(), b.begin(), b.end());
    return file;
}

bool SameSpans(const std::vector<BlockSpan> &a, const std::vector<BlockSpan> &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const BlockSpan &x, const BlockSpan &y) {
               return x.offset == y.offset && x.size == y.size;
           });
}

// Noise with a share of zeros at its end: deflate saves about that share.
Bytes NoiseSaving(size_t size, double share, uint32_t seed) {
    Bytes bytes = Noise(static_cast<size_t>(static_cast<double>(size) * (1 - share)), seed);
    bytes.resize(size, 0);
    return bytes;
}

} // namespace

TEST_CASE("the PNG data of a cursor file is found from its first IDAT to its last") {
    Bytes data = Noise(7000, 90), small = Noise(100, 91);
    Bytes two = PngCursor(data, small);
    size_t second = 38 + PngStream(data, 3000).size() + 2000;
    Bytes lone = PngStream(data, 3000);
    Bytes cutShort(lone.begin(), lone.end() - 12 - 100); // its last IDAT runs past the end
    Bytes longChunk = lone;
    longChunk[8 + 25] = 0x7F; // the text chunk's length runs past the end
    Bytes noData = PngStream({}, 3000);
    Bytes signatureLast = Text(100, 92);
    signatureLast.insert(signatureLast.end(), lone.begin(), lone.begin() + 8);

    struct Case {
        const char *name;
        const Bytes &file;
        std::vector<BlockSpan> spans;
    } cases[] = {
        {"two streams, one of several chunks", two,
         {DataIn(38, data, 3000), DataIn(second, small, 3000)}},
        {"a stream alone", lone, {DataIn(0, data, 3000)}},
        {"a stream whose last chunk is cut short", cutShort, {{8 + 25 + 52 + 8, 6000 + 12}}},
        {"a chunk longer than the file", longChunk, {}},
        {"no image data", noData, {}},
        {"a signature and nothing after it", signatureLast, {}},
    };
    for (const Case &test : cases) {
        CAPTURE(test.name);
        CHECK(SameSpans(pointwright::PngDataSpans(test.file.data(), test.file.size()), test.spans));
    }
}

TEST_CASE("PNG data lies stored when deflate saves less than 2% of it and no budget is left, "
          "and nothing else does") {
    Bytes dense = NoiseSaving(20000, 0.01, 100), loose = NoiseSaving(20000, 0.04, 101);
    Bytes tiny = NoiseSaving(1500, 0, 102);
    Layout layout;
    layout.Add(PngCursor(dense, tiny), false)      // 21,500 bytes of PNG data: stored
        .Add(PngCursor(loose, tiny), false)        // saves 4%: packed
        .Add(PngCursor(tiny, tiny), false)         // 3,000 bytes: packed
        .Add(NoiseSaving(30000, 0, 103), false);   // no PNG at all: packed
    std::vector<BlockSpan> expected;
    for (BlockSpan span : pointwright::PngDataSpans(layout.block.data(), layout.files[0].size))
        expected.push_back(span);
    REQUIRE(expected.size() == 2);
    for (unsigned threads : {1u, 2u}) {
        CAPTURE(threads);
        CHECK(SameSpans(pointwright::SpansToStore(layout.block, layout.files, "test", threads, 0),
                        expected));
    }
}

TEST_CASE("PNG data that saves less than 2% is packed while the library holds little of it, "
          "the best savers first") {
    Bytes tiny = NoiseSaving(1500, 0, 102);
    Layout layout;
    layout.Add(PngCursor(NoiseSaving(40000, 0.015, 110), tiny), false) // 41,500 bytes, ~1.4%
        .Add(PngCursor(NoiseSaving(20000, 0.008, 111), tiny), false)   // 21,500 bytes, ~0.7%
        .Add(PngCursor(NoiseSaving(20000, 0.012, 112), tiny), false)   // 21,500 bytes, ~1.1%
        .Add(PngCursor(NoiseSaving(20000, 0, 113), tiny), false);      // a stored block's header
    std::vector<std::vector<BlockSpan>> data;
    for (const BlockSpan &file : layout.files) {
        data.emplace_back();
        const unsigned char *bytes = layout.block.data() + file.offset;
        for (BlockSpan span : pointwright::PngDataSpans(bytes, file.size))
            data.back().push_back({span.offset + file.offset, span.size});
    }
    struct Case {
        size_t budget;
        std::vector<int> stored; // of the four files
    } cases[] = {
        {0, {0, 1, 2, 3}},
        {30000, {0, 1, 3}},      // the largest saver does not fit; the next best does
        {45000, {1, 2, 3}},      // the largest saver first
        {70000, {1, 3}},
        {200000, {}},
        {pointwright::LowSavingPackedMost, {}},
    };
    for (const Case &test : cases) {
        CAPTURE(test.budget);
        std::vector<BlockSpan> expected;
        for (int file : test.stored)
            expected.insert(expected.end(), data[file].begin(), data[file].end());
        for (unsigned threads : {1u, 2u}) {
            CAPTURE(threads);
            CHECK(SameSpans(
                pointwright::SpansToStore(layout.block, layout.files, "test", threads, test.budget),
                expected));
        }
    }
}

TEST_CASE("a library of PNG cursors: the PNG data the budget leaves out lies stored, the rest "
          "packed, on any number of threads, and every file comes back byte for byte" *
          doctest::test_suite("corpus")) {
    const fs::path corpus = CorpusRoot();
    // The files whose PNG data deflate shrinks by less than 2%, in name order.
    std::vector<std::pair<std::string, Bytes>> lowSavers;
    size_t lowData = 0;
    for (const char *kind : {"cur", "ani"}) {
        std::vector<fs::path> paths;
        for (const fs::directory_entry &entry : fs::directory_iterator(corpus / kind))
            if (entry.path().extension() != ".json")
                paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const fs::path &path : paths) {
            Layout one;
            one.Add(ReadFile(path), false);
            std::vector<BlockSpan> data =
                pointwright::SpansToStore(one.block, one.files, "test", 1, 0);
            if (data.empty())
                continue;
            for (const BlockSpan &span : data)
                lowData += span.size;
            lowSavers.emplace_back(path.filename().string(), one.block);
        }
    }
    REQUIRE(lowSavers.size() >= 10);
    REQUIRE(lowData > 0);

    // Copies of them under other names until the library holds more such data than the
    // budget packs: some must lie stored, some packed.
    fs::path folder = Scratch("png-library");
    fs::create_directories(folder / "in");
    std::vector<std::string> arguments = {"build", "--title", "PNG", "-o", "out.exe"};
    std::vector<std::pair<std::string, Bytes>> files;
    Layout all;
    for (size_t copy = 1; (copy - 1) * lowData <= pointwright::LowSavingPackedMost + lowData / 2;
         ++copy)
        for (const auto &named : lowSavers) {
            std::string name = std::to_string(copy) + "-" + named.first;
            WriteFile(folder / "in" / name, named.second);
            arguments.push_back((folder / "in" / name).string());
            files.emplace_back(name, named.second);
            all.Add(named.second, false);
        }
    std::vector<bool> stored(files.size(), false);
    for (const BlockSpan &span : pointwright::SpansToStore(all.block, all.files, "test", 1))
        for (size_t index = 0; index < files.size(); ++index)
            if (span.offset >= all.files[index].offset &&
                span.offset < all.files[index].offset + all.files[index].size)
                stored[index] = true;
    REQUIRE(std::count(stored.begin(), stored.end(), true) > 0);
    REQUIRE(std::count(stored.begin(), stored.end(), false) > 0);

    Bytes installers[2];
    for (const char *threads : {"1", "2"}) {
        setenv("POINTWRIGHT_THREADS", threads, 1);
        Run run = RunPointwright(folder, arguments);
        REQUIRE(run.status == 0);
        installers[threads[0] - '1'] = ReadFile(folder / "out.exe");
    }
    unsetenv("POINTWRIGHT_THREADS");
    CHECK(installers[0] == installers[1]);

    Bytes stream(installers[0].begin() + PACKAGE_OFFSET + 8, installers[0].end());
    for (size_t index = 0; index < files.size(); ++index) {
        const std::string &name = files[index].first;
        const Bytes &file = files[index].second;
        CAPTURE(name);
        if (stored[index]) {
            Layout data;
            for (const BlockSpan &span : pointwright::PngDataSpans(file.data(), file.size()))
                data.Add(Bytes(file.begin() + static_cast<std::ptrdiff_t>(span.offset),
                               file.begin() + static_cast<std::ptrdiff_t>(span.offset + span.size)),
                         true);
            CHECK(HoldsStored(stream, data));
        }
        // What lies around the PNG data (directories, PNG headers, bitmap images) is packed:
        // the file as a whole is not there as it is.
        Layout whole;
        whole.Add(file, true);
        CHECK_FALSE(HoldsStored(stream, whole));
    }

    REQUIRE(RunPointwright(folder, {"extract", "out.exe", "back"}).status == 0);
    for (const auto &named : files) {
        // extract names a file as the installer does: .ani when animated, else .cur.
        fs::path name = fs::path(named.first).stem();
        const Bytes &file = named.second;
        name += std::equal(file.begin(), file.begin() + 4, "RIFF") ? ".ani" : ".cur";
        CAPTURE(name);
        CHECK(ReadFile(folder / "back" / name) == file);
    }
    Run inspect = RunPointwright(folder, {"inspect", "out.exe"});
    CHECK(inspect.status == 0);
    CHECK(inspect.out.find("entries: " + std::to_string(files.size()) + "\n") != std::string::npos);
}

TEST_CASE("a thread count that is no number from 1 to 64 is refused before any cursor is read") {
    fs::path folder = Scratch("threads");
    WriteFile(folder / "a.cur", TinyCursor());
    for (const char *bad : {"0", "65", "two", "-1", "1.5"}) {
        CAPTURE(bad);
        setenv("POINTWRIGHT_THREADS", bad, 1);
        Run run = RunPointwright(
            folder, {"build", "--title", "T", "a.cur", "missing.cur", "-o", "t.exe"});
        CHECK(run.status == 1);
        CHECK(run.err == std::string("pointwright: POINTWRIGHT_THREADS: '") + bad +
                             "' is not a number of threads from 1 to 64\n");
        CHECK_FALSE(fs::exists(folder / "t.exe"));
    }
    unsetenv("POINTWRIGHT_THREADS");
}
