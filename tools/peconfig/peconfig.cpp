// Points the installer stub's load configuration directory at the structure the stub defines
// (_load_config_used), which this linker does not do by itself: Windows 10 1607 and later read
// its DependentLoadFlags there, and load the DLLs that the stub's own imports need from
// System32 only.
//
// usage: peconfig STUB.exe STUB.map
//   STUB.map: the link map, which gives the structure's address.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

[[noreturn]] void Fail(const std::string &why)
{
    std::cerr << "peconfig: " << why << "\n";
    std::exit(1);
}

uint32_t Get32(const Bytes &b, size_t at)
{
    if (at + 4 > b.size())
        Fail("truncated program");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t Get16(const Bytes &b, size_t at)
{
    if (at + 2 > b.size())
        Fail("truncated program");
    return uint16_t(b[at] | b[at + 1] << 8);
}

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
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        Fail(std::string(argv[1]) + ": cannot open");
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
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

    const uint32_t pe = Get32(file, 0x3c);
    if (Get32(file, pe) != 0x4550 || Get16(file, pe + 24) != 0x10b)
        Fail("not a 32-bit PE program");
    const size_t optional = pe + 24;
    const uint32_t imageBase = Get32(file, optional + 28);
    const uint32_t rva = address - imageBase;
    // The structure must be where the map says: its own size first, 72 bytes, in a section.
    const uint16_t sections = Get16(file, pe + 6), optionalSize = Get16(file, pe + 20);
    size_t offset = 0;
    for (uint16_t i = 0; i < sections; i++) {
        const size_t at = optional + optionalSize + 40 * size_t(i);
        const uint32_t start = Get32(file, at + 12), size = Get32(file, at + 8);
        if (rva >= start && rva + 72 <= start + size)
            offset = Get32(file, at + 20) + (rva - start);
    }
    if (!offset || Get32(file, offset) != 72)
        Fail("the load configuration is not where the map says, or not 72 bytes");
    // The data directory's entry 10; 64, as Windows' own linker writes it for 32-bit programs,
    // which older loaders require.
    const size_t entry = optional + 96 + 8 * 10;
    Put32(file, entry, rva);
    Put32(file, entry + 4, 64);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    if (!out)
        Fail(std::string(argv[1]) + ": cannot write");
    return 0;
}
