// display-check: the device bitmaps that MakeDisplayBitmap makes, read back from the display
// driver, must hold exactly the pixels of the portable composite of the same image block over
// the same window colour. The native tests pin the composite's values; this program catches
// what the Win32 layer and the display's conversion could lose on the way (a colour shifted
// or rounded, rows swapped or misaligned, the wrong window colour taken).
//
// Prints one line per case and exits 0 when every case matches, 1 otherwise. It changes the
// window colour of the prefix's session while it runs and puts the original colour back.
#include "cursors/preview.h"
#include "tests/wine/common/console.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;


// The window colour is shared by every program of the session (and the later tests in the
// prefix), so it is put back on every way out, a crash included.
COLORREF g_originalWindowColour;
bool g_windowColourChanged = false;

void RestoreWindowColour()
{
    if (!g_windowColourChanged)
        return;
    const INT element = COLOR_WINDOW;
    SetSysColors(1, &element, &g_originalWindowColour);
    g_windowColourChanged = false;
}

LONG WINAPI RestoreOnCrash(EXCEPTION_POINTERS *)
{
    RestoreWindowColour();
    return EXCEPTION_CONTINUE_SEARCH;
}

struct WindowColourGuard {
    WindowColourGuard()
    {
        g_originalWindowColour = GetSysColor(COLOR_WINDOW);
        SetUnhandledExceptionFilter(RestoreOnCrash);
    }
    ~WindowColourGuard() { RestoreWindowColour(); }
};

bool SetWindowColour(COLORREF colour)
{
    const INT element = COLOR_WINDOW;
    g_windowColourChanged = true;
    if (!SetSysColors(1, &element, &colour) || GetSysColor(COLOR_WINDOW) != colour) {
        Print("FAIL: cannot set the window colour to %06lX (GetSysColor gives %06lX)",
              static_cast<unsigned long>(colour),
              static_cast<unsigned long>(GetSysColor(COLOR_WINDOW)));
        return false;
    }
    return true;
}

// A fixed scramble, so that every run draws the same pixels.
unsigned Mix(unsigned value)
{
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    value *= 0x846ca68bu;
    value ^= value >> 16;
    return value;
}

// Black, a colour that is black but for one channel of 1 (the rules tell the two apart for a
// masked pixel), or any colour.
void Colour(unsigned kind, unsigned seed, unsigned char *bgr)
{
    const unsigned bits = Mix(seed);
    for (int c = 0; c < 3; c++)
        bgr[c] = kind == 0 ? 0 : kind == 1 ? (seed % 3 == unsigned(c)) : (bits >> (8 * c)) & 255;
}

void PutBit(unsigned char *row, int x, bool set)
{
    const unsigned char mask = static_cast<unsigned char>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<unsigned char>(set ? row[x >> 3] | mask : row[x >> 3] & ~mask);
}

// One image block as a cursor file holds it. Pixel n (counted from the bottom left, row by
// row) runs through the palette, or through four colour kinds for 24 and 32 bits, while its
// AND bit flips every time the run starts over: every colour meets both AND values. 32-bit
// pixels also run through the alpha values of interest. The padding at the end of each row
// is noise, which only a row misread would show.
Bytes MakeBlock(unsigned bits, int width, int height)
{
    const unsigned paletteEntries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const unsigned xorRowSize = (width * bits + 31) / 32 * 4;
    const unsigned andRowSize = (width + 31) / 32 * 4;
    Bytes block(40 + 4 * paletteEntries + (xorRowSize + andRowSize) * height);
    for (size_t i = 0; i < block.size(); i++)
        block[i] = static_cast<unsigned char>(Mix(static_cast<unsigned>(i) * 31 + bits));

    const BITMAPINFOHEADER header = {40, width, 2 * height, 1, static_cast<WORD>(bits), BI_RGB,
                                     0, 0, 0, 0, 0};
    memcpy(block.data(), &header, sizeof header);

    unsigned char *palette = block.data() + 40;
    for (unsigned i = 0; i < paletteEntries; i++)
        Colour(i % 7 < 2 ? i % 7 : 2, i * 7 + bits, palette + 4 * i);  // byte 3 stays noise
    if (bits == 1) {
        // Not black and white: the rules draw 1-bit images without their palette.
        const unsigned char blueAndYellow[8] = {255, 0, 0, 0, 0, 255, 255, 0};
        memcpy(palette, blueAndYellow, sizeof blueAndYellow);
    }

    static const unsigned char kAlphas[] = {0, 1, 128, 254, 255};
    const unsigned period = paletteEntries ? paletteEntries : 4;
    unsigned char *xorRows = palette + 4 * paletteEntries;
    unsigned char *andRows = xorRows + xorRowSize * height;
    for (int row = 0; row < height; row++) {
        unsigned char *xorRow = xorRows + xorRowSize * row;
        for (int x = 0; x < width; x++) {
            const unsigned n = static_cast<unsigned>(row * width + x);
            const unsigned value = n % period;
            PutBit(andRows + andRowSize * row, x, (n + n / period) & 1);
            if (bits == 1) {
                PutBit(xorRow, x, value);
            } else if (bits == 4) {
                unsigned char &pair = xorRow[x / 2];
                pair = static_cast<unsigned char>(x & 1 ? (pair & 0xF0) | value
                                                        : (pair & 0x0F) | value << 4);
            } else if (bits == 8) {
                xorRow[x] = static_cast<unsigned char>(value);
            } else {
                unsigned char *pixel = xorRow + x * bits / 8;
                Colour(value, n, pixel);
                if (bits == 32) {
                    const unsigned step = n / period % 6;
                    pixel[3] = step < 5 ? kAlphas[step] : static_cast<unsigned char>(Mix(n));
                }
            }
        }
    }
    return block;
}

// A PNG stream of width x height RGBA pixels running through the same colours and alpha
// values, its data in stored (uncompressed) deflate blocks: the test needs no deflater.
void PutBig32(Bytes &out, unsigned value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

unsigned Crc32(const unsigned char *bytes, size_t count)
{
    unsigned crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

void PutChunk(Bytes &out, const char *type, const Bytes &data)
{
    PutBig32(out, static_cast<unsigned>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

Bytes MakePng(int width, int height)
{
    Bytes raw;
    static const unsigned char kAlphas[] = {0, 1, 128, 254, 255};
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; x++) {
            const unsigned n = static_cast<unsigned>(y * width + x);
            unsigned char bgr[3];
            Colour(n % 3, n, bgr);
            raw.insert(raw.end(), {bgr[2], bgr[1], bgr[0]});
            raw.push_back(n % 6 < 5 ? kAlphas[n % 6] : static_cast<unsigned char>(Mix(n)));
        }
    }
    Bytes data = {0x78, 0x01};
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const unsigned count = static_cast<unsigned>(std::min<size_t>(65535, raw.size() - at));
        data.push_back(at + count == raw.size() ? 1 : 0);
        data.insert(data.end(),
                    {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                     static_cast<unsigned char>(~count), static_cast<unsigned char>(~count >> 8)});
        data.insert(data.end(), raw.begin() + at, raw.begin() + at + count);
    }
    unsigned a = 1, b = 0;
    for (unsigned char byte : raw)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    PutBig32(data, b << 16 | a);
    Bytes png = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    Bytes header;
    PutBig32(header, static_cast<unsigned>(width));
    PutBig32(header, static_cast<unsigned>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", data);
    PutChunk(png, "IEND", Bytes());
    return png;
}

// The portable pixels of the block at the drawn size.
Bytes Composite(const Bytes &block, COLORREF background, int width, int height)
{
    Bytes surface(4u * width * height);
    if (!MakeImagePixels(block.data(), static_cast<unsigned>(block.size()), width, height,
                         background, surface.data()))
        return Bytes();
    return surface;
}

// The bitmap's pixels as the display driver gives them back: 32 bits, bottom-up rows.
Bytes ReadBack(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Bytes pixels(4u * width * height);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return rows == height ? pixels : Bytes();
}

std::string Describe(const char *kind, int width, int height, COLORREF background)
{
    char text[96];
    snprintf(text, sizeof text, "%-6s %2dx%-2d over RGB(%u,%u,%u)", kind, width, height,
             GetRValue(background), GetGValue(background), GetBValue(background));
    return text;
}

std::string BitsName(unsigned bits)
{
    return std::to_string(bits) + "-bit";
}

// Compares blue, green and red of every pixel; the fourth byte is the driver's to fill.
bool SamePixels(const std::string &name, const Bytes &shown, const Bytes &expected, int width)
{
    for (size_t i = 0; i < expected.size(); i += 4) {
        if (shown[i] == expected[i] && shown[i + 1] == expected[i + 1] &&
            shown[i + 2] == expected[i + 2])
            continue;
        const int pixel = static_cast<int>(i / 4);
        Print("FAIL: %s: pixel x=%d row=%d (from the bottom): display bitmap (%u,%u,%u), "
              "composite (%u,%u,%u) (blue, green, red)",
              name.c_str(), pixel % width, pixel / width, shown[i], shown[i + 1], shown[i + 2],
              expected[i], expected[i + 1], expected[i + 2]);
        return false;
    }
    return true;
}

// Makes the display bitmap of the block under the current window colour and checks its size,
// its format (the display's own) and, read back after `between` has run, its pixels against
// the composite over `expectedBackground`.
template <typename Between>
bool CheckBitmap(const std::string &name, const Bytes &block, int width, int height,
                 int screenBits, COLORREF expectedBackground, Between between)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        MakeDisplayBitmap(block.data(), static_cast<unsigned>(block.size()), width, height));
    if (!bitmap) {
        Print("FAIL: %s: no display bitmap", name.c_str());
        return false;
    }
    bool ok = between();
    BITMAP shape = {};
    if (ok && (!GetObject(bitmap, sizeof shape, &shape) || shape.bmWidth != width ||
               shape.bmHeight != height || shape.bmBitsPixel != screenBits)) {
        Print("FAIL: %s: bitmap of %ldx%ld at %u bits, expected %dx%d at the display's %d",
              name.c_str(), shape.bmWidth, shape.bmHeight, shape.bmBitsPixel, width, height,
              screenBits);
        ok = false;
    }
    const Bytes shown = ok ? ReadBack(bitmap, width, height) : Bytes();
    if (ok && shown.empty()) {
        Print("FAIL: %s: GetDIBits cannot read the bitmap back", name.c_str());
        ok = false;
    }
    ok = ok && SamePixels(name, shown, Composite(block, expectedBackground, width, height), width);
    ReleaseDisplayBitmap(bitmap);
    return ok;
}

} // namespace

int main()
{
    HDC screen = GetDC(nullptr);
    const int screenBits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    Print("screen BITSPIXEL %d", screenBits);
    if (screenBits != 24 && screenBits != 32) {
        Print("FAIL: the display is not a true-colour one of 24 or 32 bits per pixel");
        return 1;
    }

    WindowColourGuard guard;
    const COLORREF kWhite = RGB(255, 255, 255), kOther = RGB(200, 100, 50);
    static const unsigned kBits[] = {1, 4, 8, 24, 32};
    // Odd widths leave every row padded; 33 and 70 take more than one AND word per row;
    // 33x17 has enough pixels for each 8-bit palette index with both AND values.
    static const struct { int width, height; } kSizes[] = {
        {1, 1}, {3, 5}, {17, 9}, {32, 32}, {33, 17}, {70, 3}};

    int failures = 0;
    for (COLORREF background : {kWhite, kOther}) {
        if (!SetWindowColour(background))
            return 1;
        for (unsigned bits : kBits) {
            for (const auto &size : kSizes) {
                const std::string name =
                    Describe(BitsName(bits).c_str(), size.width, size.height, background);
                const bool ok = CheckBitmap(name, MakeBlock(bits, size.width, size.height),
                                            size.width, size.height, screenBits, background,
                                            [] { return true; });
                Print("%s: %s", name.c_str(), ok ? "ok" : "MISMATCH");
                failures += !ok;
            }
        }
        // PNG images at their own size, and larger ones reduced to the drawn 48 x 48.
        static const struct { int width, height, drawnWidth, drawnHeight; } kPngs[] = {
            {3, 5, 3, 5}, {33, 17, 33, 17}, {70, 70, 48, 48}, {256, 256, 48, 48}};
        for (const auto &png : kPngs) {
            std::string name = Describe("PNG", png.width, png.height, background);
            if (png.drawnWidth != png.width)
                name += " drawn at " + std::to_string(png.drawnWidth);
            const bool ok = CheckBitmap(name, MakePng(png.width, png.height), png.drawnWidth,
                                        png.drawnHeight, screenBits, background,
                                        [] { return true; });
            Print("%s: %s", name.c_str(), ok ? "ok" : "MISMATCH");
            failures += !ok;
        }
    }

    // A preview keeps the window colour it was made with: the bitmap is finished when made,
    // and a later colour change must not reach into it.
    if (!SetWindowColour(kWhite))
        return 1;
    const std::string name =
        Describe("24-bit", 33, 17, kWhite) + " made, then the window colour changed";
    if (Composite(MakeBlock(24, 33, 17), kWhite, 33, 17) ==
        Composite(MakeBlock(24, 33, 17), kOther, 33, 17)) {
        Print("FAIL: %s: the image has no transparent pixel to show a change", name.c_str());
        failures++;
    } else {
        const bool ok = CheckBitmap(name, MakeBlock(24, 33, 17), 33, 17, screenBits, kWhite,
                                    [&] { return SetWindowColour(kOther); });
        Print("%s: %s", name.c_str(), ok ? "ok" : "MISMATCH");
        failures += !ok;
    }

    RestoreWindowColour();
    if (failures)
        Print("%d case(s) failed", failures);
    else
        Print("all cases match");
    return failures ? 1 : 0;
}
