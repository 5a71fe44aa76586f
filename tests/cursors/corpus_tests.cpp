// Real cursor files: what the decoders read must agree with what independent decoders read
// (FILE.peer.json beside each file), except where the preview's rules differ. Those
// differences are listed below, each with its reason.
#include "builders.h"

#include <doctest/doctest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace {

using Json = nlohmann::json;

std::vector<std::string> Files(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *item = readdir(dir)) {
            std::string name = item->d_name;
            if (name[0] != '.' && name.size() > 10 && name.rfind(".peer.json") != name.size() - 10)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Describe(const Json &image)
{
    std::ostringstream out;
    out << image.at("w").get<int>() << "x" << image.at("h").get<int>() << "x"
        << image.at("bpp").get<int>();
    return out.str();
}

std::string Describe(const Decoded::Seen &image)
{
    std::ostringstream out;
    out << image.width << "x" << image.height << "x" << image.bitCount;
    return out.str();
}

std::string Joined(const std::vector<std::string> &images)
{
    std::string out;
    for (const std::string &image : images)
        out += (out.empty() ? "" : " ") + image;
    return out;
}

// The peers' images that the preview can show: bitmaps and PNG streams alike. A PNG image
// counts as 32 bits deep for the preview, whatever the peers read from its own header. For an animated cursor, one per
// step: the first image of the frame the step shows, through seq when there is one.
std::vector<std::string> Expected(const Json &summary, bool animated)
{
    std::vector<const Json *> images;
    if (!animated) {
        for (const Json &image : summary.at("images"))
            images.push_back(&image);
    } else {
        const Json &seq = summary.at("seq"), &frames = summary.at("frames");
        for (size_t step = 0; step < summary.at("step_count").get<size_t>(); step++) {
            size_t frame = seq.is_array() ? seq.at(step).get<size_t>() : step;
            if (frame < frames.size() && !frames[frame].empty())
                images.push_back(&frames[frame][0]);
        }
    }
    std::vector<std::string> shown;
    for (const Json *image : images)
        shown.push_back(image->value("format", "") == "png"
                            ? std::to_string(image->at("w").get<int>()) + "x" +
                                  std::to_string(image->at("h").get<int>()) + "x32"
                            : Describe(*image));
    return shown;
}

// Files where the preview's reading differs from the peers', with what it reads instead.
struct Exception {
    const char *file;
    const char *reason;
    std::string images;
};

std::string Times(int count, const std::string &image)
{
    return Joined(std::vector<std::string>(static_cast<size_t>(count), image));
}

const Exception kExceptions[] = {
    {"pillow-mask_L.cur",
     "the peers trust the directory's byte count (8), which is too small; the preview reads the "
     "image by its own header, and all of its 1096 bytes lie in the file",
     "1x4x8"},
    {"winforms-Label.ico",
     "the 32-bit image lacks the AND bitmap every image carries (1064 of its 1128 bytes are in "
     "the file); an image that does not lie wholly inside the file is left out",
     ""},
    {"capitaine-working-in-background.ani",
     "its seq chunk follows the frames, so each step keeps the frame of its own index, and "
     "step 22 (of 22 frames) shows none",
     Times(22, "32x32x32")},
    {"winamp-piano.ani",
     "its seq chunk follows the frames, so steps 0 to 4 show frames 0 to 4 and steps 5 to 7, "
     "past the five frames, show none",
     Times(5, "32x32x4")},
};

} // namespace

TEST_CASE("the corpus decodes as the peers read it, but for the listed exceptions" *
          doctest::test_suite("corpus"))
{
    const std::string root = CorpusRoot();
    int checked = 0;
    for (const char *kind : {"cur", "ani"}) {
        for (const std::string &name : Files(root + "/" + kind)) {
            std::string path = root + "/" + kind + "/" + name;
            CAPTURE(path);
            Bytes file = ReadAll(path);
            std::ifstream in(path + ".peer.json");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Json peer = Json::parse(text);

            Decoded decoded = Decode(file);
            std::vector<std::string> got;
            for (const Decoded::Seen &image : decoded.images) {
                got.push_back(Describe(image));
                CHECK(image.hasBitmap);
            }
            const Exception *exception = nullptr;
            for (const Exception &e : kExceptions)
                if (name == e.file)
                    exception = &e;
            if (exception) {
                CAPTURE(exception->reason);
                CHECK(Joined(got) == exception->images);
            } else {
                CHECK(Joined(got) == Joined(Expected(peer.at("summary"), std::string(kind) == "ani")));
            }
            checked++;
        }
    }
    CHECK(checked > 0);  // the corpus is there
}
