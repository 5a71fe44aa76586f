// Static cursor files: which images the decoder reads, in which order, and what it leaves
// out when a header or a count does not fit.
#include "builders.h"

#include <doctest/doctest.h>

#include <tuple>

namespace {

using Shape = std::tuple<int, int, unsigned>;  // width, height, bit count

std::vector<Shape> Shapes(const Decoded &decoded)
{
    std::vector<Shape> shapes;
    for (const Decoded::Seen &image : decoded.images)
        shapes.push_back({image.width, image.height, image.bitCount});
    return shapes;
}

Bytes WithHeader(Image image, uint32_t headerSize)
{
    image.headerSize = headerSize;
    return image.Block();
}

Bytes WithSize(Image image, uint32_t width, int32_t headerHeight)
{
    image.width = static_cast<int>(width);
    image.headerHeight = headerHeight;
    return image.Block();
}

void PutAt(Bytes &file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

TEST_CASE("a cursor file gives one image per readable directory entry, in directory order")
{
    const Bytes i32 = Image(32, 32, 32).Block(), i48 = Image(48, 48, 32).Block();
    const Bytes i16 = Image(16, 16, 4).Block(), i24 = Image(24, 24, 8).Block();
    Image tall(32, 32, 1);
    tall.headerHeight = 65;

    // Offsets that leave the file: the second entry points past the end, and the last
    // image lacks its final byte.
    Bytes cut = CurFile({i16, i24, i48});
    PutAt(cut, 6 + 16 + 12, static_cast<uint32_t>(cut.size() + 100));
    cut.pop_back();
    // A count far beyond the directory: what follows the one entry is image data, read as
    // entries that point nowhere useful; the directory stops where the file ends.
    Bytes counted = CurFile({i32});
    counted[4] = counted[5] = 0xFF;

    struct Case {
        const char *name;
        Bytes file;
        std::vector<Shape> images;
    } cases[] = {
        {"two sizes, in directory order", CurFile({i32, i48}), {{32, 32, 32}, {48, 48, 32}}},
        {"an icon file (type 1) alike", CurFile({i48, i32}, 1), {{48, 48, 32}, {32, 32, 32}}},
        {"directory width and height 0: the header decides", CurFile({i48}, 2, 0),
         {{48, 48, 32}}},
        {"header height 65 gives 32 rows", CurFile({tall.Block()}), {{32, 32, 1}}},
        {"headers of 108 and 124 bytes are left out, their neighbours kept",
         CurFile({i16, WithHeader(Image(32, 32, 32), 108), WithHeader(Image(32, 32, 32), 124), i24}),
         {{16, 16, 4}, {24, 24, 8}}},
        {"image count 0", CurFile({}), {}},
        {"an offset past the end and a cut-short image are left out", cut, {{16, 16, 4}}},
        {"a count larger than the directory", counted, {{32, 32, 32}}},
        {"shorter than the file header", Bytes{0, 0, 2, 0, 1}, {}},
        {"width 0 or negative, height 0 or negative: left out",
         CurFile({WithSize(Image(4, 4, 32), 0, 8), WithSize(Image(4, 4, 32), 0xFFFFFFFC, 8),
                  WithSize(Image(4, 4, 32), 4, 1), WithSize(Image(4, 4, 32), 4, -8), i16}),
         {{16, 16, 4}}},
        // 1 pixel wide needs 8 bytes a row; 2^29 rows make 2^32 bytes, which a 32-bit sum
        // would wrap round to a 40-byte block that fits.
        {"a block size past 32 bits is left out",
         CurFile({WithSize(Image(1, 1, 1), 1, 0x40000000), i16}), {{16, 16, 4}}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        Decoded decoded = Decode(c.file);
        CHECK(Shapes(decoded) == c.images);
        for (const Decoded::Seen &image : decoded.images)
            CHECK(image.hasBitmap);
    }
}

TEST_CASE("ReadCursorImage reads one block and moves past it, or fails touching nothing")
{
    Bytes file = Cat({Bytes(3, 0xAA), Image(2, 2, 8).Block(), Bytes(5, 0xBB)});
    ByteSpan span = {file.data(), static_cast<unsigned>(file.size())};
    PreviewImage image{};
    ReadOffset offset = 3;
    REQUIRE(ReadCursorImage(&span, &offset, &image));
    CHECK(offset == file.size() - 5);
    CHECK(image.width == 2);
    CHECK(image.height == 2);
    CHECK(image.bitCount == 8);
    CHECK(image.block == file.data() + 3);
    CHECK(image.blockLength == file.size() - 8);

    PreviewImage untouched{7, 7, 7, nullptr, 0, false, nullptr, 0, 0};
    for (ReadOffset start : {0u, 4u, static_cast<unsigned>(file.size()), 0xFFFFFFF0u}) {
        CAPTURE(start);
        offset = start;
        CHECK_FALSE(ReadCursorImage(&span, &offset, &untouched));
        CHECK(offset == start);
        CHECK(untouched.width == 7);
    }
}
