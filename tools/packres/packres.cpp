// Moves the dialog templates, the string tables and the bitmaps of a compiled resource file
// (.res) into one zlib-compressed RCDATA resource, "DIALOGS", and writes the remaining
// resources with it to a new .res. The installer inflates that resource at start, opens its
// pages from memory and reads its strings and its banner picture there: stored plainly, the
// templates of every page in seven languages, their strings and the picture would fill half
// the room the installer has before its package.
//
// Inflated layout: uint32 count, then per entry: the name in ASCII with its NUL, zero padding
// to a multiple of 4, uint32 language id, uint32 size, the resource's bytes, zero padding to
// 4. A template keeps its name; a string table block is "STR:" and its block number (ids
// 16 n - 16 to 16 n - 1), a bitmap "BMP:" and its number.
//
// usage: packres IN.res OUT.res
#include <zopfli/zopfli.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Resource {
    Bytes header;  // the whole header as stored, from DataSize to Characteristics
    Bytes data;
    bool isPacked = false;
    std::string name;  // the ASCII name it has in the packed resource
    uint16_t language = 0;
};

uint32_t Get32(const Bytes &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t Get16(const Bytes &b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

void Put32(Bytes &b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((unsigned char)(v >> (8 * i)));
}

void Put16(Bytes &b, uint16_t v)
{
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}

void PadTo4(Bytes &b)
{
    while (b.size() % 4)
        b.push_back(0);
}

[[noreturn]] void Fail(const std::string &why)
{
    std::cerr << "packres: " << why << "\n";
    std::exit(1);
}

// Reads a type or name field at `at`: either 0xFFFF and an ordinal, or a UTF-16 string.
size_t ReadNameField(const Bytes &b, size_t at, size_t end, int *ordinal, std::string *text)
{
    if (at + 4 > end)
        Fail("truncated resource header");
    if (Get16(b, at) == 0xFFFF) {
        *ordinal = Get16(b, at + 2);
        return at + 4;
    }
    *ordinal = -1;
    for (;;) {
        if (at + 2 > end)
            Fail("unterminated resource name");
        uint16_t c = Get16(b, at);
        at += 2;
        if (!c)
            return at;
        if (c > 0x7f)
            Fail("dialog names must be ASCII");
        text->push_back(char(c));
    }
}

std::vector<Resource> ReadResources(const Bytes &file)
{
    std::vector<Resource> resources;
    size_t at = 0;
    while (at + 8 <= file.size()) {
        uint32_t dataSize = Get32(file, at), headerSize = Get32(file, at + 4);
        size_t dataAt = at + headerSize;
        if (headerSize < 8 || dataAt > file.size() || dataSize > file.size() - dataAt)
            Fail("malformed .res file");
        Resource r;
        r.header.assign(file.begin() + at, file.begin() + dataAt);
        r.data.assign(file.begin() + dataAt, file.begin() + dataAt + dataSize);
        int type;
        std::string typeName;
        size_t next = ReadNameField(file, at + 8, dataAt, &type, &typeName);
        int nameOrdinal;
        ReadNameField(file, next, dataAt, &nameOrdinal, &r.name);
        r.language = Get16(file, dataAt - 10);  // LanguageId, before Version and Characteristics
        if (type == 5) {
            r.isPacked = true;
            if (nameOrdinal >= 0)
                Fail("dialog templates must have names");
        } else if (type == 6 || type == 2) {
            r.isPacked = true;
            if (nameOrdinal < 0)
                Fail("string tables and bitmaps must have numbers");
            r.name = (type == 6 ? "STR:" : "BMP:") + std::to_string(nameOrdinal);
        }
        resources.push_back(std::move(r));
        at = (dataAt + dataSize + 3) & ~size_t(3);
    }
    return resources;
}

Bytes HeaderFor(const char *name, uint16_t type, uint16_t language, uint32_t dataSize)
{
    Bytes h;
    Put32(h, dataSize);
    Put32(h, 0);  // header size, set below
    Put16(h, 0xFFFF);
    Put16(h, type);
    for (const char *p = name; *p; p++)
        Put16(h, (unsigned char)*p);
    Put16(h, 0);
    PadTo4(h);
    Put32(h, 0);       // data version
    Put16(h, 0x0030);  // pure, moveable
    Put16(h, language);
    Put32(h, 0);
    Put32(h, 0);
    uint32_t size = uint32_t(h.size());
    for (int i = 0; i < 4; i++)
        h[4 + i] = (unsigned char)(size >> (8 * i));
    return h;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        Fail("usage: packres IN.res OUT.res");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        Fail(std::string(argv[1]) + ": cannot open");
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Resource> resources = ReadResources(file);

    Bytes plain;
    uint32_t count = 0;
    Put32(plain, 0);
    for (const Resource &r : resources) {
        if (!r.isPacked)
            continue;
        count++;
        plain.insert(plain.end(), r.name.begin(), r.name.end());
        plain.push_back(0);
        PadTo4(plain);
        Put32(plain, r.language);
        Put32(plain, uint32_t(r.data.size()));
        plain.insert(plain.end(), r.data.begin(), r.data.end());
        PadTo4(plain);
    }
    for (int i = 0; i < 4; i++)
        plain[i] = (unsigned char)(count >> (8 * i));

    // Zopfli spends seconds where zlib spends milliseconds to write some 5% fewer bytes, which
    // the installer's room is worth; its stream is ordinary zlib data.
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = 100;
    unsigned char *zopfli = nullptr;
    size_t zopfliSize = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, plain.data(), plain.size(), &zopfli, &zopfliSize);
    if (!zopfli || !zopfliSize)
        Fail("compression failed");
    Bytes packed(zopfli, zopfli + zopfliSize);
    free(zopfli);
    Bytes blob;
    Put32(blob, uint32_t(plain.size()));
    blob.insert(blob.end(), packed.begin(), packed.end());

    Bytes out;
    for (const Resource &r : resources) {
        if (r.isPacked)
            continue;
        out.insert(out.end(), r.header.begin(), r.header.end());
        out.insert(out.end(), r.data.begin(), r.data.end());
        PadTo4(out);
    }
    Bytes header = HeaderFor("DIALOGS", 10, 0x0409, uint32_t(blob.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), blob.begin(), blob.end());
    PadTo4(out);

    std::ofstream o(argv[2], std::ios::binary);
    o.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    if (!o)
        Fail(std::string(argv[2]) + ": cannot write");
    std::printf("packres: %u templates, string tables and bitmaps, %zu bytes, stored in %zu\n", count, plain.size(),
                blob.size());
    return 0;
}
