// Reads the resources of a PE file: enough to check what the installer carries.
#pragma once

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

// Throws std::runtime_error on a file that is not a PE file with resources.
std::map<ResourceKey, Bytes> ReadPeResources(const Bytes &file);

std::string Utf16ToUtf8(const uint16_t *text, size_t count);
