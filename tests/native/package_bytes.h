// Builds package bytes for tests, including malformed ones: every length is written as
// given, so a test can make any field lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct PackageBytes {
    Bytes bytes;

    PackageBytes &u32(uint32_t value);
    PackageBytes &raw(const std::string &text);
    PackageBytes &raw(const Bytes &data);
    // A text as the format stores it: L counting the NUL, the bytes, the NUL.
    PackageBytes &text(const std::string &value);
    // A complete entry: K (without NUL), the name, S and the file.
    PackageBytes &entry(const std::string &name, const Bytes &file);
};

// The header block of seven texts (with the 12 reserved bytes).
Bytes HeaderBlock(const std::string &title, const std::string &information = "",
                  const std::string &agreement = "");

// A whole decompressed block: N, total size, header, then the entry list bytes as given.
Bytes DecompressedBlock(const Bytes &header, uint32_t totalSize, const Bytes &entryList);

// The packed block: U, then the zlib stream of data.
Bytes PackedBlock(const Bytes &data, uint32_t declaredSize);

// A small static cursor file (a 1x1 32-bit image), enough to be kept by the loader.
Bytes TinyCursorFile();
// A one-frame, one-step animated cursor around TinyCursorFile.
Bytes TinyAnimatedFile();
