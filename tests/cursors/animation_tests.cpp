// The pace of animated cursors: how long each step shows (the header's display rate and the
// "rate" chunk, held to 1/60 s .. 2 s) and which step the clock shows at a given moment.
#include "builders.h"

#include "cursors/animation.h"

#include <doctest/doctest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace riff;

// The expected values treat a rate as sixtieths of a second rounded to the nearest millisecond: 10
// gives 166.7, so 167; 5 gives 83.3, so 83; 1 gives 16.7, so 17.
TEST_CASE("a step's time from its rate and the display rate")
{
    struct Case {
        unsigned stepRate, displayRate, milliseconds;
    } cases[] = {
        {0, 10, 167},           // no step rate: the display rate
        {5, 10, 83},            // the step's own rate wins
        {2, 0, 33},
        {0, 0, 17},             // nothing usable: the shortest step, never a busy loop
        {1, 1, 17},
        {60, 1, 1000},
        {120, 1, 2000},
        {121, 1, 2000},         // held at two seconds
        {0xFFFFFFFFu, 1, 2000},
        {0, 0xFFFFFFFFu, 2000},
        {0, 0x80000000u, 2000}, // no wrap-around in the conversion
    };
    // CAPTURE makes a failing check report both rates of its case.
    for (const Case &c : cases) {
        CAPTURE(c.stepRate);
        CAPTURE(c.displayRate);
        CHECK(StepTimeFromRates(c.stepRate, c.displayRate) == c.milliseconds);
    }
}

// Anih(3, 3, 1, 6) gives a display rate of 6, which is 100 ms, so any step left at the display
// rate shows 100 and a rate of 3 shows 50.
TEST_CASE("rates read from the file")
{
    const Bytes frames3 = Frames({1, 2, 3});
    struct Case {
        const char *name;
        Bytes file;
        std::vector<unsigned> times;
    } cases[] = {
        {"no rate chunk: every step at the display rate", File({Anih(3, 3, 1, 6), frames3}),
         {100, 100, 100}},
        {"one rate per step", File({Anih(3, 3, 1, 6), Rate({1, 60, 120}), frames3}),
         {17, 1000, 2000}},
        {"a rate of 0 takes the display rate", File({Anih(3, 3, 1, 6), Rate({0, 3, 0}), frames3}),
         {100, 50, 100}},
        {"display rate 0 and no rate: the shortest step", File({Anih(3, 3, 1, 0), frames3}),
         {17, 17, 17}},
        {"hostile rates are held to two seconds",
         File({Anih(3, 3, 1, 0xFFFFFFFFu), Rate({0xFFFFFFFFu, 0x80000000u, 0}), frames3}),
         {2000, 2000, 2000}},
        {"a short rate chunk leaves the later steps at the display rate",
         File({Anih(3, 3, 1, 6), Rate({3}), frames3}), {50, 100, 100}},
        {"a rate chunk with a partial value reads the whole values only",
         File({Anih(3, 3, 1, 6), Chunk("rate", Bytes{3, 0, 0, 0, 9, 9}), frames3}),
         {50, 100, 100}},
        {"values past the steps are ignored", File({Anih(2, 2, 1, 6), Rate({3, 3, 3, 3}),
                                                    Frames({1, 2})}),
         {50, 50}},
        {"rates belong to steps, not frames",
         File({Anih(3, 4, 1, 6), Seq({2, 2, 0, 1}), Rate({1, 2, 3, 60}), frames3}),
         {17, 33, 50, 1000}},
        {"a rate after the frames still counts", File({Anih(3, 3, 1, 6), frames3, Rate({3, 3, 3})}),
         {50, 50, 50}},
        {"a rate before the anih is ignored", File({Rate({3, 3, 3}), Anih(3, 3, 1, 6), frames3}),
         {100, 100, 100}},
        {"a later rate chunk overwrites an earlier one",
         File({Anih(3, 3, 1, 6), Rate({3, 3, 3}), Rate({1}), frames3}), {17, 50, 50}},
        {"a step without a frame is passed over with its time",
         File({Anih(3, 3, 1, 6), Seq({0, 7, 2}), Rate({1, 2, 3}), frames3}), {17, 50}},
        {"a rate chunk claiming more than the file reads what is there",
         [] {
             // Rate({3, 60}) is the file's last chunk: a four-byte tag, a four-byte size and eight
             // bytes of values, so its size field starts twelve bytes from the end.
             Bytes file = File({Anih(3, 3, 1, 6), Frames({1, 2, 3}), Rate({3, 60})});
             // Setting the low byte turns the declared size from 8 into 255, far past the file's
             // end; the two whole values still read as 50 and 1000, and step 2 keeps the display
             // rate.
             file[file.size() - 12] = 0xFF;  // the chunk's size field
             return file;
         }(),
         {50, 1000, 100}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        Decoded decoded = Decode(c.file);
        // One image per step: in the seq case four steps over three frames give four images, and a
        // step naming a missing frame gives none.
        CHECK(decoded.widths().size() == c.times.size());
        CHECK(decoded.stepTimes() == c.times);
    }
    // A still cursor's images have no step time.
    CHECK(Decode(CurFile({Image(32, 32, 32).Block(), Image(16, 16, 8).Block()})).stepTimes() ==
          std::vector<unsigned>{0, 0});
}

namespace {

// A list of images with the given step times, as the decoder links them.
struct Steps {
    std::vector<PreviewImage> images;
    // Links each image to the next in vector order; the vector is never resized afterwards, so the
    // pointers stay valid for the life of this Steps.
    explicit Steps(std::vector<unsigned> times) : images(times.size()) {
        for (size_t n = 0; n < times.size(); n++) {
            images[n].stepTime = times[n];
            images[n].next = n + 1 < times.size() ? &images[n + 1] : nullptr;
        }
    }
    // An empty list gives a null head, which index turns into -1.
    const PreviewImage *head() const { return images.empty() ? nullptr : &images[0]; }
    int index(const PreviewImage *image) const {
        // The position comes from pointer subtraction, so it is only meaningful for pointers into
        // this object's own vector.
        return image ? static_cast<int>(image - images.data()) : -1;
    }
};

} // namespace

// The three steps make a 350 ms loop; for 350 * 1000 + 120 the loop is 120 ms in, 20 ms into step
// 1 of 50, so 30 remain.
TEST_CASE("which step shows when")
{
    struct Case {
        const char *name;
        std::vector<unsigned> times;
        unsigned elapsed;
        int step;
        unsigned untilNext;
    } cases[] = {
        {"start", {100, 50, 200}, 0, 0, 100},
        {"end of the first step", {100, 50, 200}, 99, 0, 1},
        {"second step", {100, 50, 200}, 100, 1, 50},
        {"last step", {100, 50, 200}, 349, 2, 1},
        {"the loop starts again", {100, 50, 200}, 350, 0, 100},
        {"many loops on", {100, 50, 200}, 350 * 1000 + 120, 1, 30},
        {"the clock's last millisecond", {100, 50, 200}, 0xFFFFFFFFu, 0, 55},  // 2^32-1 = 45 past a loop
        {"one step never changes", {100}, 150, 0, 0},
        {"still images never change", {0, 0, 0}, 1000, 0, 0},
        {"an empty list", {}, 10, -1, 0},
        {"steps past 32 bits of loop are never reached", {0x7FFFFFFFu, 0x7FFFFFFFu, 10},
         0xFFFFFFFDu, 1, 1},
        {"the same, one millisecond on: the loop starts again", {0x7FFFFFFFu, 0x7FFFFFFFu, 10},
         0xFFFFFFFEu, 0, 0x7FFFFFFFu},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        Steps steps(c.times);
        // A value no case expects, so each case proves the call wrote untilNext, the empty list
        // included.
        unsigned untilNext = 12345;
        CHECK(steps.index(AnimationStepAt(steps.head(), c.elapsed, &untilNext)) == c.step);
        CHECK(untilNext == c.untilNext);
    }
}

// Each round jumps straight to the next change, so eight rounds walk two whole loops of 17 + 2000
// + 33 + 17 = 2067 ms, ending at 4134.
TEST_CASE("following the clock from change to change shows every step in turn")
{
    Steps steps({17, 2000, 33, 17});
    std::vector<int> seen;
    unsigned now = 0;
    for (int n = 0; n < 8; n++) {
        unsigned untilNext = 0;
        seen.push_back(steps.index(AnimationStepAt(steps.head(), now, &untilNext)));
        // A zero here would leave the clock standing still and repeat the same step.
        REQUIRE(untilNext > 0);
        now += untilNext;
    }
    CHECK(seen == std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3});
    CHECK(now == 2 * (17 + 2000 + 33 + 17));
}

// The real files' rates, where every step shows a picture (so steps and images pair up):
// each step's time follows from the independent readers' "rate" and display rate.
TEST_CASE("the corpus's animated cursors run at their own pace" * doctest::test_suite("corpus"))
{
    const std::filesystem::path root = std::filesystem::path(CorpusRoot()) / "ani";
    int compared = 0;
    for (const auto &item : std::filesystem::directory_iterator(root)) {
        const std::filesystem::path path = item.path();
        // The peers' readings lie beside the cursors as .json files; only the cursor files
        // themselves are decoded.
        if (path.extension() == ".json")
            continue;
        CAPTURE(path.string());
        std::ifstream json(path.string() + ".peer.json");
        const Bytes file = ReadAll(path.string());
        nlohmann::json peer = nlohmann::json::parse(json);
        const nlohmann::json &summary = peer.at("summary");
        unsigned displayRate = 0;
        // When more than one peer reports an anih, the last one in the list sets the display rate.
        for (const auto &reader : peer.at("peers"))
            if (reader.is_object() && reader.contains("anih"))
                displayRate = reader.at("anih").at("iDispRate").get<unsigned>();
        const size_t steps = summary.at("step_count").get<size_t>();
        Decoded decoded = Decode(file);
        // Files where some step shows no picture have fewer images than steps, so steps and images
        // cannot be paired and the file is skipped.
        if (decoded.images.size() != steps)
            continue;
        std::vector<unsigned> expected;
        for (size_t n = 0; n < steps; n++) {
            const nlohmann::json &rate = summary.at("rate");
            // Without a rate array every step gets 0, which StepTimeFromRates replaces with the
            // display rate.
            unsigned stepRate = rate.is_array() ? rate.at(n).get<unsigned>() : 0;
            expected.push_back(StepTimeFromRates(stepRate, displayRate));
        }
        CHECK(decoded.stepTimes() == expected);
        compared++;
    }
    MESSAGE(compared << " animated cursors compared");
    // Fails when every file was skipped, so a corpus with nothing comparable does not pass
    // unnoticed.
    CHECK(compared > 0);
}
