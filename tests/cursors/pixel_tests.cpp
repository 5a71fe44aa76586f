// The pixels of a preview: the colour rules for each bit count and the blend over the window
// colour, exact to the byte.
#include "builders.h"

#include "cursors/display_native.h"

#include <doctest/doctest.h>

namespace {

struct Bgr {
    int blue, green, red;
    bool operator==(const Bgr &other) const
    {
        return blue == other.blue && green == other.green && red == other.red;
    }
};

doctest::String toString(const Bgr &c)
{
    return ("(" + std::to_string(c.blue) + "," + std::to_string(c.green) + "," +
            std::to_string(c.red) + ")")
        .c_str();
}

const Bgr kWhite = {255, 255, 255}, kBlack = {0, 0, 0};
const Bgr kWindow = {50, 100, 200};  // a window colour unlike any image colour below
// An inverting pixel shows what the screen under it would become: the window colour inverted
// (black over white), never a fixed black that a dark window would swallow.
const Bgr kInverse = {255 - 50, 255 - 100, 255 - 200};

// Palette entry i is (i, 2i, 3i): entry 0 is black, and every entry tells its index apart.
Bgr Entry(int i)
{
    return {i & 255, (2 * i) & 255, (3 * i) & 255};
}

struct Surface {
    CompositedSurface *surface;
    explicit Surface(const Bytes &block)
        : surface(static_cast<CompositedSurface *>(
              MakeNaturalBitmap(block)))
    {
    }
    ~Surface() { ReleaseDisplayBitmap(surface); }
    Bgr at(int x, int row) const
    {
        const unsigned char *p = surface->pixels + 4 * (row * surface->width + x);
        return {p[0], p[1], p[2]};
    }
    bool opaque() const
    {
        for (int i = 0; i < surface->width * surface->height; i++)
            if (surface->pixels[4 * i + 3] != 255)
                return false;
        return true;
    }
};

} // namespace

TEST_CASE("pixel rules: colour by bit count, AND mask or alpha, blend over the window colour")
{
    struct Case {
        const char *name;
        unsigned bits;
        Bytes xorRow;          // the two pixels' XOR data
        unsigned char andRow;  // bit 7: pixel 0, bit 6: pixel 1
        bool whiteWindow;
        Bgr pixel0, pixel1;
        uint32_t coloursUsed = 0;
    };
    const Case cases[] = {
        {"1-bit: set is white, clear is black, the blue and yellow palette unused", 1, {0x80},
         0x00, false, kWhite, kBlack},
        {"1-bit with AND: XOR 0 is the window, XOR 1 inverts it", 1, {0x40}, 0xC0, false,
         kWindow, kInverse},
        {"24-bit: AND clear keeps the colour, AND set on a colour inverts the window", 24,
         {10, 20, 30, 10, 20, 30}, 0x40, false, {10, 20, 30}, kInverse},
        {"24-bit black: AND set is the window, AND clear black", 24, {0, 0, 0, 0, 0, 0}, 0x80,
         false, kWindow, kBlack},
        {"32-bit: alpha 128 red and alpha 1 black over white", 32, {0, 0, 255, 128, 0, 0, 0, 1},
         0x00, true, {127, 127, 255}, {254, 254, 254}},
        {"32-bit: alpha 254 black; an all-ones AND does not count", 32,
         {0, 0, 0, 254, 10, 20, 30, 255}, 0xFF, true, {1, 1, 1}, {10, 20, 30}},
        {"32-bit: alpha 0 is exactly the window", 32, {9, 9, 9, 0, 9, 9, 9, 255}, 0x00, false,
         kWindow, {9, 9, 9}},
        {"4-bit: high nibble first, palette blue, green, red", 4, {0x3A}, 0x00, false, Entry(3),
         Entry(10)},
        {"4-bit with AND: a colour inverts the window, palette black is the window", 4, {0x30},
         0xC0, false, kInverse, kWindow},
        {"8-bit: 256 palette entries although colours-used says 16", 8, {200, 16}, 0x00, false,
         Entry(200), Entry(16), 16},
        {"16-bit: no colour rule, drawn black, the AND mask still cuts", 16,
         {0xFF, 0xFF, 0xFF, 0xFF}, 0x40, false, kBlack, kWindow},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        Image image(2, 1, c.bits);
        if (c.bits == 1) {
            image.SetColour(0, 255, 0, 0);
            image.SetColour(1, 0, 255, 255);
        }
        for (size_t i = 0; i < image.palette.size() / 4 && c.bits != 1; i++) {
            Bgr e = Entry(static_cast<int>(i));
            image.SetColour(static_cast<unsigned>(i), static_cast<unsigned char>(e.blue),
                            static_cast<unsigned char>(e.green), static_cast<unsigned char>(e.red));
        }
        image.coloursUsed = c.coloursUsed;
        std::copy(c.xorRow.begin(), c.xorRow.end(), image.xorRows[0].begin());
        image.andRows[0][0] = c.andRow;
        if (c.whiteWindow)
            SetDisplayBackground(255, 255, 255);
        else
            SetDisplayBackground(static_cast<unsigned char>(kWindow.red),
                                 static_cast<unsigned char>(kWindow.green),
                                 static_cast<unsigned char>(kWindow.blue));
        Surface surface(image.Block());
        REQUIRE(surface.surface);
        CHECK(surface.at(0, 0) == c.pixel0);
        CHECK(surface.at(1, 0) == c.pixel1);
        CHECK(surface.opaque());
    }
    SetDisplayBackground(255, 255, 255);
}

TEST_CASE("rows run bottom-up, each padded to whole 32-bit words")
{
    // 33 pixels need two words per row in both bitmaps; 3 pixels of 24 bits need 12 bytes.
    Image wide(33, 2, 1);
    wide.xorRows[0][4] = 0x80;  // bottom row, pixel 32: white
    wide.xorRows[1][0] = 0x80;  // top row, pixel 0: white
    wide.SetAnd(31, 1);         // top row, pixel 31: the window
    Image deep(3, 2, 24);
    deep.xorRows[1][6] = 1, deep.xorRows[1][7] = 2, deep.xorRows[1][8] = 3;
    deep.SetAnd(2, 0);          // bottom row, pixel 2: black under AND, the window

    const Bgr window = {3, 2, 1};
    SetDisplayBackground(1, 2, 3);
    Surface w(wide.Block());
    Surface d(deep.Block());
    SetDisplayBackground(255, 255, 255);
    REQUIRE(w.surface);
    CHECK(w.surface->width == 33);
    CHECK(w.surface->height == 2);
    CHECK(w.at(32, 0) == kWhite);
    CHECK(w.at(0, 0) == kBlack);
    CHECK(w.at(0, 1) == kWhite);
    CHECK(w.at(31, 1) == window);
    CHECK(w.at(32, 1) == kBlack);
    REQUIRE(d.surface);
    CHECK(d.at(2, 1) == Bgr{1, 2, 3});
    CHECK(d.at(2, 0) == window);
    CHECK(d.at(1, 0) == kBlack);
}

TEST_CASE("no bitmap for a null block or one longer than it claims to be")
{
    Bytes block = Image(4, 4, 32).Block();
    CHECK(MakeDisplayBitmap(nullptr, 100, 4, 4) == nullptr);
    CHECK(MakeDisplayBitmap(block.data(), static_cast<unsigned>(block.size() - 1), 4, 4) ==
          nullptr);
    CHECK(MakeDisplayBitmap(block.data(), static_cast<unsigned>(block.size()), 0, 4) == nullptr);
    DisplayBitmap whole = MakeDisplayBitmap(block.data(), static_cast<unsigned>(block.size()), 4, 4);
    CHECK(whole != nullptr);
    ReleaseDisplayBitmap(whole);
}
