#include <array>
#include <cstdlib>
#include <stdexcept>

#include <zlib.h>

#include "bitmaps.h"

namespace art {

namespace {

void PutBig32(Bytes &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes &out, const char (&type)[5], const Bytes &data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk's type as well as its data.
    PutBig32(out, static_cast<std::uint32_t>(
                      crc32(0, out.data() + from, static_cast<uInt>(out.size() - from))));
}

std::uint8_t Paeth(int left, int up, int up_left)
{
    const int p = left + up - up_left;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - up_left);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(pb <= pc ? up : up_left);
}

// Each row of `raw` preceded by the filter that makes its bytes smallest taken as signed
// numbers: the usual choice, since small differences are what the compressor packs best.
Bytes FilteredScanlines(const Bytes &raw, size_t row_bytes, size_t rows)
{
    constexpr size_t kStep = 4;  // bytes per RGBA pixel: a byte's left neighbour
    Bytes out;
    const Bytes zero(row_bytes, 0);
    std::array<Bytes, 5> candidates;
    for (size_t y = 0; y < rows; ++y) {
        const std::uint8_t *row = raw.data() + y * row_bytes;
        const std::uint8_t *above = y ? row - row_bytes : zero.data();
        int best = 0;
        long best_cost = -1;
        for (int type = 0; type < 5; ++type) {
            Bytes &f = candidates[type];
            f.assign(row_bytes, 0);
            long cost = 0;
            for (size_t i = 0; i < row_bytes; ++i) {
                const int left = i >= kStep ? row[i - kStep] : 0;
                const int up_left = i >= kStep ? above[i - kStep] : 0;
                const int up = above[i];
                int predicted = 0;
                switch (type) {
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = Paeth(left, up, up_left); break;
                }
                f[i] = static_cast<std::uint8_t>(row[i] - predicted);
                cost += std::abs(static_cast<int>(static_cast<std::int8_t>(f[i])));
            }
            // Ties keep the lower type, so the choice never depends on anything but the row.
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best = type;
            }
        }
        out.push_back(static_cast<std::uint8_t>(best));
        out.insert(out.end(), candidates[best].begin(), candidates[best].end());
    }
    return out;
}

}  // namespace

Bytes PngImage(const DibImage &image)
{
    if (image.bits != 32)
        throw std::logic_error("only 32-bit images are stored as PNG");
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    Bytes raw;
    raw.reserve(w * h * 4);
    for (const std::uint32_t v : image.xor_)
        for (const int shift : {16, 8, 0, 24})  // 0xAARRGGBB to R, G, B, A
            raw.push_back(static_cast<std::uint8_t>(v >> shift));
    const Bytes scanlines = FilteredScanlines(raw, w * 4, h);

    uLongf packed_size = compressBound(static_cast<uLong>(scanlines.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, scanlines.data(),
                  static_cast<uLong>(scanlines.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress a PNG image");
    packed.resize(packed_size);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    PutBig32(header, static_cast<std::uint32_t>(w));
    PutBig32(header, static_cast<std::uint32_t>(h));
    // 8 bits per sample, colour type 6 (RGBA), deflate, adaptive filters, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace art
