// Says what each piece of the installer stub costs in its file: the code of each folder, the
// constants, the import tables, each resource, and the headers and the padding of the sections
// to whole file blocks.
//
// The stub is linked with link-time optimisation, which merges every source into one unit and
// inlines across them, so the link map no longer says which source brought which bytes. A second
// link of the same objects keeps their debugging information (which changes no code), and its
// line table (objdump's decoded lines) says for every byte of code the source it was made from:
// code inlined from one source into another counts for the one it came from.
//
// usage: stubsize STUB.exe DECODED_LINES.txt
#include "tools/pe_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace pe_image;

[[noreturn]] void Fail(const std::string &why)
{
    std::cerr << "stubsize: " << why << "\n";
    std::exit(1);
}

namespace {

struct Program {
    std::vector<Section> sections;
    uint32_t imageBase = 0;
};

Program ReadProgram(const Bytes &bytes)
{
    const size_t pe = PeHeader(bytes);
    if (!HasPeSignature(bytes, pe))
        Fail("not a PE program");
    Program program;
    program.sections = Sections(bytes, pe);
    program.imageBase = ImageBase(bytes, pe);
    return program;
}

const Section *FindSection(const Program &program, const std::string &name)
{
    for (const Section &s : program.sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The resource directory's bytes per type (and per name where a type has one resource of
// interest): walks type, name and language levels down to each data entry.
std::map<std::string, uint32_t> ResourceSizes(const Bytes &image, const Section &rsrc)
{
    std::map<std::string, uint32_t> sizes;
    auto nameOf = [&](uint32_t entry) {
        const uint32_t id = Get32(image, entry);
        if (!(id & 0x80000000u))
            return std::to_string(id);
        const size_t at = rsrc.rawOffset + (id & 0x7fffffffu);
        std::string text;
        for (uint16_t i = 0, n = Get16(image, at); i < n; i++)
            text.push_back(char(Get16(image, at + 2 + 2 * i)));
        return text;
    };
    auto entries = [&](uint32_t directory, auto &&visit) {
        const size_t at = rsrc.rawOffset + directory;
        const uint32_t n = uint32_t(Get16(image, at + 12)) + Get16(image, at + 14);
        for (uint32_t i = 0; i < n; i++)
            visit(uint32_t(at + 16 + 8 * i));
    };
    entries(0, [&](uint32_t typeEntry) {
        const std::string type = nameOf(typeEntry);
        entries(Get32(image, typeEntry + 4) & 0x7fffffffu, [&](uint32_t nameEntry) {
            const std::string name = nameOf(nameEntry);
            entries(Get32(image, nameEntry + 4) & 0x7fffffffu, [&](uint32_t languageEntry) {
                const uint32_t data = Get32(image, languageEntry + 4);
                const uint32_t size = Get32(image, rsrc.rawOffset + data + 4);
                const std::string key = type == "10" ? "10/" + name : type;
                sizes[key] += size;
            });
        });
    });
    return sizes;
}

// Bytes of code per source file, from the rows of objdump's decoded line table: a row names
// the file whose line begins at its address, and runs to the next row.
std::map<std::string, long long> CodeBySource(const std::string &linesFile, uint32_t textStart,
                                              uint32_t textEnd, long long *covered)
{
    std::ifstream in(linesFile);
    if (!in)
        Fail(linesFile + ": cannot open");
    std::map<std::string, long long> bytes;
    std::string line, path, rowPath;
    uint32_t rowAddress = 0;
    bool open = false;
    *covered = 0;
    while (std::getline(in, line)) {
        // A file's full path on a line of its own comes before its rows.
        if (!line.empty() && line[0] == '/' && line.back() == ':') {
            path = line.substr(0, line.size() - 1);
            continue;
        }
        std::istringstream row(line);
        std::string name, number, address;
        if (!(row >> name >> number >> address) || address.compare(0, 2, "0x") != 0)
            continue;
        const uint32_t at = uint32_t(std::stoul(address, nullptr, 16));
        if (open && at > rowAddress && rowAddress >= textStart && at <= textEnd) {
            bytes[rowPath] += at - rowAddress;
            *covered += at - rowAddress;
        }
        // "-" in place of a line number ends a sequence.
        open = number != "-";
        rowAddress = at;
        rowPath = path;
    }
    return bytes;
}

std::string PieceOf(const std::string &path)
{
    static const std::pair<const char *, const char *> pieces[] = {
        {"/cursors/png.", "cursors: PNG decoder"},
        {"/cursors/composite.", "cursors: pictures at the drawn size"},
        {"/cursors/picture_cache.", "cursors: display bitmaps of the cells in view"},
        {"/zlib/", "zlib inflate"},
        {"/core/", "core"},
        {"/package/", "package"},
        {"/cursors/", "cursors: decoding and display"},
        {"/install/", "install"},
        {"/pages/", "pages"},
    };
    for (const auto &piece : pieces)
        if (path.find(piece.first) != std::string::npos)
            return piece.second;
    return "other";
}

std::string Thousands(long long value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return (value < 0 ? "-" : "") + digits;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        Fail("usage: stubsize STUB.exe DECODED_LINES.txt");
    const Bytes stubBytes = ReadFile(argv[1]);
    const Program stubProgram = ReadProgram(stubBytes);
    const Section *text = FindSection(stubProgram, ".text");
    if (!text)
        Fail(std::string(argv[1]) + ": no code");
    // The twin is linked exactly as the stub, so its code lies at the same addresses.
    const uint32_t textStart = stubProgram.imageBase + text->address;
    long long covered = 0;
    std::map<std::string, long long> code;
    for (const auto &source : CodeBySource(argv[2], textStart, textStart + text->virtualSize, &covered))
        code[PieceOf(source.first)] += source.second;
    // What no line describes: the jumps through the import table that import libraries bring.
    code["library jumps"] += text->virtualSize - covered;

    const Section *rdata = FindSection(stubProgram, ".rdata");
    const Section *idata = FindSection(stubProgram, ".idata");
    const Section *rsrc = FindSection(stubProgram, ".rsrc");
    const Section *data = FindSection(stubProgram, ".data");
    const Section *reloc = FindSection(stubProgram, ".reloc");

    long long accounted = 0;
    std::ostringstream out;
    out << "stub pieces (bytes of the file):\n";
    {
        static const char *order[] = {"core", "package", "cursors: decoding and display",
                                      "cursors: PNG decoder", "cursors: pictures at the drawn size",
                                      "cursors: display bitmaps of the cells in view", "install",
                                      "pages", "zlib inflate", "library jumps", "other"};
        out << "  code " << Thousands(text->virtualSize) << ":\n   ";
        const char *separator = " ";
        for (const char *piece : order) {
            auto found = code.find(piece);
            if (found == code.end() || !found->second)
                continue;
            out << separator << piece << " " << Thousands(found->second);
            separator = "; ";
        }
        out << "\n";
        accounted += text->virtualSize;
    }
    out << "  constants " << Thousands(rdata ? rdata->virtualSize : 0);
    accounted += rdata ? rdata->virtualSize : 0;
    if (data) {
        out << ", initialised data " << Thousands(data->virtualSize);
        accounted += data->virtualSize;
    }
    out << ", import tables " << Thousands(idata ? idata->virtualSize : 0);
    accounted += idata ? idata->virtualSize : 0;
    if (reloc) {
        out << ", relocations " << Thousands(reloc->virtualSize);
        accounted += reloc->virtualSize;
    }
    out << "\n";
    if (rsrc) {
        static const std::pair<const char *, const char *> kinds[] = {
            {"10/DIALOGS", "compressed templates, strings and banner"},
            {"2", "bitmaps"}, {"3", "icon images"}, {"14", "icon group"},
            {"6", "string tables"}, {"24", "manifest"}, {"16", "version"}};
        std::map<std::string, uint32_t> sizes = ResourceSizes(stubBytes, *rsrc);
        out << "  resources " << Thousands(rsrc->virtualSize) << ":\n   ";
        const char *separator = " ";
        uint32_t listed = 0;
        for (const auto &kind : kinds) {
            auto found = sizes.find(kind.first);
            if (found == sizes.end())
                continue;
            out << separator << kind.second << " " << Thousands(found->second);
            listed += found->second;
            separator = "; ";
        }
        out << "; directory and other " << Thousands(rsrc->virtualSize - listed) << "\n";
        accounted += rsrc->virtualSize;
    }
    out << "  headers and padding to whole file blocks " << Thousands((long long)stubBytes.size() - accounted)
        << "\n";
    std::cout << out.str();
    return 0;
}
