// pointwright preview, read back pixel by pixel: where each cell puts its picture, its
// separator and its two lines of text.
#include <doctest/doctest.h>

#include "fixtures.h"
#include "pointwright/package_writer.h"

#include <algorithm>
#include <functional>
#include <png.h>
#include <zlib.h>

using namespace fixtures;

namespace {

// Channels are plain ints, so a test can build an expected colour from arithmetic such as x * 7
// and compare it with a decoded pixel.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb &other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// doctest prints an Rgb in a failed CHECK or REQUIRE through this overload, as "(200,0,0)" for
// example.
doctest::String toString(const Rgb &c) {
    return ("(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
            std::to_string(c.blue) + ")")
        .c_str();
}

// White is what the checks expect wherever a cell draws nothing, and LightGrey is what they expect
// in each cell's separator column.
const Rgb White = {255, 255, 255}, LightGrey = {192, 192, 192};

// A cursor file holding one opaque 24-bit image whose pixel (x, y), counted from the top
// left, has the colour paint gives it.
Bytes Cursor24(int width, int height, const std::function<Rgb(int, int)> &paint,
               uint32_t headerSize = 40) {
    // A 24-bit row is padded to a multiple of 4 bytes, and the one-bit AND mask row to a multiple
    // of 32 bits. Width 48 gives 144 and 8 bytes; width 32 gives 96 and 4.
    const int xorRow = (width * 3 + 3) / 4 * 4, andRow = (width + 31) / 32 * 4;
    Bytes image;
    // The height is written doubled because it counts the colour rows and the AND mask rows
    // together. The six zero words complete a 40-byte header. A headerSize of 108 only changes the
    // size field while the header stays 40 bytes long, which is how Broken.cur is made.
    Put32(image, headerSize), Put32(image, width), Put32(image, 2 * height);
    Put16(image, 1), Put16(image, 24);
    for (int i = 0; i < 6; ++i)
        Put32(image, 0);
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        Bytes row;
        for (int x = 0; x < width; ++x) {
            Rgb c = paint(x, y);
            row.insert(row.end(), {static_cast<unsigned char>(c.blue),
                                   static_cast<unsigned char>(c.green),
                                   static_cast<unsigned char>(c.red)});
        }
        row.resize(xorRow);
        image.insert(image.end(), row.begin(), row.end());
    }
    // The added bytes are zero, so every mask bit is clear and every pixel stays opaque.
    image.resize(image.size() + static_cast<size_t>(andRow) * height); // AND mask clear: opaque
    Bytes file;
    // Directory header: reserved 0, type 2, one image.
    Put16(file, 0), Put16(file, 2), Put16(file, 1);
    // Width and height are stored as single bytes, which holds for every size these tests use.
    file.push_back(static_cast<unsigned char>(width));
    file.push_back(static_cast<unsigned char>(height));
    file.push_back(0), file.push_back(0);
    // Hotspot x and y, both 0.
    Put16(file, 0), Put16(file, 0);
    // The image offset is 22: the 6-byte directory header plus one 16-byte entry.
    Put32(file, static_cast<uint32_t>(image.size())), Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// rgb holds height rows of width pixels, 3 bytes each, from the top row down, which is the layout
// ReadPng asks libpng for. at() does no bounds check.
struct Picture {
    int width = 0, height = 0;
    Bytes rgb;
    Rgb at(int x, int y) const {
        const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The format is set only after the header has been read, so libpng hands back 8-bit RGB whatever
// the file holds. A stride of 0 means packed rows, matching Picture::at.
Picture ReadPng(const fs::path &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    REQUIRE(png_image_begin_read_from_file(&image, path.string().c_str()));
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    REQUIRE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr));
    return picture;
}

// True when the 67 x 88 cells at column left of a and b hold the same pixels.
bool SameCell(const Picture &a, int aLeft, const Picture &b, int bLeft) {
    // Cells are 67 x 88 pixels. The scan stops at the first differing pixel.
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 67; ++x)
            if (!(a.at(aLeft + x, y) == b.at(bLeft + x, y)))
                return false;
    return true;
}

// PNG stores chunk lengths, sizes and CRCs most significant byte first.
uint32_t BigEndian32(const Bytes &bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

// The frames of an animated PNG of 8-bit RGB, as a player shows them: each decoded from its
// IDAT or fdAT chunks, with the time of its fcTL.
struct Frame {
    Picture picture;
    int milliseconds;
};

// The walk starts past the 8-byte signature, and every chunk costs 12 bytes besides its body
// (length, type and CRC). Each fcTL opens a new frame, and the IDAT or fdAT chunks after it are
// appended to that frame's data. An IDAT before any fcTL fails the REQUIRE below, so the file must
// make its still image the first frame.
std::vector<Frame> ReadAnimation(const fs::path &path) {
    Bytes png = ReadFile(path);
    REQUIRE(png.size() > 8);
    std::vector<Frame> frames;
    std::vector<Bytes> data;
    int width = 0, height = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian32(png, at);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const Bytes body(png.begin() + at + 8, png.begin() + at + 8 + length);
        // The CRC covers the type and the body, not the length.
        REQUIRE(crc32(0, png.data() + at + 4, length + 4) == BigEndian32(png, at + 8 + length));
        if (type == "IHDR") {
            width = static_cast<int>(BigEndian32(body, 0));
            height = static_cast<int>(BigEndian32(body, 4));
            // Bit depth 8 and colour type 2 (RGB) are the only kind the filter code below undoes.
            REQUIRE(body[8] == 8);
            REQUIRE(body[9] == 2);
        } else if (type == "fcTL") {
            // The delay fraction sits at body bytes 20 to 23, and a zero denominator reads as 100.
            // So 10/0 gives 100 ms, and 80/1 gives 80000 ms.
            const int numerator = body[20] << 8 | body[21], denominator = body[22] << 8 | body[23];
            frames.push_back({Picture{}, numerator * 1000 / (denominator ? denominator : 100)});
            data.emplace_back();
        } else if (type == "IDAT" || type == "fdAT") {
            REQUIRE_FALSE(data.empty());
            const size_t skip = type == "fdAT" ? 4 : 0; // its sequence number
            data.back().insert(data.back().end(), body.begin() + skip, body.end());
        }
        // This skips the length, type, body and CRC.
        at += 12 + length;
    }
    // Rows with their filter byte, undone as PNG defines the five filters.
    const size_t row = static_cast<size_t>(width) * 3;
    // Every frame is decoded at the IHDR's full width and height. A frame covering a smaller
    // region would inflate to fewer bytes and fail the size check.
    for (size_t i = 0; i < frames.size(); ++i) {
        Bytes raw((row + 1) * height);
        uLongf size = raw.size();
        REQUIRE(uncompress(raw.data(), &size, data[i].data(), data[i].size()) == Z_OK);
        REQUIRE(size == raw.size());
        Picture &picture = frames[i].picture;
        picture.width = width, picture.height = height;
        picture.rgb.assign(row * height, 0);
        for (int y = 0; y < height; ++y) {
            const unsigned char filter = raw[y * (row + 1)];
            for (size_t x = 0; x < row; ++x) {
                // a, b and c are the same byte one pixel to the left, one row up, and up-left,
                // each 0 off the image's edge. They come from bytes already reconstructed, as the
                // filters require.
                const int a = x >= 3 ? picture.rgb[y * row + x - 3] : 0;
                const int b = y > 0 ? picture.rgb[(y - 1) * row + x] : 0;
                const int c = x >= 3 && y > 0 ? picture.rgb[(y - 1) * row + x - 3] : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                // The index is the filter type: None, Sub, Up, Average rounded down, and Paeth,
                // which on ties prefers a, then b. The sum wraps modulo 256 through the cast, so
                // 250 with 10 predicted gives 4.
                const int predicted[] = {0, a, b, (a + b) / 2,
                                         pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                REQUIRE(filter <= 4);
                picture.rgb[y * row + x] =
                    static_cast<unsigned char>(raw[y * (row + 1) + 1 + x] + predicted[filter]);
            }
        }
    }
    return frames;
}

// The columns of a text line (x from left to right - 1, rows top to bottom - 1) that hold a
// pixel darker than below; first and last, or -1 when there is none.
struct Ink {
    // darkest starts at 255 so the first inked pixel lowers it. first and last stay -1 when
    // nothing is found.
    int first = -1, last = -1, darkest = 255;
};

// Columns are scanned left to right, so first and last are the leftmost and rightmost columns
// holding a pixel whose smallest channel is under below. With below 128 only dark text counts.
// With 192, grey text counts but the separator's 192 does not. With 255, anything but pure white
// counts.
Ink InkIn(const Picture &sheet, int left, int right, int top, int bottom, int below) {
    Ink ink;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y) {
            Rgb c = sheet.at(x, y);
            int darkest = std::min({c.red, c.green, c.blue});
            if (darkest >= below)
                continue;
            ink.darkest = std::min(ink.darkest, darkest);
            if (ink.first < 0)
                ink.first = x;
            ink.last = x;
        }
    return ink;
}

} // namespace

// Broken.cur is left out, so four cells remain. With two rows they fill two columns top to bottom:
// Pattern and Tall, then Halves and the long name.
TEST_CASE("preview draws each cursor the installer lists as its welcome page draws the cell") {
    fs::path folder = Scratch("preview-cells");
    const Rgb red = {200, 0, 0}, blue = {0, 0, 200}, green = {0, 150, 0};
    // Each pixel's colour comes from its position, so any shift, scaling or flip shows in the
    // exact-pixel check. The largest channel is 31 * 7 = 217.
    WriteFile(folder / "Pattern.cur",
              Cursor24(32, 32, [](int x, int y) { return Rgb{x * 7, y * 5, 200}; }));
    // An image header of a later version: the installer decodes nothing and lists no cell.
    WriteFile(folder / "Broken.cur", Cursor24(32, 32, [](int, int) { return Rgb{1, 2, 3}; }, 108));
    WriteFile(folder / "Tall.cur", Cursor24(48, 64, [&](int, int) { return green; }));
    WriteFile(folder / "Halves.cur",
              Cursor24(64, 64, [&](int x, int) { return x < 32 ? red : blue; }));
    WriteFile(folder / "capitaine-gruvbox-Link.cur",
              Cursor24(32, 32, [](int x, int y) { return Rgb{x * 7, y * 5, 200}; }));
    WriteFile(folder / "lib.txt", std::string("title = Cells\n"
                                              "cursor = Pattern.cur\n"
                                              "cursor = Broken.cur\n"
                                              "cursor = Tall.cur\n"
                                              "cursor = Halves.cur\n"
                                              "cursor = capitaine-gruvbox-Link.cur\n"));
    // Here --rows 2 sets the number of cells per column.
    Run run = RunPointwright(folder, {"preview", "lib.txt", "-o", "sheet.png", "--rows", "2"});
    REQUIRE(run.status == 0);
    CHECK(run.err == "pointwright: warning: Broken.cur: the installer can decode no image from "
                     "this file: it holds no image of a kind the installer reads, neither a "
                     "40-byte bitmap header nor a PNG stream and will leave it out\n");

    // Four cells in columns of two: Pattern above Tall, then Halves above the long name.
    Picture sheet = ReadPng(folder / "sheet.png");
    REQUIRE(sheet.width == 2 * 67);
    REQUIRE(sheet.height == 2 * 88);

    // L and T are the cell's left and top. The four checks after the loop look at one pixel just
    // outside each side of the 32 x 32 box.
    SUBCASE("a 32 x 32 image is drawn unscaled at (L + 16, T + 14), every pixel exact") {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                REQUIRE(sheet.at(16 + x, 14 + y) == Rgb{x * 7, y * 5, 200});
        CHECK(sheet.at(15, 14) == White);
        CHECK(sheet.at(48, 45) == White);
        CHECK(sheet.at(16, 13) == White);
        CHECK(sheet.at(47, 46) == White);
    }

    // Halves is in the second column, first row. The 3/4 shrink moves its colour boundary from
    // column 32 to 24. Every pixel being pure red or pure blue shows that no averaged column
    // appears at that boundary.
    SUBCASE("a 64 x 64 image is shrunk into 48 x 48 at (L + 8, T + 6) without blending") {
        const int left = 67 + 8, top = 6;
        for (int y = top; y < top + 48; ++y)
            for (int x = left; x < left + 48; ++x)
                REQUIRE(sheet.at(x, y) == (x < left + 24 ? red : blue));
        CHECK(sheet.at(left - 1, top) == White);
        CHECK(sheet.at(left + 48, top) == White);
        CHECK(sheet.at(left, top - 1) == White);
        CHECK(sheet.at(left + 47, top + 48) == White);
    }

    // Tall is in the first column, second row. Drawn from T - 2, the cell's top row shows the
    // image's row 2, and its last row 63 lands at T + 61.
    SUBCASE("a 48 wide, 64 high image is drawn unscaled from T - 2, clipped to its cell") {
        const int top = 88;
        CHECK(sheet.at(8, top) == green);     // its rows 0 and 1 fall outside the cell
        CHECK(sheet.at(55, top + 40) == green);
        CHECK(sheet.at(30, top + 59) == green);
        CHECK(sheet.at(8, top - 1) == White); // the cell above is left alone
        CHECK(sheet.at(7, top + 20) == White);
        CHECK(sheet.at(56, top + 20) == White);
    }

    // Only the first column's two cells are checked. Row 1 and row 86 are the first white pixels
    // just outside the separator.
    SUBCASE("the separator is the light grey column R - 1 from T + 2 to B - 2") {
        for (int top : {0, 88}) {
            for (int y = top + 2; y < top + 86; ++y)
                REQUIRE(sheet.at(66, y) == LightGrey);
            CHECK(sheet.at(66, top + 1) == White);
            CHECK(sheet.at(66, top + 86) == White);
            CHECK(sheet.at(65, top + 40) == White);
        }
    }

    // The name line spans rows 60 to 70 and the kind line rows 72 to 82. Centring is checked as a
    // left margin and a right margin, up to the separator's column 66, that differ by at most 2
    // pixels. The blank-row checks stop at column 66 so the separator does not count as ink.
    SUBCASE("the name is black and centred under the picture, the kind grey below it") {
        Ink name = InkIn(sheet, 0, 67, 60, 71, 128);
        REQUIRE(name.first >= 0);
        CHECK(name.darkest < 60);
        CHECK(std::abs(name.first - (66 - name.last)) <= 2);
        CHECK(InkIn(sheet, 0, 66, 71, 72, 255).first < 0); // nothing between the lines

        Ink kind = InkIn(sheet, 0, 67, 72, 83, 192);
        REQUIRE(kind.first >= 0);
        // The 140 to 169 range tells grey from black. Threshold 192 finds the kind's pixels, but
        // none of them may be darker than 140.
        CHECK(kind.darkest >= 140); // the kind is never darker than its grey
        CHECK(kind.darkest < 170);
        CHECK(InkIn(sheet, 0, 66, 83, 88, 255).first < 0);
    }

    SUBCASE("a name wider than its cell keeps its start and ends in an ellipsis") {
        // Cut at both ends, it would run over the whole line from the cell's very edge.
        Ink name = InkIn(sheet, 67, 134, 88 + 60, 88 + 71, 128);
        // The long name's cell spans columns 67 to 133. The checks ask for ink starting 2 to 5
        // pixels in and stopping more than 3 pixels before the right edge.
        REQUIRE(name.first >= 0);
        CHECK(name.first >= 67 + 2);
        CHECK(name.first <= 67 + 5);
        CHECK(name.last < 134 - 3);
    }
}

// The installer is built in process. LayOutPackageBlock reports each entry's span, PackBlock
// compresses the block with those spans, and AssembleInstaller joins the result to a 100-byte
// stub. The first two cells must match pixel for pixel, which shows an empty name is drawn exactly
// as the literal "(untitled)".
TEST_CASE("preview of an installer: an empty name reads (untitled), the kind follows the file") {
    fs::path folder = Scratch("preview-installer");
    pointwright::PackageContent content;
    content.texts[0] = "Names";
    content.entries = {{"", TinyCursor()}, {"(untitled)", TinyCursor()},
                       {"Spin", TinyAnimatedCursor()}};
    std::vector<pointwright::BlockSpan> files;
    Bytes block = pointwright::LayOutPackageBlock(content, "test", &files);
    WriteFile(folder / "in.exe",
              pointwright::AssembleInstaller(Bytes(100, 0), "stub",
                                             pointwright::PackBlock(block, files, "test")));
    Run run = RunPointwright(folder, {"preview", "in.exe", "-o", "sheet.png", "--rows", "1"});
    REQUIRE(run.status == 0);
    CHECK(run.err.empty());

    Picture sheet = ReadPng(folder / "sheet.png");
    REQUIRE(sheet.width == 3 * 67);
    REQUIRE(sheet.height == 88);
    bool same = true;
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 67; ++x)
            same = same && sheet.at(x, y) == sheet.at(67 + x, y);
    CHECK(same);
    CHECK(sheet.at(31, 29) == Rgb{0x40, 0x40, 0x40}); // the 2 x 2 cursor at (L + 31, T + 29)
    Ink still = InkIn(sheet, 0, 67, 72, 83, 192), animated = InkIn(sheet, 134, 201, 72, 83, 192);
    CHECK(animated.last - animated.first > still.last - still.first); // "(animated)", "(static)"
}

// Exit status 2 marks a malformed command line and 1 a failure on its inputs. For each case the
// run must leave no sheet behind and must not touch Fine.cur, which matters most when -o names
// that input.
TEST_CASE("preview refuses bad requests and leaves no picture behind") {
    fs::path folder = Scratch("preview-bad");
    Bytes broken = TinyCursor();
    // A one-image cursor's bitmap header begins at byte 22, so this makes the header claim 108
    // bytes, like Broken.cur in the first test. none.txt then lists nothing the installer can
    // decode.
    broken[22] = 108;
    WriteFile(folder / "Broken.cur", broken);
    WriteFile(folder / "Fine.cur", TinyCursor());
    WriteFile(folder / "none.txt", std::string("title = None\ncursor = Broken.cur\n"));
    WriteFile(folder / "one.txt", std::string("title = One\ncursor = Fine.cur\n"));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"preview", "one.txt"}, 2, "pointwright: preview needs -o SHEET.png"},
        {{"preview", "one.txt", "-o", "sheet.png", "--rows", "0"}, 2,
         "pointwright: --rows: '0' is not a positive whole number"},
        {{"preview", "none.txt", "-o", "sheet.png"}, 1,
         "pointwright: none.txt: the installer lists no cursor: there is nothing to preview\n"},
        {{"preview", "one.txt", "-o", "sheet.png", "--font", "missing.ttf"}, 1,
         "pointwright: missing.ttf: cannot be read"},
        {{"preview", "one.txt", "-o", "sheet.png", "--font", "one.txt"}, 1,
         "pointwright: one.txt: is not a font FreeType can read\n"},
        {{"preview", "one.txt", "-o", "Fine.cur"}, 1,
         "pointwright: Fine.cur: is the same file as the input Fine.cur"},
        {{"preview", "one.txt", "-o", "./one.txt"}, 1,
         "pointwright: ./one.txt: is the same file as the input one.txt"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.arguments.back());
        Run run = RunPointwright(folder, c.arguments);
        CHECK(run.status == c.status);
        // The message is compared as a prefix, so anything printed after it does not count.
        CHECK(run.err.substr(0, c.err.size()) == c.err);
        CHECK_FALSE(fs::exists(folder / "sheet.png"));
        CHECK(ReadFile(folder / "Fine.cur") == TinyCursor());
    }
}

// The two Spin.ani files share a base name, so their strips come out as "Spin" and "Spin (2)".
// Each strip cell is 67 wide and 88 + 12 high, with the step's time in the 12 extra rows. At most
// 32 steps fit in a row, so 40 steps take two rows of 32 and 8.
TEST_CASE("preview --steps draws every step of each animated cursor, with its time") {
    fs::path folder = Scratch("preview-steps");
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    WriteFile(folder / "Still.cur", TinyCursor(0x10));
    // Three steps of their own shades: one jiffy, a second, and the display rate (6: 100 ms).
    WriteFile(folder / "a" / "Spin.ani", TinyAnimatedCursor({0x20, 0x60, 0xA0}, 6, {1, 60, 0}));
    // The same name again, and 40 steps: two rows of steps, at the longest time.
    WriteFile(folder / "b" / "Spin.ani", TinyAnimatedCursor(std::vector<unsigned char>(40, 0x50), 300));
    WriteFile(folder / "lib.txt", std::string("title = Steps\n"
                                              "cursor = Still.cur\n"
                                              "cursor = a/Spin.ani\n"
                                              "cursor = b/Spin.ani\n"));
    Run run = RunPointwright(folder, {"preview", "lib.txt", "-o", "sheet.png", "--rows", "1",
                                      "--steps", "strips"});
    REQUIRE(run.status == 0);
    CHECK(run.err.empty());
    std::vector<std::string> written;
    for (const auto &item : fs::directory_iterator(folder / "strips"))
        written.push_back(item.path().filename().string());
    std::sort(written.begin(), written.end());
    CHECK(written == std::vector<std::string>{"Spin (2).animated.png", "Spin (2).png",
                                              "Spin.animated.png", "Spin.png"});

    Picture sheet = ReadPng(folder / "sheet.png"), spin = ReadPng(folder / "strips" / "Spin.png");
    REQUIRE(spin.width == 3 * 67);
    REQUIRE(spin.height == 88 + 12);
    // Each step's cell is the installer's cell at that step: the first is the sheet's cell.
    bool same = true;
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 67; ++x)
            same = same && spin.at(x, y) == sheet.at(67 + x, y);
    CHECK(same);
    int step = 0;
    for (int shade : {0x20, 0x60, 0xA0}) {
        CAPTURE(step);
        // (31, 29) is inside the 2 x 2 cursor of each step, and (33, 31) is just past it.
        CHECK(spin.at(67 * step + 31, 29) == Rgb{shade, shade, shade});
        CHECK(spin.at(67 * step + 33, 31) == White);
        ++step;
    }
    // The times below the cells: "17 ms", "1000 ms", "100 ms", grey and of their widths.
    Ink shortest = InkIn(spin, 0, 67, 88, 100, 192), second = InkIn(spin, 67, 134, 88, 100, 192),
        display = InkIn(spin, 134, 201, 88, 100, 192);
    REQUIRE(shortest.first >= 0);
    CHECK(shortest.darkest >= 140);
    // Ink widths follow digit counts: "1000 ms" is wider than "100 ms", which is wider than "17
    // ms".
    CHECK(second.last - second.first > display.last - display.first);
    CHECK(display.last - display.first > shortest.last - shortest.first);

    Picture many = ReadPng(folder / "strips" / "Spin (2).png");
    CHECK(many.width == 32 * 67);
    CHECK(many.height == 2 * 100);
    // Step 40 is index 39: row 1 (39 / 32), column 7 (39 % 32).
    CHECK(many.at(7 * 67 + 31, 100 + 29) == Rgb{0x50, 0x50, 0x50}); // step 40, second row
    CHECK(many.at(8 * 67 + 31, 100 + 29) == White);                   // no step 41
    Ink longest = InkIn(many, 0, 67, 88, 100, 192);
    // "2000 ms" has as many digits as "1000 ms", so its ink spans the same width.
    CHECK(longest.last - longest.first == second.last - second.first); // "2000 ms"

    SUBCASE("the animated picture plays the steps, each for its time; repeated steps as one") {
        // As a browser reads it: the still image is the first step's cell.
        CHECK(SameCell(ReadPng(folder / "strips" / "Spin.animated.png"), 0, sheet, 67));
        std::vector<Frame> frames = ReadAnimation(folder / "strips" / "Spin.animated.png");
        REQUIRE(frames.size() == 3);
        const int times[] = {17, 1000, 100};
        for (int step = 0; step < 3; ++step) {
            CAPTURE(step);
            CHECK(frames[step].milliseconds == times[step]);
            CHECK(SameCell(frames[step].picture, 0, spin, 67 * step));
        }
        // 40 steps of one picture, 2 s each: one frame of 80 s.
        std::vector<Frame> held = ReadAnimation(folder / "strips" / "Spin (2).animated.png");
        REQUIRE(held.size() == 1);
        // The 40 identical steps merge into one frame of 40 x 2000 ms.
        CHECK(held[0].milliseconds == 80000);
    }
    SUBCASE("without an animated cursor no folder is made, and a warning says so") {
        WriteFile(folder / "still.txt", std::string("title = Still\ncursor = Still.cur\n"));
        Run still = RunPointwright(folder, {"preview", "still.txt", "-o", "still.png",
                                            "--steps", "none"});
        CHECK(still.status == 0);
        CHECK(still.err ==
              "pointwright: warning: still.txt: no animated cursor: no step strip was written\n");
        // Here "none" is a folder name for --steps, and it must not be created.
        CHECK_FALSE(fs::exists(folder / "none"));
    }
    SUBCASE("a folder that cannot be made: nothing is written") {
        WriteFile(folder / "taken", std::string("a file"));
        Run taken = RunPointwright(folder, {"preview", "lib.txt", "-o", "other.png", "--steps",
                                            "taken"});
        // The folder is refused while the sheet named by -o is still unwritten, so the failure
        // leaves no picture behind.
        CHECK(taken.status == 1);
        CHECK(taken.err.find("pointwright: taken: cannot be created as a folder") == 0);
        CHECK_FALSE(fs::exists(folder / "other.png"));
    }
}

TEST_CASE("preview tells its input from the bytes: cursor files, folders, an installer by any name") {
    fs::path folder = Scratch("preview-inputs");
    FakeStub(folder);
    fs::create_directories(folder / "set");
    WriteFile(folder / "set" / "Arrow.cur", TinyCursor(0x30));
    WriteFile(folder / "set" / "Busy.ani", TinyAnimatedCursor({0x90}));
    WriteFile(folder / "lib.txt", std::string("title = T\ncursor = set\n"));
    // described.png, drawn from the library, gives the reference cells the inputs below are
    // compared against.
    REQUIRE(RunPointwright(folder, {"preview", "lib.txt", "-o", "described.png"}).status == 0);
    REQUIRE(RunPointwright(folder, {"build", "lib.txt", "-o", "setup", "--stub", "stub.exe"})
                .status == 0);
    fs::copy_file(folder / "set" / "Busy.ani", folder / "busy.bin");

    struct Case {
        std::vector<std::string> inputs;
        int cells;
    } cases[] = {
        {{"set"}, 2},                         // a folder, as the installer would list it
        {{"set/Arrow.cur", "set/Busy.ani"}, 2}, // cursor files
        {{"setup"}, 2},                       // an installer without .exe
        {{"busy.bin"}, 1},                    // a cursor whatever its name
    };
    const Picture described = ReadPng(folder / "described.png");
    for (const Case &c : cases) {
        CAPTURE(c.inputs.front());
        std::vector<std::string> arguments = {"preview"};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        arguments.insert(arguments.end(), {"-o", "sheet.png", "--rows", "1"});
        Run run = RunPointwright(folder, arguments);
        REQUIRE(run.status == 0);
        CHECK(run.out.empty());
        CHECK(run.err.empty());
        Picture sheet = ReadPng(folder / "sheet.png");
        CHECK(sheet.width == c.cells * 67);
        // Busy's shade 0x90 is expected in the second cell when Arrow comes first, and in the only
        // cell for busy.bin.
        CHECK(sheet.at(c.cells == 1 ? 31 : 67 + 31, 29) == Rgb{0x90, 0x90, 0x90});
        if (c.cells == 2)
            CHECK(sheet.at(31, 29) == described.at(31, 29));
        // The sheet is removed so the next case cannot pass on a leftover picture.
        fs::remove(folder / "sheet.png");
    }

    // One clear line for anything else, and nothing written.
    WriteFile(folder / "noise.dat", Bytes{0x00, 0x01, 0x02, 0xFF, 0x10, 0x00, 0x7F});
    WriteFile(folder / "binary.txt", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    struct Refused {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } refused[] = {
        {{"preview", "noise.dat", "-o", "sheet.png"}, 1,
         "pointwright: noise.dat: is neither a cursor file, an installer nor a library "
         "description (its bytes are not text)\n"},
        {{"preview", "set/*.cru", "-o", "sheet.png"}, 1,
         "pointwright: set/*.cru: no file matches this pattern\n"},
        {{"preview", "lib.txt", "set", "-o", "sheet.png"}, 2,
         "pointwright: preview takes one installer or library description, or cursor files and "
         "folders (lib.txt is a text file) (see pointwright preview --help)\n"},
        {{"build", "binary.txt"}, 1,
         "pointwright: binary.txt: not a library description: its bytes are not text (nor is "
         "it a cursor file)\n"},
        {{"build", "noise.dat"}, 1,
         "pointwright: noise.dat: not a library description: its bytes are not text (nor is "
         "it a cursor file)\n"},
        {{"inspect", "set/Busy.ani"}, 1,
         "pointwright: set/Busy.ani: is a cursor file, not an installer (pointwright preview "
         "set/Busy.ani -o SHEET.png draws it)\n"},
        {{"extract", "lib.txt", "back"}, 1,
         "pointwright: lib.txt: is a text file, not an installer (for a library description, "
         "pointwright build lib.txt makes one)\n"},
        {{"inspect", "set"}, 1, "pointwright: set: is a folder, not an installer\n"},
    };
    // Every refusal must write nothing to standard output, leave no sheet, and create no "back"
    // folder from extract.
    for (const Refused &c : refused) {
        CAPTURE(c.arguments[1]);
        Run run = RunPointwright(folder, c.arguments);
        CHECK(run.status == c.status);
        CHECK(run.err == c.err);
        CHECK(run.out.empty());
        CHECK_FALSE(fs::exists(folder / "sheet.png"));
        CHECK_FALSE(fs::exists(folder / "back"));
    }
}

TEST_CASE("preview draws Japanese, Chinese and Korean names in a font that has them") {
    fs::path folder = Scratch("preview-cjk");
    // Four characters each: drawn as the boxes of a font without them, the two names would
    // look the same.
    struct Case {
        int codePage;
        std::string first, second;
    } cases[] = {
        {932, "カーソル", "ポインタ"},
        {936, "光标指针", "鼠标忙碌"},
        {949, "마우스커", "포인터들"},
    };
    // Each case rebuilds the folder so that only its two names are listed.
    for (const Case &c : cases) {
        CAPTURE(c.codePage);
        fs::remove_all(folder / "set");
        fs::create_directories(folder / "set");
        WriteFile(folder / "set" / fs::u8path(c.first + ".cur"), TinyCursor());
        WriteFile(folder / "set" / fs::u8path(c.second + ".cur"), TinyCursor());
        Run run = RunPointwright(folder, {"preview", "set", "-o", "sheet.png", "--rows", "1",
                                          "--codepage", std::to_string(c.codePage)});
        REQUIRE(run.status == 0);
        Picture sheet = ReadPng(folder / "sheet.png");
        REQUIRE(sheet.width == 2 * 67);
        bool differ = false;
        // Only the name line, rows 60 to 70, is compared. Columns stop before the separator at 66.
        for (int y = 60; y < 71; ++y)
            for (int x = 0; x < 66; ++x)
                differ = differ || !(sheet.at(x, y) == sheet.at(67 + x, y));
        CHECK(differ);
        // The ink check rules out two blank name lines, which would also look alike.
        CHECK(InkIn(sheet, 0, 66, 60, 71, 128).first >= 0);
    }
}
