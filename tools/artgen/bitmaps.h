// Writers for the Windows picture files the project carries: device-independent bitmaps
// and PNG images inside icon and cursor files, plain .bmp files and RIFF animated cursors.
#ifndef ARTGEN_BITMAPS_H
#define ARTGEN_BITMAPS_H

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

using Bytes = std::vector<std::uint8_t>;

struct Rgb8 {
    std::uint8_t r, g, b;
    bool operator<(const Rgb8 &o) const;
    bool operator==(const Rgb8 &o) const;
};

// One image of an icon or cursor file: the XOR bitmap and the AND mask.
struct DibImage {
    int width = 0, height = 0;
    int bits = 32;                   // 1, 4, 8, 24 or 32
    std::vector<Rgb8> palette;       // 1 << bits entries for 1, 4 and 8 bits
    std::vector<std::uint32_t> xor_; // top-down: a palette index, or 0xAARRGGBB
    std::vector<std::uint8_t> and_;  // top-down: 1 where the screen shows through

    // BITMAPINFOHEADER (height doubled), palette, XOR rows and AND rows, bottom row first.
    Bytes Encode() const;
};

// What an indexed picture puts at a pixel: a palette index, or one of these.
enum : int { kClear = -1, kInvert = -2 };

// A 1, 4 or 8-bit image from a per-pixel choice. Inverted pixels take the palette's white,
// which with the AND bit set turns the screen's colour into its complement.
// `choice` holds width x height entries, top row first.
DibImage IndexedImage(int width, int height, int bits, std::vector<Rgb8> palette,
                      const std::vector<int> &choice);

// 32-bit images keep the canvas's alpha; 24-bit and indexed ones take a pixel as opaque when
// it is at least half covered, since their only transparency is the AND mask. Indexed
// images get a palette fitted to the picture's colours.
DibImage TrueColourImage(const Canvas &canvas, int bits);
DibImage FittedPaletteImage(const Canvas &canvas, int bits);

// The standard 16-colour palette of 4-bit Windows bitmaps.
std::vector<Rgb8> VgaPalette();
// Up to `count` colours that stand for `colours` (median cut: deterministic for a given input).
std::vector<Rgb8> MedianCut(const std::vector<Rgb8> &colours, size_t count);
int NearestIndex(const std::vector<Rgb8> &palette, Rgb8 c);

// A 32-bit image as a PNG file (RGBA, 8 bits per sample), which Windows since Vista reads
// in place of a bitmap inside an icon: a fraction of the size for the larger images.
Bytes PngImage(const DibImage &image);

struct IconImage {
    DibImage image;
    int hot_x = 0, hot_y = 0;  // cursors only
    bool png = false;          // stored by PngImage rather than as a bitmap
};
enum class IconKind : std::uint16_t { Icon = 1, Cursor = 2 };
Bytes IconFile(IconKind kind, const std::vector<IconImage> &images);

// A bottom-up 24-bit .bmp file of the canvas laid over a white ground.
Bytes BmpFile(const Canvas &canvas);

struct Animation {
    std::string title, artist;
    std::vector<Bytes> frames;       // each a complete cursor file
    std::uint32_t rate = 6;          // in 1/60 s, for steps without a rate of their own
    std::vector<std::uint32_t> sequence;  // frame per step; empty: each frame once, in order
    std::vector<std::uint32_t> rates;     // one per step, or empty
};
Bytes AniFile(const Animation &animation);

}  // namespace art

#endif
