// Points the installer stub's load configuration directory at the structure the stub defines
// (_load_config_used), which this linker does not do by itself: Windows 10 1607 and later read
// its DependentLoadFlags there, and load the DLLs that the stub's own imports need from
// System32 only.
//
// usage: peconfig STUB.exe STUB.map
//   STUB.map: the link map, which gives the structure's address.
#include "tools/pe_image.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>

using namespace pe_image;

[[noreturn]] void Fail(const std::string &why)
{
    std::cerr << "peconfig: " << why << "\n";
    std::exit(1);
}

namespace {

void Put32(Bytes &b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        b.at(at + size_t(i)) = (unsigned char)(value >> (8 * i));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        Fail("usage: peconfig STUB.exe STUB.map");
    Bytes file = ReadFile(argv[1]);
    std::ifstream map(argv[2]);
    if (!map)
        Fail(std::string(argv[2]) + ": cannot open");
    // The map names symbols without the leading underscore of 32-bit Windows names.
    const std::regex symbol(R"(^\s*0x([0-9a-fA-F]+)\s+_?_load_config_used\s*$)");
    uint32_t address = 0;
    for (std::string line; std::getline(map, line);) {
        std::smatch match;
        if (std::regex_match(line, match, symbol))
            address = uint32_t(std::stoul(match[1], nullptr, 16));
    }
    if (!address)
        Fail(std::string(argv[2]) + ": no _load_config_used: the stub must define and keep it");

    const size_t pe = PeHeader(file);
    if (!HasPeSignature(file, pe) || !IsPe32(file, pe))
        Fail("not a 32-bit PE program");
    const uint32_t rva = address - ImageBase(file, pe);
    // The structure must be where the map says: its own size first, 72 bytes, in a section.
    size_t offset = 0;
    for (const Section &s : Sections(file, pe))
        if (rva >= s.address && rva + 72 <= s.address + s.virtualSize)
            offset = s.rawOffset + (rva - s.address);
    if (!offset || Get32(file, offset) != 72)
        Fail("the load configuration is not where the map says, or not 72 bytes");
    // The data directory's entry 10; 64, as Windows' own linker writes it for 32-bit programs,
    // which older loaders require.
    const size_t entry = OptionalHeader(pe) + 96 + 8 * 10;
    Put32(file, entry, rva);
    Put32(file, entry + 4, 64);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    if (!out)
        Fail(std::string(argv[1]) + ": cannot write");
    return 0;
}
