/*
 * Reads the resources of a 32-bit PE image into a map from (type, name, language) to a copy of
 * each resource's bytes. ReadPeResources checks the headers, maps the resource directory's RVA to
 * a file offset through PeFileOffset, then nests three Reader::Walk calls, one for each of the
 * type, name and language levels. At each level EntryName turns the name field into "#n" or text.
 * Get16 and Get32 read little-endian values and throw std::runtime_error instead of reading past
 * the buffer, so a truncated file ends in an exception.
 */
#include "pe_resources.h"

#include <stdexcept>

namespace {

uint32_t Get32(const Bytes &b, size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("read past the end of the file");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t Get16(const Bytes &b, size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("read past the end of the file");
    return uint16_t(b[at] | b[at + 1] << 8);
}

struct Reader {
    const Bytes &file;
    size_t rootOffset;  // file offset of the resource directory
    uint32_t rootRva;

    size_t FileOffset(uint32_t rva) const
    {
        size_t at = PeFileOffset(file, rva, 1);
        if (at == 0)
            throw std::runtime_error("address outside every section");
        return at;
    }

    std::string EntryName(uint32_t nameField) const
    {
        // If the high bit is clear, the field is an ID shown as "#" and its decimal value, e.g. 6
        // gives "#6". If the high bit is set, the low 31 bits are an offset from the root to a
        // 16-bit unit count followed by that many UTF-16 units, with no terminator.
        if (!(nameField & 0x80000000u))
            return "#" + std::to_string(nameField);
        size_t at = rootOffset + (nameField & 0x7fffffffu);
        uint16_t length = Get16(file, at);
        std::vector<uint16_t> text;
        for (uint16_t i = 0; i < length; i++)
            text.push_back(Get16(file, at + 2 + 2 * i));
        return Utf16ToUtf8(text.data(), text.size());
    }

    // Calls visit(nameField, entryField) for each entry of a directory.
    template <typename F>
    void Walk(size_t directory, F visit) const
    {
        // The named-entry count sits at +12 and the ID count at +14; each entry is 8 bytes,
        // following the 16-byte header.
        uint16_t named = Get16(file, directory + 12), ids = Get16(file, directory + 14);
        for (uint32_t i = 0; i < uint32_t(named) + ids; i++) {
            size_t entry = directory + 16 + 8 * i;
            visit(Get32(file, entry), Get32(file, entry + 4));
        }
    }
};

}  // namespace

std::string Utf16ToUtf8(const uint16_t *text, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; i++) {
        uint32_t c = text[i];
        // A high surrogate and the unit after it form one code point, e.g. D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, which is written below as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

size_t PeFileOffset(const Bytes &file, uint32_t rva, size_t length)
{
    // Offset 0x3C locates the PE signature, with the section count at +6 and the optional header
    // size at +20. The 40-byte section entries follow the optional header, with virtual size at
    // +8, virtual address at +12 and raw data offset at +20.
    size_t pe = Get32(file, 0x3C);
    uint16_t sectionCount = Get16(file, pe + 6), optionalSize = Get16(file, pe + 20);
    size_t table = pe + 24 + optionalSize;
    for (uint16_t i = 0; i < sectionCount; i++) {
        size_t s = table + 40 * i;
        uint32_t start = Get32(file, s + 12), size = Get32(file, s + 8);
        // rva >= start is tested first so that rva - start cannot wrap.
        if (rva >= start && rva - start + length <= size)
            return Get32(file, s + 20) + (rva - start);
    }
    return 0;
}

std::map<ResourceKey, Bytes> ReadPeResources(const Bytes &file)
{
    if (Get16(file, 0) != 0x5A4D)
        throw std::runtime_error("not an MZ file");
    size_t pe = Get32(file, 0x3C);
    if (Get32(file, pe) != 0x00004550)
        throw std::runtime_error("no PE header");
    size_t optional = pe + 24;
    if (Get16(file, optional) != 0x10B)
        throw std::runtime_error("not a 32-bit image");
    uint32_t resourceRva = Get32(file, optional + 96 + 2 * 8);
    Reader reader{file, 0, resourceRva};
    reader.rootOffset = reader.FileOffset(resourceRva);

    std::map<ResourceKey, Bytes> resources;
    reader.Walk(reader.rootOffset, [&](uint32_t typeName, uint32_t typeEntry) {
        std::string type = reader.EntryName(typeName);
        // A subdirectory's entry field carries a high flag bit that is masked off before adding
        // the root. At the language level the field is a data entry's offset, holding the data's
        // RVA and then its size.
        reader.Walk(reader.rootOffset + (typeEntry & 0x7fffffffu), [&](uint32_t name, uint32_t nameEntry) {
            std::string itemName = reader.EntryName(name);
            reader.Walk(reader.rootOffset + (nameEntry & 0x7fffffffu), [&](uint32_t language, uint32_t dataEntry) {
                size_t data = reader.rootOffset + dataEntry;
                uint32_t rva = Get32(file, data), size = Get32(file, data + 4);
                size_t at = reader.FileOffset(rva);
                if (at + size > file.size())
                    throw std::runtime_error("resource data past the end of the file");
                resources[{type, itemName, uint16_t(language)}] =
                    Bytes(file.begin() + long(at), file.begin() + long(at + size));
            });
        });
    });
    return resources;
}
