// Animated cursors: which frame each step shows, and what the walk makes of chunks that are
// odd, unknown, misplaced or larger than their file or list. Frame n of a fixture holds one
// image n + 1 pixels wide, so the widths of the images name the frames the steps showed.
#include "builders.h"

#include <doctest/doctest.h>

using namespace riff;

namespace {

Bytes Info(std::initializer_list<Bytes> chunks, int64_t declared = -1)
{
    return List("INFO", chunks, declared);
}

Bytes Text(size_t length)
{
    return Bytes(length, 'x');
}

} // namespace

TEST_CASE("steps and frames")
{
    const Bytes frames3 = Frames({1, 2, 3}), frames4 = Frames({1, 2, 3, 4});
    Bytes twoImages = Chunk("icon", CurFile({Image(32, 32, 32).Block(), Image(16, 16, 32).Block()}));
    Bytes odd = Chunk("icon", Cat({MarkedFrame(2), Bytes{0xEE}}));  // 1 byte more: padded

    struct Case {
        const char *name;
        Bytes file;
        std::vector<int> widths;
    } cases[] = {
        {"no seq: step n shows frame n", File({Anih(4, 4), frames4}), {1, 2, 3, 4}},
        {"seq before the frames", File({Anih(3, 6), Seq({0, 1, 2, 2, 1, 0}), frames3}),
         {1, 2, 3, 3, 2, 1}},
        {"seq after the frames: steps keep their own frames, the rest have none",
         File({Anih(3, 6), frames3, Seq({0, 1, 2, 2, 1, 0})}), {1, 2, 3}},
        {"a short seq overwrites the first steps only", File({Anih(4, 4), Seq({3, 2}), frames4}),
         {4, 3, 3, 4}},
        {"flags bit 0 clear", File({Anih(4, 4, 2), frames4}), {}},
        {"frame count 0", File({Anih(0, 4), frames4}), {}},
        {"step count 0", File({Anih(4, 0), frames4}), {}},
        {"no anih", File({frames4}), {}},
        {"a frame of 32 x 32 then 16 x 16 shows the first only",
         File({Anih(1, 1), List("fram", {twoImages})}), {32}},
        {"odd-sized INAM and icon chunks are followed by their pad bytes",
         File({Anih(3, 3), Info({Chunk("INAM", Text(5)), Chunk("IART", Text(3))}),
               List("fram", {Chunk("icon", MarkedFrame(1)), odd, Chunk("icon", MarkedFrame(3))})}),
         {1, 2, 3}},
        {"IART larger than what is left of its list",
         File({Anih(1, 1), Info({Chunk("IART", Text(20), 200)}), Frames({1})}), {}},
        {"unknown chunks and list types are skipped with their pad bytes",
         File({Chunk("abcd", Text(3)), Anih(2, 2), Chunk("rate", Text(8)),
               List("xyzw", {Chunk("icon", MarkedFrame(9))}), Chunk("LIST", Text(3)),
               List("fram", {Chunk("zzzz", Text(1)), Chunk("icon", MarkedFrame(1))}),
               Frames({2})}),
         {1, 2}},
        {"chunks past the end the RIFF header declares are still walked",
         [&] {
             Bytes file = File({Anih(2, 2), Frames({1}), Frames({2})});
             file[4] = 4, file[5] = file[6] = file[7] = 0;
             return file;
         }(),
         {1, 2}},
        {"a RIFF file of another form", File({Anih(1, 1), Frames({1})}, "WAVE"), {}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        Decoded decoded = Decode(c.file);
        CHECK(decoded.widths() == c.widths);
        for (const Decoded::Seen &image : decoded.images)
            CHECK(image.hasBitmap);
    }
}

// What the walk does where the file's counts and sizes do not agree with each other.
TEST_CASE("counts and sizes that do not fit")
{
    const Bytes frames3 = Frames({1, 2, 3});
    // The last frame's chunk claims more than the file holds, and its image is cut short.
    Bytes truncated = File({Anih(3, 3), frames3});
    truncated.resize(truncated.size() - 3);
    // An icon chunk claiming more than its list: the frame is what the list holds.
    Bytes iconData = MarkedFrame(2);
    Bytes overlong = File({Anih(2, 2),
                           List("fram", {Chunk("icon", MarkedFrame(1)), Chunk("icon", iconData, 5000)}),
                           Frames({7})});
    // A frame whose directory points past its own data, though the file goes on.
    Bytes farFrame = MarkedFrame(1);
    farFrame[18] = 200;

    struct Case {
        const char *name;
        Bytes file;
        std::vector<int> widths;
    } cases[] = {
        {"seq longer than the steps: extra values ignored",
         File({Anih(3, 2), Seq({2, 1, 0, 0}), frames3}), {3, 2}},
        {"more icon chunks than the frame count: extra frames ignored",
         File({Anih(2, 3), Seq({0, 1, 2}), frames3}), {1, 2}},
        {"seq before the anih is ignored", File({Seq({2, 1, 0}), Anih(3, 3), frames3}),
         {1, 2, 3}},
        {"frames before the anih are ignored and not counted",
         File({Frames({9, 9}), Anih(2, 2), Frames({1, 2})}), {1, 2}},
        {"a second anih is ignored", File({Anih(3, 3), Anih(1, 1, 0), frames3}), {1, 2, 3}},
        {"steps naming frames the file lacks are passed over",
         File({Anih(3, 4), Seq({7, 1, 0xFFFFFFFF, 0}), frames3}), {2, 1}},
        {"fewer frames than steps", File({Anih(5, 5), frames3}), {1, 2, 3}},
        {"counts far beyond the file", File({Anih(0xFFFFFFFF, 0xFFFFFFFF), frames3}),
         {1, 2, 3}},
        {"a chunk cut off by the end of the file loses only its own frame", truncated, {1, 2}},
        {"an icon chunk larger than its list ends the list",
         overlong, {1, 2}},
        {"an image offset past the end of its frame", File({Anih(2, 2), List("fram",
             {Chunk("icon", farFrame), Chunk("icon", MarkedFrame(2))})}), {2}},
        {"a frame too short to hold a directory",
         File({Anih(2, 2), List("fram", {Chunk("icon", Text(10)), Chunk("icon", MarkedFrame(2))})}),
         {2}},
        {"a LIST smaller than its list type is skipped as a chunk",
         File({Anih(1, 1), Chunk("LIST", Text(2)), Frames({1})}), {1}},
        {"an anih shorter than 36 bytes has zero flags",
         File({Chunk("anih", Text(12)), Frames({1})}), {}},
        {"a file ending inside the RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C'},
         {}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        CHECK(Decode(c.file).widths() == c.widths);
    }
}
