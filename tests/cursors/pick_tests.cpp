// Which image a preview cell shows and where it goes in the cell.
#include "cursors/preview.h"

#include <doctest/doctest.h>

#include <cstddef>
#include <tuple>
#include <vector>

namespace {

using Shape = std::tuple<int, int, unsigned>;  // width, height, bit count

// Index of the image PickPreviewImage chooses for the welcome page; -1 for none.
int Picked(const std::vector<Shape> &shapes)
{
    // The images live in one vector sized up front and are linked through their next pointers into
    // it. The vector must not grow after this, or every pointer would dangle.
    std::vector<PreviewImage> images(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); i++) {
        // std::tie unpacks the (width, height, bit count) tuple into the three fields in that
        // order.
        std::tie(images[i].width, images[i].height, images[i].bitCount) = shapes[i];
        // Each image points at the one after it, and the last ends the list with nullptr.
        images[i].next = i + 1 < shapes.size() ? &images[i + 1] : nullptr;
    }
    // An empty vector is passed as an explicit nullptr, so an empty list never rests on what
    // data() returns for no elements.
    const PreviewImage *picked = PickPreviewImage(images.empty() ? nullptr : images.data(),
                                                  PREVIEW_SIZE_CLASS, PREVIEW_COLOUR_CLASS);
    // All images share one array, so the pointer difference is the index of the picked image; a
    // null result maps to -1.
    return picked ? static_cast<int>(picked - images.data()) : -1;
}

} // namespace

// The case names give the scores the picker is expected to reach for each image, and the lowest
// score wins. In the first case 48 x 48 at 32 bits scores 30, below 66 and 130, so index 2 is
// expected.
TEST_CASE("the preview shows the image nearest 48 x 48 true colour, the earliest on a tie")
{
    struct Case {
        const char *what;
        std::vector<Shape> images;
        int picked;
    } cases[] = {
        {"empty list", {}, -1},
        {"48 x 48 beats smaller sizes (scores 130, 66, 30)",
         {{16, 16, 4}, {32, 32, 8}, {48, 48, 32}}, 2},
        {"24 bits beat 32 bits, listed after", {{48, 48, 32}, {48, 48, 24}}, 1},
        {"24 bits beat 32 bits, listed before", {{48, 48, 24}, {48, 48, 32}}, 0},
        {"a tie at 34 goes to the first", {{32, 32, 24}, {48, 48, 8}}, 0},
        {"a tie at 34 goes to the first, either way", {{48, 48, 8}, {32, 32, 24}}, 0},
        {"1 bit is the farthest depth", {{48, 48, 1}, {48, 48, 4}}, 1},
        {"a larger image is as far as a smaller one", {{64, 64, 24}, {32, 32, 24}}, 0},
        {"a huge image does not wrap round to near",
         {{48, 48, 1}, {0x7FFFFFFF, 0x7FFFFFFF, 24}}, 0},
    };
    // CAPTURE attaches the case's description to any failing CHECK in this iteration.
    for (const Case &c : cases) {
        CAPTURE(c.what);
        CHECK(Picked(c.images) == c.picked);
    }
}

TEST_CASE("size and colour classes choose the target; a class outside its table picks none")
{
    // Both images are declared in one statement and start unlinked; small is linked to large
    // afterwards, once large exists.
    PreviewImage small = {16, 16, 1, nullptr, 0, false, nullptr, 0, 0},
                 large = {48, 48, 24, nullptr, 0, false, nullptr, 0, 0};
    small.next = &large;
    // Classes (0, 0) pick the small 16 x 16 1-bit image, and classes (2, 3) pick the large one.
    // Either class alone can change the target.
    CHECK(PickPreviewImage(&small, 0, 0) == &small);
    CHECK(PickPreviewImage(&small, 2, 3) == &large);
    CHECK(PickPreviewImage(&small, 0, 3) == &large);  // depth 94 against size 64 and depth 2
    CHECK(PickPreviewImage(&small, 2, 0) == &small);  // size 64 and depth 2 against depth 94
    // A size class of 3 or a colour class of 4 falls outside its table, as does a negative class.
    // The result is nullptr even though the list holds two images.
    CHECK(PickPreviewImage(&small, 3, 3) == nullptr);
    CHECK(PickPreviewImage(&small, 2, 4) == nullptr);
    CHECK(PickPreviewImage(&small, -1, 0) == nullptr);
}

TEST_CASE("a scaled display's picture box aims at the image made for it")
{
    PreviewImage small = {32, 32, 32, nullptr, 0, false, nullptr, 0, 0},
                 medium = {48, 48, 32, nullptr, 0, false, nullptr, 0, 0},
                 large = {96, 96, 32, nullptr, 0, false, nullptr, 0, 0};
    small.next = &medium;
    medium.next = &large;
    // PickPreviewImageNear takes a target size in pixels in place of a size class, and keeps the
    // colour class.
    CHECK(PickPreviewImageNear(&small, 48, 3) == &medium);
    CHECK(PickPreviewImageNear(&small, 96, 3) == &large);
    // 72 is 24 pixels from both 48 and 96, so the earlier image in the list wins.
    CHECK(PickPreviewImageNear(&small, 72, 3) == &medium);  // a tie at 48 goes to the first
    CHECK(PickPreviewImageNear(&small, 60, 3) == &medium);
    // Cutting the list after medium leaves 32 and 48, so a 96 target falls back to 48.
    medium.next = nullptr;
    CHECK(PickPreviewImageNear(&small, 96, 3) == &medium);  // the largest there is
    // An out-of-table colour class still gives nullptr when the size is given directly.
    CHECK(PickPreviewImageNear(&small, 96, 4) == nullptr);
}

// The box is 64 x 60, and offsets are half the leftover space. For example, a 32 x 32 picture at
// 96 DPI sits at (64 - 32) / 2 = 16 and (60 - 32) / 2 = 14. A 1 x 101 picture sits at 63 / 2 = 31
// and -41 / 2 = -20.
TEST_CASE("a picture is centred unscaled in its 64 x 60 box unless wider than 48")
{
    struct Case {
        int width, height, dpi;
        PicturePlacement expected;
    } cases[] = {
        {32, 32, 96, {16, 14, 32, 32, false}},
        {48, 48, 96, {8, 6, 48, 48, false}},
        {64, 64, 96, {8, 6, 48, 48, true}},
        {49, 10, 96, {8, 6, 48, 48, true}},
        {48, 64, 96, {8, -2, 48, 64, false}},   // tall: only the width decides
        {33, 33, 96, {15, 13, 33, 33, false}},
        {1, 101, 96, {31, -20, 1, 101, false}}, // negative halves truncate toward zero
        // Scaled displays: a 96-pixel image is the 48-pixel square of 200% as it is; smaller
        // ones grow with the scale, larger ones shrink into the square.
        {96, 96, 192, {16, 12, 96, 96, false}},
        {48, 48, 192, {16, 12, 96, 96, true}},
        {32, 32, 192, {32, 28, 64, 64, true}},
        {128, 128, 192, {16, 12, 96, 96, true}},
        {72, 72, 144, {12, 9, 72, 72, false}},
        {32, 32, 120, {20, 17, 40, 40, true}},
        {48, 48, 120, {10, 7, 60, 60, true}},
        {0x40000000, 4, 192, {16, 12, 96, 96, true}}, // the width times the DPI needs 64 bits
    };
    for (const Case &c : cases) {
        CAPTURE(c.width);
        CAPTURE(c.height);
        CAPTURE(c.dpi);
        // placed starts zeroed, so every field compared below is one the call wrote.
        PicturePlacement placed = {};
        // REQUIRE stops this case when placement fails, because the field checks would be
        // meaningless then.
        REQUIRE(PlacePreviewPictureAt(c.width, c.height, c.dpi, &placed));
        CHECK(placed.left == c.expected.left);
        CHECK(placed.top == c.expected.top);
        CHECK(placed.width == c.expected.width);
        CHECK(placed.height == c.expected.height);
        CHECK(placed.stretched == c.expected.stretched);
    }
    // The non-zero values show that a refused call leaves its output as it was.
    PicturePlacement untouched = {1, 2, 3, 4, true};
    // A zero width, a negative height and a zero DPI are each refused.
    CHECK_FALSE(PlacePreviewPicture(0, 10, &untouched));
    CHECK_FALSE(PlacePreviewPicture(10, -1, &untouched));
    CHECK_FALSE(PlacePreviewPictureAt(10, 10, 0, &untouched));
    CHECK(untouched.left == 1);
}
