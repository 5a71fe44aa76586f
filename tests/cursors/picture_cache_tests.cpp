// The display bitmaps the welcome page holds: a few still pictures, room for the steps of
// the animations in view, and nothing once they are no longer needed.
#include "builders.h"

#include "cursors/display_native.h"

#include <doctest/doctest.h>

namespace {

// count images of distinct blocks (2 x 2, 32 bits), steps of an animation when stepTime > 0.
struct Images {
    std::vector<Bytes> blocks;
    std::vector<PreviewImage> images;
    Images(int count, unsigned stepTime) : blocks(count, Image(2, 2, 32).Block()), images(count) {
        for (int n = 0; n < count; n++)
            images[n] = {2, 2, 32, blocks[n].data(), static_cast<unsigned>(blocks[n].size()),
                         false, nullptr, stepTime, 0};
    }
    void Draw() const {
        for (const PreviewImage &image : images)
            REQUIRE(CachedDisplayBitmap(&image, 2, 2));
    }
};

} // namespace

TEST_CASE("the picture cache keeps few still pictures and every step in view, up to its room")
{
    ReleasePictureCache();
    REQUIRE(LiveDisplayBitmaps() == 0);

    Images still(40, 0);
    still.Draw();
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL);
    // The latest made are the ones kept: drawing them again makes nothing.
    const DisplayBitmap last = CachedDisplayBitmap(&still.images.back(), 2, 2);
    CHECK(CachedDisplayBitmap(&still.images.back(), 2, 2) == last);
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL);
    // At another size it is another picture.
    CHECK(CachedDisplayBitmap(&still.images.back(), 1, 1) != last);
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL);

    Images steps(100, 100);
    steps.Draw();
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL + 100);
    steps.Draw();  // the second loop makes nothing
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL + 100);
    still.Draw();  // still pictures only take the places of still ones
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL + 100);

    // Two steps that show one frame share its bytes, and so its bitmap.
    PreviewImage again = steps.images[5];
    again.next = nullptr;
    CHECK(CachedDisplayBitmap(&again, 2, 2) == CachedDisplayBitmap(&steps.images[5], 2, 2));
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL + 100);

    // With no animation in view the steps go; the still pictures stay for the cells in view.
    ReleasePictureCache(true);
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_STILL);

    // More steps than the room: never more bitmaps than places.
    Images many(PICTURE_CACHE_SIZE + 50, 17);
    many.Draw();
    CHECK(LiveDisplayBitmaps() == PICTURE_CACHE_SIZE);
    ReleasePictureCache();
    CHECK(LiveDisplayBitmaps() == 0);
}
