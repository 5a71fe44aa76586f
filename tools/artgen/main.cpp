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

int Usage()
{
    std::fputs("usage: artgen icon OUT.ico\n"
               "       artgen banner OUT.bmp\n"
               "       artgen sample OUTDIR\n",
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
