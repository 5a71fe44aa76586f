// Reads the resources of a PE file: enough to check what the installer carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct ResourceKey {
    std::string type;  // "#6" for an ordinal, else the upper-case name
    std::string name;
    uint16_t language;
    bool operator<(const ResourceKey &o) const
    {
        return std::tie(type, name, language) < std::tie(o.type, o.name, o.language);
    }
};

// The file offset of the bytes [rva, rva + length) of a PE file's image, or 0 unless they lie
// in one section. Throws std::runtime_error when the headers run past the end of the file.
size_t PeFileOffset(const Bytes &file, uint32_t rva, size_t length);

// Throws std::runtime_error on a file that is not a PE file with resources.
std::map<ResourceKey, Bytes> ReadPeResources(const Bytes &file);

std::string Utf16ToUtf8(const uint16_t *text, size_t count);
