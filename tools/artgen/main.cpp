// artgen: draws the installer's icon and banner picture and writes the sample cursor library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// A 24-bit cursor whose every pixel tells where it is and which image it comes from: red
// 200 + the image's place in the file, green step * y + 2 and blue step * x + 1, counted from
// the top left, with step 128 / size (at least 1). By default one 32 x 32 image; else one
// image for each size asked for. The Wine tests find it on screen by these values.
art::Bytes ProbeCursor(const std::vector<int> &sizes)
{
    std::vector<art::IconImage> images;
    for (std::size_t index = 0; index < sizes.size(); index++) {
        const std::uint32_t size = static_cast<std::uint32_t>(sizes[index]);
        const std::uint32_t step = size >= 128 ? 1 : 128 / size, red = 200 + static_cast<std::uint32_t>(index);
        art::DibImage image;
        image.width = image.height = static_cast<int>(size);
        image.bits = 24;
        for (std::uint32_t y = 0; y < size; y++)
            for (std::uint32_t x = 0; x < size; x++)
                image.xor_.push_back(0xFF000000u | red << 16 | (step * y + 2) << 8 | (step * x + 1));
        image.and_.assign(size * size, 0);
        images.push_back({image});
    }
    return art::IconFile(art::IconKind::Cursor, images);
}

// The colours of `artgen steps`, in step order; the Wine tests know them.
const std::uint32_t StepColours[] = {0xDC2828, 0x28B43C, 0x2850DC, 0xE6C81E,
                                     0xC832C8, 0x28C8C8, 0xF08214, 0x3C3C3C};

// An animated cursor of `count` steps, each a 24-bit square of one colour (the colours in
// turn), 32 x 32 pixels at even steps and 20 x 20 at odd ones. The first step shows for half
// a second by its own rate; the others have a rate of 0 and so show for the header's 1/10 s.
// The Wine tests watch it play.
art::Bytes StepsCursor(int count)
{
    art::Animation animation;
    animation.title = "Steps";
    animation.rate = 6;
    for (int step = 0; step < count; step++) {
        const int size = step % 2 ? 20 : 32;
        art::DibImage image;
        image.width = image.height = size;
        image.bits = 24;
        image.xor_.assign(size * size, 0xFF000000u | StepColours[step % 8]);
        image.and_.assign(size * size, 0);
        animation.frames.push_back(
            art::IconFile(art::IconKind::Cursor, {{image, size / 2, size / 2}}));
        animation.rates.push_back(step == 0 ? 30 : 0);
    }
    return art::AniFile(animation);
}

// A 256 x 256 PNG cursor of noise, the same every time: deflate cannot shrink its image
// data, so pointwright stores it whatever else the library holds.
art::Bytes NoiseCursor()
{
    art::DibImage image;
    image.width = image.height = 256;
    image.bits = 32;
    std::uint32_t state = 2463534242u;  // xorshift32
    for (int pixel = 0; pixel < 256 * 256; pixel++) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image.xor_.push_back(state);
    }
    image.and_.assign(256 * 256, 0);
    art::IconImage picture{image};
    picture.png = true;
    return art::IconFile(art::IconKind::Cursor, {picture});
}

int Usage()
{
    std::fputs("usage: artgen icon OUT.ico\n"
               "       artgen banner OUT.bmp\n"
               "       artgen sample OUTDIR\n"
               "       artgen probe OUT.cur [SIZE...]\n"
               "       artgen steps OUT.ani [COUNT]\n"
               "       artgen noise OUT.cur\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "probe") {
        std::vector<int> sizes;
        for (int i = 3; i < argc; i++) {
            const int size = std::atoi(argv[i]);
            if (size < 1 || size > 256)
                return Usage();
            sizes.push_back(size);
        }
        if (sizes.empty())
            sizes.push_back(32);
        return WriteFile(argv[2], ProbeCursor(sizes)) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "steps") == 0) {
        const int count = std::atoi(argv[3]);
        if (count < 1 || count > 10000)
            return Usage();
        return WriteFile(argv[2], StepsCursor(count)) ? 0 : 1;
    }
    if (argc != 3)
        return Usage();
    const std::string command = argv[1];
    const std::filesystem::path target = argv[2];
    if (command == "icon")
        return WriteFile(target, art::ProgramIcon()) ? 0 : 1;
    if (command == "steps")
        return WriteFile(target, StepsCursor(8)) ? 0 : 1;
    if (command == "noise")
        return WriteFile(target, NoiseCursor()) ? 0 : 1;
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
