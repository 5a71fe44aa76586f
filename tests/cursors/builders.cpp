/*
 * Builds cursor test files byte by byte, every number little-endian: Put16, Put32 and PutTag write
 * the fields, Image lays out a 40-byte bitmap header, palette and masks, CurFile puts blocks
 * behind a directory, and the riff functions nest chunks into an animated file. Decode runs the
 * decoder the first four bytes select, then copies each image's drawn pixels and releases every
 * surface and the image list, so a Decoded holds only its own copies. ReadAll and CorpusRoot serve
 * the corpus tests.
 */
#include "builders.h"

#include "cursors/display_native.h"
#include "package/package.h"

#include <doctest/doctest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

// Low byte first; any bits above the lowest sixteen are dropped.
void Put16(Bytes &out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(Bytes &out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Copies exactly four characters and no terminator, so the tag must have at least four.
void PutTag(Bytes &out, const char *tag)
{
    out.insert(out.end(), tag, tag + 4);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Image::Image(int width, int height, unsigned bitCount)
    : width(width), height(height), bitCount(bitCount), headerHeight(2 * height)
{
    // Only 1, 4 and 8 bits get a palette, of four bytes per entry; any other depth gets none.
    unsigned entries = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    palette.assign(4 * entries, 0);
    // Rows are padded to whole 32-bit words: width 5 at 32 bits is 160 bits, so 20 bytes, and its
    // AND row of 5 bits takes 4 bytes.
    size_t xorSize = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    size_t andSize = (static_cast<size_t>(width) + 31) / 32 * 4;
    xorRows.assign(height, Bytes(xorSize, 0));
    andRows.assign(height, Bytes(andSize, 0));
}

void Image::SetColour(unsigned index, unsigned char blue, unsigned char green, unsigned char red)
{
    palette[4 * index] = blue;
    palette[4 * index + 1] = green;
    palette[4 * index + 2] = red;
}

void Image::SetAnd(int x, int row)
{
    // The leftmost pixel is the high bit: x = 9 sets mask 0x40 in byte 1.
    andRows[row][x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
}

void Image::Fill(unsigned char xorByte, unsigned char andByte)
{
    for (Bytes &row : xorRows)
        row.assign(row.size(), xorByte);
    for (Bytes &row : andRows)
        row.assign(row.size(), andByte);
}

// The header height is twice the height by default because it counts the XOR rows and the AND rows
// together.
Bytes Image::Block() const
{
    Bytes out;
    Put32(out, headerSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(headerHeight));
    Put16(out, 1);
    Put16(out, bitCount);
    Put32(out, 0);  // compression
    Put32(out, 0);  // image size
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, coloursUsed);
    Put32(out, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    // The XOR rows come first and then the AND rows, each in vector order starting from row 0, the
    // bottom row.
    for (const Bytes &row : xorRows)
        out.insert(out.end(), row.begin(), row.end());
    for (const Bytes &row : andRows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

// Six bytes of header, then sixteen bytes per directory entry; data starts after the directory, so
// with two blocks the first sits at offset 38.
Bytes CurFile(const std::vector<Bytes> &blocks, unsigned type, unsigned char directorySize)
{
    Bytes out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<unsigned>(blocks.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * blocks.size());
    for (const Bytes &block : blocks) {
        // Width and height are both directorySize, followed by a zero colour count and a zero
        // reserved byte.
        out.insert(out.end(), {directorySize, directorySize, 0, 0});
        Put16(out, 1);
        Put16(out, 1);
        Put32(out, static_cast<uint32_t>(block.size()));
        Put32(out, offset);
        // Each block's offset is the previous block's offset plus its size, so the blocks follow
        // one another with no gaps.
        offset += static_cast<uint32_t>(block.size());
    }
    for (const Bytes &block : blocks)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes MarkedFrame(int width)
{
    return CurFile({Image(width, 1, 32).Block()});
}

namespace riff {

Bytes Chunk(const char *id, const Bytes &data, int64_t declared)
{
    Bytes out;
    PutTag(out, id);
    // With declared negative the size is the data's true length; any other value is written as
    // given, even if it lies.
    Put32(out, declared < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declared));
    out.insert(out.end(), data.begin(), data.end());
    // Odd-sized data gets one pad byte that the size field does not count: five bytes of data make
    // a 14-byte chunk that says 5.
    if (data.size() % 2)
        out.push_back(0);
    return out;
}

Bytes List(const char *type, std::initializer_list<Bytes> chunks, int64_t declared)
{
    Bytes data;
    PutTag(data, type);
    for (const Bytes &chunk : chunks)
        data.insert(data.end(), chunk.begin(), chunk.end());
    // The list's type tag counts towards its size, as part of the chunk's data.
    return Chunk("LIST", data, declared);
}

Bytes Anih(uint32_t frames, uint32_t steps, uint32_t flags, uint32_t displayRate)
{
    Bytes data;
    // Nine 32-bit fields, 36 bytes, matching the header size written first; the four zero fields
    // sit between the step count and the display rate.
    for (uint32_t field : {36u, frames, steps, 0u, 0u, 0u, 0u, displayRate, flags})
        Put32(data, field);
    return Chunk("anih", data);
}

static Bytes Values(const char *id, std::initializer_list<uint32_t> values)
{
    Bytes data;
    for (uint32_t value : values)
        Put32(data, value);
    return Chunk(id, data);
}

Bytes Seq(std::initializer_list<uint32_t> values)
{
    return Values("seq ", values);
}

Bytes Rate(std::initializer_list<uint32_t> values)
{
    return Values("rate", values);
}

Bytes Frames(std::initializer_list<int> widths)
{
    Bytes data;
    PutTag(data, "fram");
    for (int width : widths) {
        // Each frame is a whole one-image cursor file inside an icon chunk, and its width is what
        // tells the frames apart.
        Bytes chunk = Chunk("icon", MarkedFrame(width));
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return Chunk("LIST", data);
}

Bytes File(std::initializer_list<Bytes> chunks, const char *form)
{
    Bytes body;
    PutTag(body, form);
    for (const Bytes &chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    return Chunk("RIFF", body);
}

} // namespace riff

std::vector<int> Decoded::widths() const
{
    std::vector<int> out;
    for (const Seen &image : images)
        out.push_back(image.width);
    return out;
}

std::vector<unsigned> Decoded::stepTimes() const
{
    std::vector<unsigned> out;
    for (const Seen &image : images)
        out.push_back(image.stepTime);
    return out;
}

DisplayBitmap MakeNaturalBitmap(const Bytes &block)
{
    // The block alone is treated as the data, read from offset 0.
    ByteSpan span = {block.data(), static_cast<unsigned>(block.size())};
    ReadOffset offset = 0;
    PreviewImage image{};
    if (!ReadCursorImage(&span, &offset, &image))
        return nullptr;
    return MakeDisplayBitmap(image.block, image.blockLength, image.width, image.height);
}

Decoded Decode(const Bytes &file)
{
    CursorEntry entry{};
    entry.fileBytes = const_cast<unsigned char *>(file.data());
    entry.fileSize = static_cast<unsigned>(file.size());
    // Files shorter than four bytes go to the static decoder.
    if (file.size() >= 4 && std::memcmp(file.data(), "RIFF", 4) == 0)
        DecodeAnimatedCursor(&entry);
    else
        DecodeStaticCursor(&entry);
    Decoded decoded;
    for (PreviewImage *image = entry.images; image; image = image->next) {
        const CompositedSurface *surface = static_cast<const CompositedSurface *>(
            MakeDisplayBitmap(image->block, image->blockLength, image->width, image->height));
        decoded.images.push_back({image->width, image->height, image->bitCount, surface != nullptr,
                                  image->stepTime});
        // Four bytes per pixel of the surface's own size; an image with no surface gets an empty
        // entry so pixels stays in step with images.
        decoded.pixels.push_back(
            surface ? Bytes(surface->pixels,
                            surface->pixels + 4 * static_cast<size_t>(surface->width) * surface->height)
                    : Bytes());
        ReleaseDisplayBitmap(const_cast<CompositedSurface *>(surface));
    }
    // The images are released only after every block has been drawn, since the surfaces are made
    // from the images' blocks.
    ReleasePreviewImages(entry.images);
    return decoded;
}

Bytes ReadAll(const std::string &path)
{
    // Opening at the end lets tellg report the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return Bytes();
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read gives an empty result rather than a partly filled one.
    return in ? bytes : Bytes();
}

std::string CorpusRoot()
{
    // CURSOR_CORPUS is a macro the test build must define.
    const std::string root = CURSOR_CORPUS;
    REQUIRE_MESSAGE((std::filesystem::is_directory(root + "/cur") &&
                     std::filesystem::is_directory(root + "/ani")),
                    "no cursor corpus at \"" << root << "\": set FERNHOLD_CURSOR_CORPUS");
    return root;
}
