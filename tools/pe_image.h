// What the build's tools read of a 32-bit Windows program: its bytes, little-endian values
// at an offset, where its headers lie, its image base and its sections. A value read past the
// end of the file, or a file that cannot be opened, ends the tool through Fail, which each
// tool defines so that the message starts with the tool's name.
#ifndef TOOLS_PE_IMAGE_H
#define TOOLS_PE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

[[noreturn]] void Fail(const std::string &why);

namespace pe_image {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(path + ": cannot open");
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline uint32_t Get32(const Bytes &b, size_t at)
{
    if (at + 4 > b.size())
        Fail("truncated program");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

inline uint16_t Get16(const Bytes &b, size_t at)
{
    if (at + 2 > b.size())
        Fail("truncated program");
    return uint16_t(b[at] | b[at + 1] << 8);
}

// Where the "PE\0\0" signature should be; the file header follows it, then the optional one.
inline size_t PeHeader(const Bytes &b)
{
    return Get32(b, 0x3c);
}

inline bool HasPeSignature(const Bytes &b, size_t pe)
{
    return Get32(b, pe) == 0x4550;
}

inline size_t OptionalHeader(size_t pe)
{
    return pe + 24;
}

inline bool IsPe32(const Bytes &b, size_t pe)
{
    return Get16(b, OptionalHeader(pe)) == 0x10b;
}

// Where the program expects to be loaded: addresses in the link map and in the debugging
// information count from it, section addresses do not.
inline uint32_t ImageBase(const Bytes &b, size_t pe)
{
    return Get32(b, OptionalHeader(pe) + 28);
}

struct Section {
    std::string name;
    uint32_t virtualSize, address, rawSize, rawOffset;
};

inline std::vector<Section> Sections(const Bytes &b, size_t pe)
{
    const uint16_t count = Get16(b, pe + 6);
    const size_t table = OptionalHeader(pe) + Get16(b, pe + 20);
    std::vector<Section> sections;
    for (uint16_t i = 0; i < count; i++) {
        const size_t at = table + 40 * size_t(i);
        Section s;
        for (size_t c = 0; c < 8 && at + c < b.size() && b[at + c]; c++)
            s.name.push_back(char(b[at + c]));
        s.virtualSize = Get32(b, at + 8);
        s.address = Get32(b, at + 12);
        s.rawSize = Get32(b, at + 16);
        s.rawOffset = Get32(b, at + 20);
        sections.push_back(s);
    }
    return sections;
}

} // namespace pe_image

#endif
