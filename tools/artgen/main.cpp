// artgen: draws the installer's icon and banner picture and writes the sample cursor library.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "art.h"

namespace {

bool WriteFile(const std::filesystem::path &path, const art::Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// A 32 x 32, 24-bit cursor whose every pixel tells where it is: red 200, green 4y + 2 and
// blue 4x + 1, counted from the top left. The Wine tests find it on screen by these values.
art::Bytes ProbeCursor()
{
    art::DibImage image;
    image.width = image.height = 32;
    image.bits = 24;
    for (std::uint32_t y = 0; y < 32; y++)
        for (std::uint32_t x = 0; x < 32; x++)
            image.xor_.push_back(0xFF000000u | 200u << 16 | (4 * y + 2) << 8 | (4 * x + 1));
    image.and_.assign(32 * 32, 0);
    return art::IconFile(art::IconKind::Cursor, {{image}});
}

int Usage()
{
    std::fputs("usage: artgen icon OUT.ico\n"
               "       artgen banner OUT.bmp\n"
               "       artgen sample OUTDIR\n"
               "       artgen probe OUT.cur\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Usage();
    const std::string command = argv[1];
    const std::filesystem::path target = argv[2];
    if (command == "icon")
        return WriteFile(target, art::ProgramIcon()) ? 0 : 1;
    if (command == "probe")
        return WriteFile(target, ProbeCursor()) ? 0 : 1;
    if (command == "banner")
        return WriteFile(target, art::BannerBitmap()) ? 0 : 1;
    if (command == "sample") {
        std::error_code error;
        std::filesystem::create_directories(target, error);
        if (error) {
            std::fprintf(stderr, "artgen: cannot create %s: %s\n", target.string().c_str(),
                         error.message().c_str());
            return 1;
        }
        for (const art::NamedFile &file : art::SampleCursors())
            if (!WriteFile(target / file.name, file.bytes))
                return 1;
        return 0;
    }
    return Usage();
}
