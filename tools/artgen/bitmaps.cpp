/*
 * Turns pictures into the bytes of Windows image files: indexed or true-colour DIB images with an
 * AND mask, icon and cursor containers, plain 24-bit .bmp files and RIFF animated cursors. A
 * canvas becomes a DibImage through TrueColourImage or FittedPaletteImage. An explicit per-pixel
 * choice becomes one through IndexedImage. IconFile then encodes each image with DibImage::Encode
 * or PngImage and adds the directory. All multi-byte fields are written little-endian by Put16 and
 * Put32. AniFile nests RIFF chunks whose sizes the Chunk class fills in when each one goes out of
 * scope.
 */
#include "bitmaps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace art {

namespace {

void Put16(Bytes &out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes &out, std::uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

void PutId(Bytes &out, const char (&id)[5])
{
    out.insert(out.end(), id, id + 4);
}

// Overwrites four bytes already written, little-endian, so the bytes from `at` to `at + 3` must
// already exist.
void Set32(Bytes &out, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Clamps to [0, 1] before scaling and rounds to nearest, so 0.5 gives lround(127.5) = 128 and
// values outside the range end at 0 or 255.
std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}

Rgb8 ToRgb8(Colour c)
{
    return Rgb8{Byte(c.r), Byte(c.g), Byte(c.b)};
}

// Bitmap rows are padded to a multiple of four bytes. For example, width 5 at 24 bits needs 15
// bytes: (120 + 31) / 32 * 4 = 16. Width 16 at 1 bit gives exactly 4.
size_t RowBytes(int width, int bits)
{
    return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

// The 40-byte BITMAPINFOHEADER with no compression. The resolution and colour-count fields are
// left at zero, and BmpFile patches the resolution afterwards with Set32.
void PutBitmapInfoHeader(Bytes &out, int width, int height, int bits, std::uint32_t image_size)
{
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);  // planes
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, image_size);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
}

// Pixels that are mostly uncovered become the AND mask's holes.
std::vector<std::uint8_t> HalfCoverMask(const Canvas &canvas)
{
    // One entry per pixel, top row first: 1 for a hole (alpha below one half), 0 for a covered
    // pixel.
    std::vector<std::uint8_t> mask;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            mask.push_back(canvas.At(x, y).a < 0.5f);
    return mask;
}

}  // namespace

bool Rgb8::operator<(const Rgb8 &o) const
{
    // Lexicographic order on r, then g, then b. It keys MedianCut's histogram, so its order fixes
    // the order in which colours are seen.
    return std::tie(r, g, b) < std::tie(o.r, o.g, o.b);
}

bool Rgb8::operator==(const Rgb8 &o) const
{
    return r == o.r && g == o.g && b == o.b;
}

Bytes DibImage::Encode() const
{
    // The AND mask is always 1 bit per pixel, so its rows have their own padded length.
    const size_t xor_row = RowBytes(width, bits), and_row = RowBytes(width, 1);
    Bytes out;
    // The header's height is twice the image's because it counts the XOR rows and the AND rows
    // together, while the size field covers the real bytes of both.
    PutBitmapInfoHeader(out, width, height * 2, bits,
                        static_cast<std::uint32_t>((xor_row + and_row) * height));
    if (bits <= 8) {
        // Writes all 1 << bits entries as blue, green, red and a zero byte. Entries beyond the
        // given palette are padded with black.
        for (size_t i = 0; i < (size_t{1} << bits); ++i) {
            const Rgb8 c = i < palette.size() ? palette[i] : Rgb8{0, 0, 0};
            out.insert(out.end(), {c.b, c.g, c.r, 0});
        }
    }
    // Rows go out bottom row first, while xor_ and and_ are held top row first.
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(xor_row, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = xor_[static_cast<size_t>(y) * width + x];
            switch (bits) {
            case 32:
                // For 32 bits the alpha byte goes in byte 3, and control falls through to write
                // blue, green and red with a four-byte step.
                row[x * 4 + 3] = static_cast<std::uint8_t>(v >> 24);
                [[fallthrough]];
            case 24: {
                const int step = bits / 8;
                row[x * step + 0] = static_cast<std::uint8_t>(v);
                row[x * step + 1] = static_cast<std::uint8_t>(v >> 8);
                row[x * step + 2] = static_cast<std::uint8_t>(v >> 16);
                break;
            }
            default: {
                const int per_byte = 8 / bits;
                // Packs the first pixel of each byte into its high bits. At 4 bits, x = 0 gets
                // shift 4 and x = 1 gets shift 0. At 1 bit, x = 0 gets shift 7.
                const int shift = (per_byte - 1 - x % per_byte) * bits;
                row[x / per_byte] |= static_cast<std::uint8_t>(v << shift);
            }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(and_row, 0);
        for (int x = 0; x < width; ++x)
            if (and_[static_cast<size_t>(y) * width + x])
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<Rgb8> VgaPalette()
{
    return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
}

int NearestIndex(const std::vector<Rgb8> &palette, Rgb8 c)
{
    // Ties keep the lowest index, and an empty palette returns 0.
    int best = 0;
    long best_distance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        // Weighted towards green, to which the eye is most sensitive.
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::vector<Rgb8> MedianCut(const std::vector<Rgb8> &colours, size_t count)
{
    // A std::map keyed by Rgb8 gives one entry per distinct colour with its pixel count, in a
    // fixed order. Together with stable_sort, this makes the result depend only on the input.
    std::map<Rgb8, long> histogram;
    for (const Rgb8 &c : colours)
        ++histogram[c];
    struct Entry {
        Rgb8 colour;
        long weight;
    };
    using Box = std::vector<Entry>;
    std::vector<Box> boxes(1);
    for (const auto &[colour, weight] : histogram)
        boxes[0].push_back(Entry{colour, weight});
    if (boxes[0].empty())
        return {};

    auto channel = [](const Rgb8 &c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    // Returns the channel (0 red, 1 green, 2 blue) with the largest max-minus-min spread and
    // stores that spread in `range`. Ties go to the earlier channel, and a one-entry box reports
    // range 0.
    auto widest = [&](const Box &box, int &range) {
        int best = 0;
        range = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (const Entry &e : box) {
                lo = std::min<int>(lo, channel(e.colour, k));
                hi = std::max<int>(hi, channel(e.colour, k));
            }
            if (hi - lo > range) {
                range = hi - lo;
                best = k;
            }
        }
        return best;
    };

    while (boxes.size() < count) {
        // Split the box whose colours spread furthest along one channel.
        int chosen = -1, chosen_range = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int range = 0;
            widest(boxes[i], range);
            // Only boxes with at least two distinct colours can be split. Such a box always has a
            // range above 0, so once every box holds a single colour, chosen stays -1 and the loop
            // stops with fewer than `count` boxes.
            if (boxes[i].size() > 1 && range > chosen_range) {
                chosen = static_cast<int>(i);
                chosen_range = range;
            }
        }
        if (chosen < 0)
            break;
        Box &box = boxes[chosen];
        int range = 0;
        const int k = widest(box, range);
        std::stable_sort(box.begin(), box.end(), [&](const Entry &a, const Entry &b) {
            return channel(a.colour, k) < channel(b.colour, k);
        });
        long total = 0, half = 0;
        for (const Entry &e : box)
            total += e.weight;
        // A weighted median cut: it stops at the first index where the weights before it reach
        // half the total. Cut stays between 1 and size - 1, so both halves are non-empty. With
        // weights 1, 1, 6 (total 8), index 1 gives 2 * 1 < 8, and the loop then ends at cut 2, so
        // {1, 1} and {6} are the halves.
        size_t cut = 1;
        for (; cut < box.size() - 1; ++cut) {
            half += box[cut - 1].weight;
            if (2 * half >= total)
                break;
        }
        Box upper(box.begin() + static_cast<long>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }

    std::vector<Rgb8> palette;
    for (const Box &box : boxes) {
        // Each palette entry is the weight-averaged colour of its box, rounded to nearest. Every
        // box is non-empty, so n is never zero.
        long r = 0, g = 0, b = 0, n = 0;
        for (const Entry &e : box) {
            r += e.colour.r * e.weight;
            g += e.colour.g * e.weight;
            b += e.colour.b * e.weight;
            n += e.weight;
        }
        palette.push_back(Rgb8{static_cast<std::uint8_t>((r + n / 2) / n),
                               static_cast<std::uint8_t>((g + n / 2) / n),
                               static_cast<std::uint8_t>((b + n / 2) / n)});
    }
    return palette;
}

DibImage IndexedImage(int width, int height, int bits, std::vector<Rgb8> palette,
                      const std::vector<int> &choice)
{
    DibImage image;
    image.width = width;
    image.height = height;
    image.bits = bits;
    // Throws std::logic_error if the palette lacks white or black, whatever `choice` holds. Only
    // the first match of each is used.
    const auto white = std::find(palette.begin(), palette.end(), Rgb8{255, 255, 255});
    if (white == palette.end())
        throw std::logic_error("a palette for inverted pixels needs white");
    const std::uint32_t invert = static_cast<std::uint32_t>(white - palette.begin());
    // A see-through pixel must XOR the screen with black, or it would tint what is under it.
    const auto black = std::find(palette.begin(), palette.end(), Rgb8{0, 0, 0});
    if (black == palette.end())
        throw std::logic_error("a palette for see-through pixels needs black");
    const std::uint32_t clear = static_cast<std::uint32_t>(black - palette.begin());
    image.palette = std::move(palette);
    // `choice` must hold width x height entries. Clear and invert pixels set the AND bit, and
    // every other value is stored as a palette index with the bit clear.
    for (const int c : choice) {
        image.xor_.push_back(c == kInvert  ? invert
                              : c == kClear ? clear
                                            : static_cast<std::uint32_t>(c));
        image.and_.push_back(c == kInvert || c == kClear);
    }
    return image;
}

DibImage TrueColourImage(const Canvas &canvas, int bits)
{
    DibImage image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    image.bits = bits;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const Colour c = canvas.At(x, y);
            // At() gives straight (not premultiplied) colour, so the RGB stored here is the
            // pixel's own colour and alpha goes only into the top byte.
            const std::uint8_t alpha = Byte(c.a);
            std::uint32_t v = 0;
            bool hole;
            if (bits == 32) {
                // At 32 bits a pixel is a hole only when its alpha rounds to 0, for example 0.001.
                // A hole keeps an all-zero value. At 24 bits the AND mask is the only
                // transparency, so pixels below half cover become holes with no colour.
                hole = alpha == 0;
                if (!hole)
                    v = std::uint32_t{alpha} << 24;
            } else {
                hole = c.a < 0.5f;
            }
            if (!hole) {
                const Rgb8 rgb = ToRgb8(c);
                v |= std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
            }
            image.xor_.push_back(v);
            image.and_.push_back(hole);
        }
    }
    return image;
}

DibImage FittedPaletteImage(const Canvas &canvas, int bits)
{
    // Only the covered pixels feed the palette, so colours that will end up as holes do not take
    // up entries.
    const std::vector<std::uint8_t> mask = HalfCoverMask(canvas);
    std::vector<Rgb8> used;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (!mask[static_cast<size_t>(y) * canvas.Width() + x])
                used.push_back(ToRgb8(canvas.At(x, y)));
    DibImage image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    image.bits = bits;
    // Entry 0 stays black for the see-through pixels, whatever the picture's colours are.
    image.palette = {Rgb8{0, 0, 0}};
    // Black plus up to 2^bits - 1 fitted colours, for example 1 + 15 = 16 at 4 bits. If the
    // picture has fewer distinct colours, the palette is shorter and Encode pads it.
    for (const Rgb8 &c : MedianCut(used, (size_t{1} << bits) - 1))
        image.palette.push_back(c);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool hole = mask[static_cast<size_t>(y) * canvas.Width() + x];
            image.xor_.push_back(
                hole ? 0u : static_cast<std::uint32_t>(NearestIndex(image.palette, ToRgb8(canvas.At(x, y)))));
            image.and_.push_back(hole);
        }
    return image;
}

Bytes IconFile(IconKind kind, const std::vector<IconImage> &images)
{
    Bytes out;
    // The 6-byte header holds a reserved zero, the kind (1 icon, 2 cursor) and the image count.
    // Each image then gets a 16-byte directory entry, and the encoded images follow in the same
    // order.
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(kind));
    Put16(out, static_cast<unsigned>(images.size()));
    std::vector<Bytes> blocks;
    for (const IconImage &i : images)
        blocks.push_back(i.png ? PngImage(i.image) : i.image.Encode());
    // The first image's data starts right after the directory. With two images that is 6 + 32 =
    // 38, and each later offset adds the previous block's size.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (size_t n = 0; n < images.size(); ++n) {
        const DibImage &d = images[n].image;
        out.push_back(static_cast<std::uint8_t>(d.width));  // 256 is stored as 0
        out.push_back(static_cast<std::uint8_t>(d.height));
        // The colour count is given only below 8 bits (2, or 16 at 4 bits). At 8 bits and above it
        // is 0.
        out.push_back(d.bits < 8 ? static_cast<std::uint8_t>(1 << d.bits) : 0);
        out.push_back(0);
        // The same four bytes hold the hotspot for cursors and the planes and bit count for icons.
        if (kind == IconKind::Cursor) {
            Put16(out, static_cast<unsigned>(images[n].hot_x));
            Put16(out, static_cast<unsigned>(images[n].hot_y));
        } else {
            Put16(out, 1);
            Put16(out, static_cast<unsigned>(d.bits));
        }
        Put32(out, static_cast<std::uint32_t>(blocks[n].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(blocks[n].size());
    }
    for (const Bytes &b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes BmpFile(const Canvas &canvas)
{
    const int w = canvas.Width(), h = canvas.Height();
    const size_t row = RowBytes(w, 24);
    const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(row * h);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    // The 14-byte file header holds the total size and the pixel offset 54, past both headers.
    // There is no palette at 24 bits.
    Put32(out, 14 + 40 + pixel_bytes);
    Put32(out, 0);
    Put32(out, 14 + 40);
    PutBitmapInfoHeader(out, w, h, 24, pixel_bytes);
    Set32(out, 14 + 24, 2835);  // 72 dots per inch, as most tools write
    Set32(out, 14 + 28, 2835);
    const Colour white{1, 1, 1, 1};
    for (int y = h - 1; y >= 0; --y) {
        Bytes bytes(row, 0);
        for (int x = 0; x < w; ++x) {
            const Colour c = canvas.At(x, y);
            // Uses Mix with t = alpha, which blends white toward the opaque colour, so uncovered
            // pixels come out white and half-covered ones halfway.
            const Rgb8 v = ToRgb8(Mix(white, Colour{c.r, c.g, c.b, 1}, c.a));
            bytes[x * 3 + 0] = v.b;
            bytes[x * 3 + 1] = v.g;
            bytes[x * 3 + 2] = v.r;
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

namespace {

// Writes a chunk's header now and its size once the data is in; odd sizes get a pad byte.
class Chunk {
public:
    Chunk(Bytes &out, const char (&id)[5]) : out_(out)
    {
        PutId(out_, id);
        // Remembers where the size field sits so the destructor can fill it in.
        at_ = out_.size();
        Put32(out_, 0);
    }
    ~Chunk()
    {
        // The size excludes the 8-byte header and the pad byte. Because nested chunks close before
        // their parents, a parent's size includes its children's pads.
        const size_t size = out_.size() - at_ - 4;
        Set32(out_, at_, static_cast<std::uint32_t>(size));
        if (size % 2)
            out_.push_back(0);
    }
    Chunk(const Chunk &) = delete;
    Chunk &operator=(const Chunk &) = delete;

private:
    Bytes &out_;
    size_t at_;
};

// Writes the text with a terminating NUL, which the chunk's size counts. The pad byte is added
// only when that length is odd.
void PutText(Bytes &out, const char (&id)[5], const std::string &text)
{
    Chunk chunk(out, id);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace

Bytes AniFile(const Animation &a)
{
    // Without a sequence, each frame is one step. Both checks throw std::logic_error before any
    // bytes are written.
    const std::uint32_t steps =
        static_cast<std::uint32_t>(a.sequence.empty() ? a.frames.size() : a.sequence.size());
    if (!a.rates.empty() && a.rates.size() != steps)
        throw std::logic_error("an animation's rates must match its steps");
    for (const std::uint32_t frame : a.sequence)
        if (frame >= a.frames.size())
            throw std::logic_error("an animation step names a missing frame");

    Bytes out;
    {
        Chunk riff(out, "RIFF");
        PutId(out, "ACON");
        {
            Chunk list(out, "LIST");
            PutId(out, "INFO");
            PutText(out, "INAM", a.title);
            PutText(out, "IART", a.artist);
        }
        {
            Chunk anih(out, "anih");
            // The anih chunk's nine 32-bit fields come to 36 bytes, the value written as its own
            // first field.
            Put32(out, 36);
            Put32(out, static_cast<std::uint32_t>(a.frames.size()));
            Put32(out, steps);
            for (int i = 0; i < 4; ++i)  // width, height, bit count, planes: the frames say
                Put32(out, 0);
            Put32(out, a.rate);
            // Bit 0: frames are icon-format data; bit 1: the steps follow a "seq " chunk.
            Put32(out, a.sequence.empty() ? 1u : 3u);
        }
        if (!a.rates.empty()) {
            Chunk rate(out, "rate");
            for (const std::uint32_t r : a.rates)
                Put32(out, r);
        }
        // The sequence must come before the frames: readers resolve steps as frames arrive.
        if (!a.sequence.empty()) {
            Chunk seq(out, "seq ");
            for (const std::uint32_t s : a.sequence)
                Put32(out, s);
        }
        Chunk list(out, "LIST");
        PutId(out, "fram");
        for (const Bytes &frame : a.frames) {
            // Each frame gets its own "icon" chunk, closed at the end of each pass of the loop.
            Chunk icon(out, "icon");
            out.insert(out.end(), frame.begin(), frame.end());
        }
    }
    return out;
}

}  // namespace art
