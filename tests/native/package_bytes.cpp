/*
 * Appends little-endian numbers, raw bytes and length-prefixed texts to a byte vector through
 * chainable calls. The free functions use these calls to assemble a package header, the
 * decompressed and the packed block, and a minimal static and animated cursor. Lengths and sizes
 * are written exactly as the caller passes them and are never compared with the data that follows,
 * so a test can build either consistent or deliberately inconsistent input.
 */
#include "package_bytes.h"

#include <zlib.h>

PackageBytes &PackageBytes::u32(uint32_t value)
{
    // Low byte first: 0x04030201 is written as 01 02 03 04.
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return *this;
}

PackageBytes &PackageBytes::raw(const std::string &text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

PackageBytes &PackageBytes::raw(const Bytes &data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

PackageBytes &PackageBytes::text(const std::string &value)
{
    // The prefix counts the terminating zero, so "About" writes 6, then five letters and a 0: ten
    // bytes in all.
    u32(static_cast<uint32_t>(value.size() + 1));
    raw(value);
    bytes.push_back(0);
    return *this;
}

PackageBytes &PackageBytes::entry(const std::string &name, const Bytes &file)
{
    u32(static_cast<uint32_t>(name.size())).raw(name);
    return u32(static_cast<uint32_t>(file.size())).raw(file);
}

Bytes HeaderBlock(const std::string &title, const std::string &information,
                  const std::string &agreement)
{
    PackageBytes p;
    p.text(title).raw(std::string(12, '\0'));
    p.text("Subtitle").text("Author").text("https://example.org").text("About");
    p.text(information).text(agreement);
    return p.bytes;
}

Bytes DecompressedBlock(const Bytes &header, uint32_t totalSize, const Bytes &entryList)
{
    PackageBytes p;
    p.u32(static_cast<uint32_t>(header.size())).u32(totalSize).raw(header).raw(entryList);
    return p.bytes;
}

Bytes PackedBlock(const Bytes &data, uint32_t declaredSize)
{
    uLongf size = compressBound(data.size());
    Bytes stream(size);
    // compressBound sizes the buffer for the worst case at level 9, and the resize then keeps only
    // the bytes compress2 reports in size.
    compress2(stream.data(), &size, data.data(), data.size(), 9);
    stream.resize(size);
    PackageBytes p;
    p.u32(declaredSize).raw(stream);
    return p.bytes;
}

Bytes TinyCursorFile()
{
    PackageBytes p;
    // ICONDIR: reserved 0, type 2, one image.
    p.bytes = {0, 0, 2, 0, 1, 0};
    // ICONDIRENTRY: 1x1, no palette, hotspot 0,0, size, offset 22.
    p.bytes.insert(p.bytes.end(), {1, 1, 0, 0, 0, 0, 0, 0});
    // The image size 48 is the 40-byte header, one 4-byte pixel and one 4-byte mask row. The image
    // starts at 22, right after the 6-byte directory and the 16-byte entry, which makes the whole
    // file 70 bytes.
    p.u32(40 + 4 + 4).u32(22);
    // BITMAPINFOHEADER: 1 wide, 2 high (XOR and AND), 1 plane, 32 bits.
    p.u32(40).u32(1).u32(2);
    p.bytes.insert(p.bytes.end(), {1, 0, 32, 0});
    p.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    p.u32(0xFF0000FF);  // one pixel
    p.u32(0);           // AND mask row
    return p.bytes;
}

// One frame (TinyCursorFile) shown by one step.
Bytes TinyAnimatedFile()
{
    Bytes frame = TinyCursorFile();
    PackageBytes anih;
    anih.u32(36).u32(1).u32(1).u32(0).u32(0).u32(0).u32(0).u32(10).u32(1);
    PackageBytes p;
    // The RIFF size counts everything after itself: the form type (4), the anih chunk header and
    // body (8 + 36), the LIST header and its type (8 + 4), and the icon chunk (8 + frame). With
    // the 70-byte frame that comes to 138.
    p.raw("RIFF").u32(static_cast<uint32_t>(4 + 8 + 36 + 8 + 4 + 8 + frame.size())).raw("ACON");
    p.raw("anih").u32(36).raw(anih.bytes);
    p.raw("LIST").u32(static_cast<uint32_t>(4 + 8 + frame.size())).raw("fram");
    p.raw("icon").u32(static_cast<uint32_t>(frame.size())).raw(frame);
    return p.bytes;
}
