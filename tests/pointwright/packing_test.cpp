#include <doctest/doctest.h>

#include "fixtures.h"
#include "package/format.h"
#include "pointwright/package_writer.h"
#include "pointwright/zlib_stream.h"

#include <algorithm>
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

// A block put together from pieces, and the spans of those to store.
struct Layout {
    Bytes block;
    std::vector<BlockSpan> stored;

    Layout &Add(const Bytes &piece, bool store) {
        if (store)
            stored.push_back({block.size(), piece.size()});
        block.insert(block.end(), piece.begin(), piece.end());
        return *this;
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
    Bytes run = pointwright::DeflateRun(bytes.data(), bytes.size(), packer, "test");
    return static_cast<unsigned>((8 - pointwright::FindRunEnd(run, "test").endBit % 8) % 8);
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

    for (const auto &packerAndName : Packers) {
        Packer packer = packerAndName.first;
        std::string packerName = packerAndName.second;
        for (const auto &named : layouts) {
            const std::string &name = named.first;
            const Layout &layout = named.second;
            CAPTURE(packerName);
            CAPTURE(name);
            Bytes stream =
                pointwright::CompressZlibStream(layout.block, layout.stored, packer, "test");
            CHECK(Inflate(stream, layout.block.size()) == layout.block);
            CHECK(HoldsStored(stream, layout));
        }
        // All stored: nothing but the header, stored blocks and the Adler-32.
        const Layout &all = layouts["all stored"];
        CHECK(pointwright::CompressZlibStream(all.block, all.stored, packer, "test").size() ==
              2 + 150000 + 3 * 5 + 4);
        // The several-block run really has its last block past its start.
        Bytes run = pointwright::DeflateRun(mixed.data(), mixed.size(), packer, "test");
        CHECK(pointwright::FindRunEnd(run, "test").finalFlagBit > 0);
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
                Bytes stream =
                    pointwright::CompressZlibStream(layout.block, layout.stored, packer, "test");
                CHECK(Inflate(stream, layout.block.size()) == layout.block);
                CHECK(HoldsStored(stream, layout));
            }
        }
    }
}

TEST_CASE("only files of 4 KiB and more that deflate shrinks by less than an eighth are stored") {
    Bytes bitmap = Text(20000, 40);
    Bytes noise = Noise(20000, 41);
    // Seven parts noise, one part zeros: shrinks by a little less than an eighth.
    Bytes almost = Noise(17800, 42);
    almost.resize(20000, 0);
    // Three parts noise, one part zeros: a quarter off.
    Bytes quarter = Noise(15000, 43);
    quarter.resize(20000, 0);
    CHECK_FALSE(pointwright::StoreUnpacked(bitmap.data(), bitmap.size()));
    CHECK(pointwright::StoreUnpacked(noise.data(), noise.size()));
    CHECK(pointwright::StoreUnpacked(almost.data(), almost.size()));
    CHECK_FALSE(pointwright::StoreUnpacked(quarter.data(), quarter.size()));
    CHECK_FALSE(pointwright::StoreUnpacked(noise.data(), 4095));
    CHECK(pointwright::StoreUnpacked(noise.data(), 4096));
}

TEST_CASE("a library of PNG cursors is stored where its files lie and comes back byte for byte" *
          doctest::test_suite("corpus")) {
    std::string corpus = POINTWRIGHT_CORPUS;
    REQUIRE_MESSAGE(fs::is_directory(fs::path(corpus) / "cur"),
                    "no cursor corpus at \"" << corpus << "\": set FERNHOLD_CURSOR_CORPUS");
    fs::path folder = Scratch("png-library");
    std::vector<std::string> arguments = {"build", "--title", "PNG", "-o", "out.exe"};
    std::map<std::string, Bytes> files;
    for (const char *kind : {"cur", "ani"}) {
        for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(corpus) / kind)) {
            if (entry.path().extension() == ".json")
                continue;
            Bytes file = ReadFile(entry.path());
            static const unsigned char signature[] = {0x89, 'P', 'N', 'G'};
            if (std::search(file.begin(), file.end(), signature, signature + 4) == file.end() ||
                !pointwright::StoreUnpacked(file.data(), file.size()))
                continue;
            files[entry.path().filename().string()] = file;
            arguments.push_back(entry.path().string());
        }
    }
    REQUIRE(files.size() >= 10);

    for (bool best : {false, true}) {
        CAPTURE(best);
        fs::remove_all(folder / "back");
        std::vector<std::string> build = arguments;
        if (best)
            build.push_back("--best");
        Run run = RunPointwright(folder, build);
        REQUIRE(run.status == 0);

        Bytes installer = ReadFile(folder / "out.exe");
        Bytes stream(installer.begin() + PACKAGE_OFFSET + 8, installer.end());
        size_t blockSize = installer[PACKAGE_OFFSET + 4] | installer[PACKAGE_OFFSET + 5] << 8 |
                           installer[PACKAGE_OFFSET + 6] << 16 |
                           static_cast<size_t>(installer[PACKAGE_OFFSET + 7]) << 24;
        size_t blocks = 0;
        for (const auto &named : files) {
            const std::string &name = named.first;
            const Bytes &file = named.second;
            CAPTURE(name);
            Layout one;
            one.Add(file, true);
            CHECK(HoldsStored(stream, one));
            blocks += (file.size() + 65534) / 65535;
        }
        // The block as it is, with a stored block header for each 65,535 bytes: the entry fields
        // between the files, packed alone, gain next to nothing.
        CHECK(stream.size() <= blockSize + 5 * blocks + 8 * files.size() + 100);

        REQUIRE(RunPointwright(folder, {"extract", "out.exe", "back"}).status == 0);
        for (const auto &named : files) {
            const std::string &name = named.first;
            const Bytes &file = named.second;
            CAPTURE(name);
            CHECK(ReadFile(folder / "back" / name) == file);
        }
        Run inspect = RunPointwright(folder, {"inspect", "out.exe"});
        CHECK(inspect.status == 0);
        CHECK(inspect.out.find("entries: " + std::to_string(files.size()) + "\n") !=
              std::string::npos);
    }
}
