// What a loaded entry keeps of its file: the installer reads its package without holding it,
// so the images the welcome page draws must carry their own bytes.
#include "builders.h"
#include "cursors/display_native.h"
#include "package/package.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Decodes a file, makes the entry keep what it shows, then overwrites the file's bytes, so every
// later check sees only what the entry keeps.
struct Kept {
    CursorEntry entry{};
    Bytes file;

    explicit Kept(Bytes bytes) : file(std::move(bytes))
    {
        entry.fileBytes = file.data();
        entry.fileSize = static_cast<unsigned>(file.size());
        // Chooses the decoder by the first four bytes, the way Decode does.
        entry.animated = std::memcmp(file.data(), "RIFF", 4) == 0;
        if (entry.animated)
            DecodeAnimatedCursor(&entry);
        else
            DecodeStaticCursor(&entry);
        // Everything after this line checks the kept copies; if keeping fails, the test case stops
        // here.
        REQUIRE(KeepShownImages(&entry));
        // The file is gone once the entry is loaded: nothing may point into it any more.
        std::memset(file.data(), 0xEE, file.size());
    }
    ~Kept()
    {
        ReleasePreviewImages(entry.images);
        // The kept bytes are released with free once the image list is gone.
        std::free(entry.keptBytes);
    }
    // The destructor frees what the entry holds, so a copy would free it a second time.
    Kept(const Kept &) = delete;

    std::vector<const PreviewImage *> images() const
    {
        std::vector<const PreviewImage *> list;
        for (const PreviewImage *image = entry.images; image; image = image->next)
            list.push_back(image);
        return list;
    }
};

Bytes Marked(int width, int height)
{
    Image image(width, height, 32);
    // Filling the XOR bytes with the width makes blocks of different sizes differ in content as
    // well as size.
    image.Fill(static_cast<unsigned char>(width), 0);
    return image.Block();
}

}  // namespace

TEST_CASE("a still cursor keeps the image its cell shows, with its own bytes")
{
    const Bytes small = Marked(16, 16), large = Marked(48, 48), middle = Marked(32, 32);
    for (int target : {48, 96, 32}) {
        CAPTURE(target);
        // The target size is set only while the entry is built and is reset at once, so the next
        // case starts from 0.
        PreviewTargetSize = target;
        Kept kept(CurFile({small, large, middle}));
        PreviewTargetSize = 0;
        const auto images = kept.images();
        REQUIRE(images.size() == 1);
        // The expected choices: a target of 32 takes the 32-pixel image, while 48 and 96 both take
        // the 48-pixel one.
        const Bytes &expected = target == 32 ? middle : large;
        CHECK(images[0]->width == (target == 32 ? 32 : 48));
        CHECK(kept.entry.lastImage == images[0]);
        CHECK(Bytes(images[0]->block, images[0]->block + images[0]->blockLength) == expected);
        // The one kept image's block is the start of keptBytes.
        CHECK(images[0]->block == kept.entry.keptBytes);
    }
}

TEST_CASE("an animation keeps one copy of each frame it shows, shared by its steps")
{
    using namespace riff;
    // Frames 1 and 3 are shown again and again, frame 2 never.
    Kept kept(File({Anih(3, 5), Seq({0, 2, 0, 2, 0}), Frames({5, 6, 7})}));
    const auto steps = kept.images();
    REQUIRE(steps.size() == 5);
    CHECK(steps[0]->block == steps[2]->block);
    CHECK(steps[0]->block == steps[4]->block);
    CHECK(steps[1]->block == steps[3]->block);
    CHECK(steps[0]->block != steps[1]->block);
    CHECK(steps[0]->width == 5);
    CHECK(steps[1]->width == 7);
    // The two copies lie side by side: the never-shown frame costs nothing.
    const unsigned char *copies = kept.entry.keptBytes;
    // The copies are laid out in the order the frames are first shown: frame 0 first, then frame 2
    // right after it.
    CHECK(steps[0]->block == copies);
    CHECK(steps[1]->block == copies + steps[0]->blockLength);
    // Drawing each kept block must give the same pixels as decoding its frame on its own; the
    // frames are one row high, so one row is 4 * width bytes.
    for (const PreviewImage *step : steps) {
        Decoded alone = Decode(MarkedFrame(step->width));
        const CompositedSurface *surface = static_cast<const CompositedSurface *>(
            MakeDisplayBitmap(step->block, step->blockLength, step->width, step->height));
        REQUIRE(surface);
        CHECK(Bytes(surface->pixels, surface->pixels + 4 * step->width) == alone.pixels[0]);
        ReleaseDisplayBitmap(const_cast<CompositedSurface *>(surface));
    }
}

TEST_CASE("70,000 steps of one frame keep one copy of it")
{
    using namespace riff;
    // More steps than 16 bits can count, all pointing through seq at frame 0.
    const uint32_t steps = 70000;
    Bytes anih = Anih(1, steps);
    Bytes file = File({anih, Chunk("seq ", Bytes(4 * steps, 0)), Frames({9})});
    Kept kept(file);
    const auto images = kept.images();
    REQUIRE(images.size() == steps);
    for (const PreviewImage *image : images)
        REQUIRE(image->block == kept.entry.keptBytes);
}
