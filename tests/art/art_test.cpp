// The pictures and the sample library, read back with a reader of their own: what the
// installer's resources and its cursor decoders rely on.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <zlib.h>

#include "art.h"

namespace {

using art::Bytes;

// Reads two bytes little-endian, low byte first, so {0x34, 0x12} gives 0x1234; REQUIRE ends the
// test case rather than reading past the end.
std::uint32_t U16(const Bytes &b, size_t at)
{
    REQUIRE(at + 2 <= b.size());
    return b[at] | b[at + 1] << 8;
}

// Joins two little-endian halves, the one at at + 2 shifted up by 16.
std::uint32_t U32(const Bytes &b, size_t at)
{
    REQUIRE(at + 4 <= b.size());
    return U16(b, at) | U16(b, at + 2) << 16;
}

// The four bytes at at as text, which is how RIFF and PNG name their chunks.
std::string Id(const Bytes &b, size_t at)
{
    REQUIRE(at + 4 <= b.size());
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// Big-endian, as PNG stores chunk lengths and CRCs. Widening the first byte to uint32 keeps a byte
// of 0x80 or more from being shifted by 24 inside an int.
std::uint32_t Big32(const Bytes &b, size_t at)
{
    REQUIRE(at + 4 <= b.size());
    return std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The PNG filter predictors: 0 none, 1 the byte to the left, 2 the byte above, 3 their average
// rounded down, 4 Paeth. For Paeth with left 10, up 20 and up_left 15, p is 15 and the distances
// are 5, 5 and 0, so up_left wins. On a tie, left is chosen before up, and up before up_left.
int Predict(int filter, int left, int up, int up_left)
{
    switch (filter) {
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) / 2;
    case 4: {
        const int p = left + up - up_left;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : up_left;
    }
    default: return 0;
    }
}

struct Png {
    int width = 0, height = 0;
    // Each row is width * 4 bytes.
    Bytes rgba;  // top row first
};

// Reads an RGBA PNG as artgen writes them: every chunk's CRC, IEND exactly at the end, and
// each row's filter the one whose output bytes, taken as signed, sum smallest.
Png DecodePng(const Bytes &file)
{
    REQUIRE(file.size() >= 8);
    REQUIRE(Bytes(file.begin(), file.begin() + 8) == kPngSignature);
    Png png;
    Bytes packed;
    bool header = false, ended = false;
    // Each chunk is a 4-byte length, a 4-byte type, the data, then a 4-byte CRC; hence the 12
    // bytes added to size in the bound check.
    for (size_t at = 8; at < file.size();) {
        // Any chunk read after IEND fails here, so IEND has to be the last chunk.
        CHECK_FALSE(ended);
        const std::uint32_t size = Big32(file, at);
        REQUIRE(at + 12 + size <= file.size());
        const std::string type = Id(file, at + 4);
        CAPTURE(type);
        // The CRC covers the type and the data but not the length, hence the start at at + 4 and
        // size + 4 bytes. Chunk types other than IHDR, IDAT and IEND are only CRC-checked and
        // skipped.
        CHECK(Big32(file, at + 8 + size) == crc32(0, file.data() + at + 4, size + 4));
        const size_t data = at + 8;
        if (type == "IHDR") {
            REQUIRE(size == 13);
            png.width = static_cast<int>(Big32(file, data));
            png.height = static_cast<int>(Big32(file, data + 4));
            CHECK(file[data + 8] == 8);  // bits per sample
            CHECK(file[data + 9] == 6);  // RGBA
            CHECK(file[data + 10] == 0);
            CHECK(file[data + 11] == 0);
            CHECK(file[data + 12] == 0);  // not interlaced
            header = true;
        } else if (type == "IDAT") {
            CHECK(header);
            // A zlib stream may be split over several IDAT chunks, so their data is joined before
            // inflating.
            packed.insert(packed.end(), file.begin() + static_cast<long>(data),
                          file.begin() + static_cast<long>(data + size));
        } else if (type == "IEND") {
            CHECK(size == 0);
            ended = true;
        }
        at = data + size + 4;
    }
    REQUIRE(header);
    CHECK(ended);

    const size_t row = static_cast<size_t>(png.width) * 4;
    // Every scanline starts with one filter byte, so a 7 x 5 image inflates to 5 lines of 29
    // bytes, 145 in all. The second REQUIRE rejects a stream that inflates to fewer bytes.
    Bytes scanlines((row + 1) * png.height);
    uLongf unpacked = static_cast<uLongf>(scanlines.size());
    REQUIRE(uncompress(scanlines.data(), &unpacked, packed.data(), static_cast<uLong>(packed.size())) == Z_OK);
    REQUIRE(unpacked == scanlines.size());

    png.rgba.assign(row * png.height, 0);
    // The row above the first one counts as zeros.
    const Bytes zero(row, 0);
    for (int y = 0; y < png.height; ++y) {
        const std::uint8_t *in = scanlines.data() + y * (row + 1);
        std::uint8_t *out = png.rgba.data() + y * row;
        // Filters predict from bytes already unfiltered, so the row above is taken from the
        // output, not from the scanlines.
        const std::uint8_t *above = y ? out - row : zero.data();
        const int filter = in[0];
        CAPTURE(y);
        REQUIRE(filter <= 4);
        // Left and upper-left are 4 bytes back, the same channel of the previous RGBA pixel, and
        // are 0 in the first column.
        auto predicted = [&](int type, size_t i) {
            return Predict(type, i >= 4 ? out[i - 4] : 0, above[i], i >= 4 ? above[i - 4] : 0);
        };
        for (size_t i = 0; i < row; ++i)
            out[i] = static_cast<std::uint8_t>(in[1 + i] + predicted(filter, i));
        // Finds the residuals each of the five filters would have given for the decoded row and
        // sums their absolute values as signed bytes, so 0xFF costs 1, not 255. The stored filter
        // must reach the lowest sum; which one wins a tie does not matter.
        std::vector<long> cost(5, 0);
        for (int type = 0; type < 5; ++type)
            for (size_t i = 0; i < row; ++i)
                cost[type] += std::abs(static_cast<std::int8_t>(out[i] - predicted(type, i)));
        CHECK(cost[filter] == *std::min_element(cost.begin(), cost.end()));
    }
    return png;
}

struct ImageInfo {
    int width, height, bits;
    int hot_x, hot_y;
    // bits is 32 for PNG images; hot_x and hot_y stay 0 for them even in cursors.
    bool png = false;
    Bytes rgba = {};  // PNG images only
};

// Checks one image block against its directory entry and returns what it holds.
ImageInfo ReadImage(const Bytes &file, size_t entry, bool cursor)
{
    // Directory entry layout: width, height, colour count, a reserved byte, two 16-bit fields at 4
    // and 6, size at 8 and offset at 12. A width or height byte of 0 means 256.
    const int dir_w = file[entry] ? file[entry] : 256, dir_h = file[entry + 1] ? file[entry + 1] : 256;
    const std::uint32_t size = U32(file, entry + 8), offset = U32(file, entry + 12);
    REQUIRE(offset + size <= file.size());

    const auto block = file.begin() + static_cast<long>(offset);
    if (size >= 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), block)) {
        // The directory entry stands in for the bitmap header a PNG lacks.
        Png png = DecodePng(Bytes(block, block + static_cast<long>(size)));
        CHECK(png.width == dir_w);
        CHECK(png.height == dir_h);
        CHECK(file[entry + 2] == 0);
        // Icons keep planes 1 and 32 bits per pixel in the fields at 4 and 6; a cursor holds its
        // hotspot there, which is not checked for PNG images.
        if (!cursor) {
            CHECK(U16(file, entry + 4) == 1);
            CHECK(U16(file, entry + 6) == 32);
        }
        return ImageInfo{png.width, png.height, 32, 0, 0, true, std::move(png.rgba)};
    }

    // A 40-byte bitmap header whose height is doubled, since it covers the colour (XOR) rows and
    // the AND mask rows. Planes must be 1 and compression 0.
    CHECK(U32(file, offset) == 40);
    const int width = static_cast<int>(U32(file, offset + 4));
    const int height2 = static_cast<int>(U32(file, offset + 8));
    const int bits = static_cast<int>(U16(file, offset + 14));
    CHECK(width == dir_w);
    CHECK(height2 == 2 * dir_h);
    CHECK(U16(file, offset + 12) == 1);
    CHECK(U32(file, offset + 16) == 0);
    const int height = height2 / 2;
    // Images of 8 bits or fewer carry 2^bits palette entries of 4 bytes each.
    const size_t palette = bits <= 8 ? size_t{1} << bits : 0;
    // Rows are padded to 4 bytes: 32 pixels at 4 bits give a 16-byte colour row and a 4-byte mask
    // row, and 48 pixels at 1 bit give 8 bytes.
    const size_t xor_row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t and_row = (static_cast<size_t>(width) + 31) / 32 * 4;
    // For example, 32 x 32 at 8 bits comes to 40 + 1024 + (32 + 4) * 32 = 2216 bytes.
    CHECK(size == 40 + 4 * palette + (xor_row + and_row) * height);
    // The colour count byte is 2^bits below 8 bits and 0 from 8 bits up, since 256 does not fit in
    // a byte.
    CHECK(file[entry + 2] == (bits < 8 ? 1 << bits : 0));

    // In a 32-bit image the AND mask must agree with the alpha, or systems that ignore the
    // alpha draw black boxes; the pictures are anti-aliased, so some alpha lies in between.
    if (bits == 32) {
        const size_t xor_at = offset + 40, and_at = xor_at + xor_row * height;
        bool partial = false;
        int disagreements = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t alpha = file[xor_at + y * xor_row + x * 4 + 3];
                // The AND mask holds one bit per pixel, most significant bit first; a set bit
                // marks a hole.
                const bool hole = file[and_at + y * and_row + x / 8] & (0x80 >> (x % 8));
                // Holes must match exactly the fully transparent pixels, and at least one pixel
                // must be partly transparent.
                disagreements += hole != (alpha == 0);
                partial = partial || (alpha > 0 && alpha < 255);
            }
        CHECK(disagreements == 0);
        CHECK(partial);
    }
    // Where the AND bit is set the screen shows through, XORed with the pixel's colour: black
    // leaves it alone, white inverts it (a cursor's inverted pixels), anything else tints it.
    if (bits != 32) {
        const size_t xor_at = offset + 40 + 4 * palette, and_at = xor_at + xor_row * height;
        int tinted = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Opaque pixels, whose AND bit is clear, may hold any colour.
                if (!(file[and_at + y * and_row + x / 8] & (0x80 >> (x % 8))))
                    continue;
                const size_t row = xor_at + y * xor_row;
                std::uint32_t colour;
                if (bits == 24) {
                    // 24-bit pixels are stored as B, G, R, so colour comes out as 0xRRGGBB.
                    colour = file[row + x * 3] | file[row + x * 3 + 1] << 8 | file[row + x * 3 + 2] << 16;
                } else {
                    // Packed indices are read from the high bits first: at 4 bits, x = 3 is the
                    // low nibble of byte 1; at 1 bit, x = 0 is bit 7.
                    const int per_byte = 8 / bits, shift = (per_byte - 1 - x % per_byte) * bits;
                    const int index = (file[row + x / per_byte] >> shift) & ((1 << bits) - 1);
                    // Palette entries are B, G, R plus a reserved byte, right after the 40-byte
                    // header.
                    const size_t entry_at = offset + 40 + 4 * index;
                    colour = file[entry_at] | file[entry_at + 1] << 8 | file[entry_at + 2] << 16;
                }
                // Under a set AND bit only black is allowed in icons; cursors may also use white.
                tinted += !(colour == 0 || (cursor && colour == 0xffffff));
            }
        CHECK(tinted == 0);
    }
    ImageInfo info{width, height, bits, 0, 0};
    if (cursor) {
        // A cursor's hotspot comes from the directory fields at 4 and 6 and must lie inside the
        // image.
        info.hot_x = static_cast<int>(U16(file, entry + 4));
        info.hot_y = static_cast<int>(U16(file, entry + 6));
        CHECK(info.hot_x < width);
        CHECK(info.hot_y < height);
    } else {
        CHECK(U16(file, entry + 4) == 1);
        CHECK(static_cast<int>(U16(file, entry + 6)) == bits);
    }
    return info;
}

// The header is a reserved 0, the type (1 for icons, 2 for cursors) and an image count, followed
// by one 16-byte directory entry per image.
std::vector<ImageInfo> ReadIconFile(const Bytes &file, int type)
{
    REQUIRE(file.size() >= 6);
    CHECK(U16(file, 0) == 0);
    CHECK(U16(file, 2) == static_cast<std::uint32_t>(type));
    const std::uint32_t count = U16(file, 4);
    REQUIRE(6 + 16 * count <= file.size());
    std::vector<ImageInfo> images;
    // The images follow the directory back to back, to the end of the file.
    std::uint32_t next = 6 + 16 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each image must start where the previous one ended; with the final check, this rules out
        // gaps, overlaps and trailing bytes.
        CHECK(U32(file, 6 + 16 * i + 12) == next);
        next += U32(file, 6 + 16 * i + 8);
        images.push_back(ReadImage(file, 6 + 16 * i, type == 2));
    }
    CHECK(next == file.size());
    return images;
}

struct AniInfo {
    std::uint32_t frames = 0, steps = 0;
    std::vector<std::uint32_t> sequence;
    std::vector<ImageInfo> frame_images;  // the first image of every frame
    bool rate = false, title = false, artist = false;
};

AniInfo ReadAni(const Bytes &file)
{
    REQUIRE(file.size() >= 12);
    CHECK(Id(file, 0) == "RIFF");
    // The RIFF size counts everything after the 8-byte RIFF header.
    CHECK(U32(file, 4) == file.size() - 8);
    CHECK(Id(file, 8) == "ACON");
    AniInfo ani;
    bool frames_seen = false;
    size_t at = 12;
    while (at < file.size()) {
        const std::string id = Id(file, at);
        const std::uint32_t size = U32(file, at + 4);
        const size_t data = at + 8, end = data + size;
        REQUIRE(end <= file.size());
        if (id == "anih") {
            // The anih chunk is 36 bytes and starts with its own size; frame and step counts
            // follow, and bit 0 of the flags word at offset 32 must be set.
            REQUIRE(size == 36);
            CHECK(U32(file, data) == 36);
            ani.frames = U32(file, data + 4);
            ani.steps = U32(file, data + 8);
            CHECK((U32(file, data + 32) & 1) == 1);
        } else if (id == "seq ") {
            // A seq chunk must come before the fram list.
            CHECK_FALSE(frames_seen);  // steps resolve to frames as the frames are read
            for (size_t p = data; p < end; p += 4)
                ani.sequence.push_back(U32(file, p));
        } else if (id == "rate") {
            ani.rate = true;
            // One 4-byte rate for each step.
            CHECK(size == 4 * ani.steps);
        } else if (id == "LIST") {
            const std::string type = Id(file, data);
            // Sub-chunks start after the 4-byte list type.
            for (size_t p = data + 4; p < end;) {
                const std::string sub = Id(file, p);
                const std::uint32_t sub_size = U32(file, p + 4);
                REQUIRE(p + 8 + sub_size <= end);
                const Bytes body(file.begin() + static_cast<long>(p + 8),
                                 file.begin() + static_cast<long>(p + 8 + sub_size));
                if (type == "fram") {
                    CHECK(sub == "icon");
                    const std::vector<ImageInfo> images = ReadIconFile(body, 2);
                    REQUIRE(!images.empty());
                    ani.frame_images.push_back(images[0]);
                } else if (type == "INFO") {
                    ani.title = ani.title || sub == "INAM";
                    ani.artist = ani.artist || sub == "IART";
                    // INFO texts must end in a NUL byte.
                    CHECK(body.back() == 0);
                }
                // Odd-sized chunks are followed by a pad byte, so a 5-byte chunk moves the walk on
                // by 8 + 5 + 1 = 14 bytes; the same applies to top-level chunks below.
                p += 8 + sub_size + (sub_size & 1);
            }
            frames_seen = frames_seen || type == "fram";
        }
        at = end + (size & 1);
    }
    return ani;
}

Bytes ReadWholeFile(const std::string &path)
{
    // Opened in binary mode, so the bytes come back unchanged; a file that cannot be opened ends
    // the test case.
    std::ifstream in(path, std::ios::binary);
    REQUIRE(in.good());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when every character of the UTF-8 text exists in Windows code page 1252.
bool FitsCodePage1252(const Bytes &text)
{
    // ASCII and U+00A0 to U+00FF pass directly; apart from those, only the code points in this set
    // are accepted.
    static const std::set<std::uint32_t> upper = {
        0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (size_t i = 0; i < text.size();) {
        std::uint32_t c = text[i];
        // The count of continuation bytes comes from the lead byte. The mask then keeps 5, 4 or 3
        // payload bits, so C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9, which passes.
        int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        if (more)
            c &= 0x3F >> more;
        // A sequence cut off by the end of the text fails.
        if (more > 0 && i + more >= text.size())
            return false;
        for (int k = 1; k <= more; ++k)
            c = c << 6 | (text[i + k] & 0x3F);
        i += 1 + more;
        if (!(c < 0x80 || (c >= 0xA0 && c <= 0xFF) || upper.count(c)))
            return false;
    }
    return true;
}

// 0xAARRGGBB pixels as the R, G, B, A bytes a PNG holds.
Bytes Rgba(const std::vector<std::uint32_t> &pixels)
{
    // For example, 0x80FF0000 becomes FF 00 00 80.
    Bytes out;
    for (const std::uint32_t v : pixels)
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)});
    return out;
}

}  // namespace

TEST_CASE("the icon group holds its five images, the larger 32-bit ones as PNG")
{
    const Bytes icon = art::ProgramIcon();
    CHECK(icon.size() < 12 * 1024);
    // Counted as (width, bits, PNG or not), so the group must hold exactly these five images: 32 x
    // 32 and 48 x 48 at 32 bits as PNG, and the others as bitmaps.
    std::multiset<std::tuple<int, int, bool>> kinds;
    for (const ImageInfo &i : ReadIconFile(icon, 1)) {
        CHECK(i.width == i.height);
        kinds.insert({i.width, i.bits, i.png});
        if (i.png) {
            // Exactly the pixels the bitmap path would have stored for the same picture.
            CAPTURE(i.width);
            CHECK(i.rgba == Rgba(art::TrueColourImage(art::IconPicture(i.width), 32).xor_));
        }
    }
    CHECK(kinds == std::multiset<std::tuple<int, int, bool>>{
                       {16, 8, false}, {32, 8, false}, {16, 32, false}, {32, 32, true}, {48, 32, true}});
}

TEST_CASE("a PNG image decodes to its pixels, first row and column included")
{
    // Ramps and a sawtooth over opaque and clear pixels, so that the predictors that look up
    // and to the left meet the image's edges with something other than zeros.
    art::DibImage image;
    image.width = 7;
    image.height = 5;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Column 3 is fully transparent, and every value stays within 0 to 255 for x < 7 and y
            // < 5.
            const std::uint32_t a = x == 3 ? 0 : 255 - 20 * y, r = 30 * x + 7 * y, g = 200 - 25 * y,
                                b = (x * x * 13 + y * 5) & 0xff;
            image.xor_.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    // The round trip also checks, through DecodePng, that PngImage picks the filter with the
    // lowest sum for every row.
    const Png png = DecodePng(art::PngImage(image));
    CHECK(png.width == 7);
    CHECK(png.height == 5);
    CHECK(png.rgba == Rgba(image.xor_));
}

TEST_CASE("the banner is a 48 x 48, 24-bit magenta disc with a white arrow on white")
{
    const Bytes bmp = art::BannerBitmap();
    // The pixels start after the 14-byte file header and the 40-byte info header. Rows of 48 * 3 =
    // 144 bytes are already a multiple of 4, so there is no padding.
    REQUIRE(bmp.size() >= 54);
    CHECK(bmp[0] == 'B');
    CHECK(bmp[1] == 'M');
    CHECK(U32(bmp, 2) == bmp.size());
    CHECK(U32(bmp, 10) == 54);
    CHECK(U32(bmp, 14) == 40);
    CHECK(U32(bmp, 18) == 48);
    CHECK(U32(bmp, 22) == 48);  // positive: bottom row first
    CHECK(U16(bmp, 28) == 24);
    CHECK(U32(bmp, 30) == 0);
    REQUIRE(bmp.size() == 54 + 48 * 48 * 3);

    auto rgb = [&](int x, int y) {  // y counts from the top
        // The row is flipped because rows are stored bottom first, and the bytes are reordered
        // because each pixel is stored as B, G, R.
        const size_t at = 54 + static_cast<size_t>(47 - y) * 48 * 3 + x * 3;
        return std::make_tuple(int{bmp[at + 2]}, int{bmp[at + 1]}, int{bmp[at]});
    };
    const auto white = std::make_tuple(255, 255, 255);
    for (const auto &[x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}})
        CHECK(rgb(x, y) == white);
    CHECK(rgb(24, 16) == white);  // the arrow's shaft
    CHECK(rgb(24, 33) == white);  // its head
    // Points on the disc must be magenta-like: strong red and blue, and green under half the red.
    for (const std::pair<int, int> &at : {std::pair{9, 28}, {39, 28}, {24, 42}}) {
        const auto [r, g, b] = rgb(at.first, at.second);
        CAPTURE(at.first);
        CAPTURE(at.second);
        CHECK(r > 120);
        CHECK(b > 80);
        CHECK(g < r / 2);
    }
}

TEST_CASE("the sample cursors parse and cover every kind the installer reads")
{
    std::set<int> single_depths;
    bool several_sizes = false, repeats = false;
    int animations = 0;
    for (const art::NamedFile &f : art::SampleCursors()) {
        CAPTURE(f.name);
        // The type comes from the last four characters of the name.
        const std::string ext = f.name.substr(f.name.size() - 4);
        if (ext == ".cur") {
            const std::vector<ImageInfo> images = ReadIconFile(f.bytes, 2);
            REQUIRE(!images.empty());
            // Single-image cursors must be 32 x 32 and, taken together, cover 1, 4, 8, 24 and 32
            // bits; at least one cursor must hold three or more images.
            if (images.size() == 1) {
                CHECK(images[0].width == 32);
                CHECK(images[0].height == 32);
                single_depths.insert(images[0].bits);
            }
            several_sizes = several_sizes || images.size() >= 3;
        } else {
            REQUIRE(ext == ".ani");
            ++animations;
            const AniInfo ani = ReadAni(f.bytes);
            CHECK(ani.frames > 0);
            CHECK(ani.frame_images.size() == ani.frames);
            CHECK(ani.rate);
            CHECK(ani.title);
            CHECK(ani.artist);
            // A seq must have one entry per step, each naming an existing frame; without a seq the
            // step count must equal the frame count.
            if (!ani.sequence.empty()) {
                CHECK(ani.sequence.size() == ani.steps);
                for (const std::uint32_t s : ani.sequence)
                    CHECK(s < ani.frames);
                // A frame shown twice shrinks the set below the length of the sequence.
                repeats = repeats || std::set<std::uint32_t>(ani.sequence.begin(), ani.sequence.end()).size() < ani.sequence.size();
            } else {
                CHECK(ani.steps == ani.frames);
            }
        }
    }
    CHECK(single_depths == std::set<int>{1, 4, 8, 24, 32});
    CHECK(several_sizes);
    CHECK(animations == 2);
    CHECK(repeats);
}

TEST_CASE("the library description lists the drawn cursors and texts that code page 1252 holds")
{
    const std::string dir = SAMPLE_DIR;
    const Bytes raw = ReadWholeFile(dir + "/library.txt");
    std::istringstream description(std::string(raw.begin(), raw.end()));
    std::vector<std::string> cursors;
    std::map<std::string, std::string> keys;
    // Lines are key = value; lines starting with # and lines without = are skipped. Cursor lines
    // are kept in order, and for any other key the last value wins.
    for (std::string line; std::getline(description, line);) {
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t\r"));
            // On a line of whitespace only, both erases leave the string empty.
            s.erase(s.find_last_not_of(" \t\r") + 1);
            return s;
        };
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (key == "cursor")
            cursors.push_back(value);
        else
            keys[key] = value;
    }
    std::vector<std::string> drawn;
    for (const art::NamedFile &f : art::SampleCursors())
        drawn.push_back(f.name);
    // The order of the listed cursors must match the order in which SampleCursors draws them.
    CHECK(cursors == drawn);

    CHECK(keys["codepage"] == "1252");
    for (const char *text : {"about", "information", "licence"}) {
        CAPTURE(text);
        // Every text the description names must exist in the sample folder and fit code page 1252.
        REQUIRE(keys.count(text));
        CHECK(FitsCodePage1252(ReadWholeFile(dir + "/" + keys[text])));
    }
}
