// The animated cursor decoder over hostile bytes, and the animation clock over what it
// makes. Seed with the corpus:
//   build/fuzz/fuzz_animated_cursor -max_len=16384 -rss_limit_mb=4096 ../shared/corpus/ani
// A bounded -max_len keeps the worst case (every step decoding the largest frame) in memory.
//
// Each input is decoded as it is, and also as the tail of a well-formed file: an "anih"
// with a display rate and a step count from the first bytes, two frames, and the rest as a
// "rate" chunk with a size field of its own, so that even a short run without seeds reaches
// the rates and the clock.
#include "cursor_fuzzer.h"

#include "cursors/animation.h"

#include <vector>

namespace {

void Put32(std::vector<unsigned char> &out, unsigned int value)
{
    for (int n = 0; n < 4; n++)
        out.push_back(static_cast<unsigned char>(value >> (8 * n)));
}

void PutTag(std::vector<unsigned char> &out, const char *tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// An "icon" chunk holding a cursor file of one 32-bit 1 x 1 image.
void PutFrame(std::vector<unsigned char> &out)
{
    PutTag(out, "icon");
    Put32(out, 6 + 16 + 40 + 4 + 4);
    const unsigned char directory[] = {0, 0, 2, 0, 1, 0,                      // header
                                       1, 1, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0, 22, 0, 0, 0};
    out.insert(out.end(), directory, directory + sizeof directory);
    for (unsigned int field : {40u, 1u, 2u})
        Put32(out, field);
    out.push_back(1), out.push_back(0), out.push_back(32), out.push_back(0);
    for (int n = 0; n < 6 + 2; n++)  // the rest of the header, one pixel, one AND row
        Put32(out, 0);
}

unsigned int Read32(const unsigned char *at)
{
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<unsigned int>(at[3]) << 24;
}

std::vector<unsigned char> WrapAsRates(const unsigned char *data, size_t size)
{
    std::vector<unsigned char> file;
    PutTag(file, "RIFF");
    Put32(file, 0);
    PutTag(file, "ACON");
    PutTag(file, "anih");
    Put32(file, 36);
    const unsigned int steps = 1 + data[0] % 64, displayRate = Read32(data + 1);
    for (unsigned int field : {36u, 2u, steps, 0u, 0u, 0u, 0u, displayRate, 1u})
        Put32(file, field);
    PutTag(file, "LIST");
    Put32(file, 4 + 2 * (8 + 70));
    PutTag(file, "fram");
    PutFrame(file);
    PutFrame(file);
    PutTag(file, "rate");
    file.insert(file.end(), data + 5, data + size);  // its size field, then its values
    return file;
}

void CheckClock(const CursorEntry *entry)
{
    unsigned int loop = 0, count = 0;
    for (const PreviewImage *image = entry->images; image; image = image->next, count++) {
        if (image->stepTime < 17 || image->stepTime > 2000)
            __builtin_trap();
        loop += image->stepTime;
    }
    for (unsigned int elapsed : {0u, 1u, loop - 1, loop, loop + 16, 0xFFFFFFFFu}) {
        unsigned int untilNext = 0;
        const PreviewImage *shown = AnimationStepAt(entry->images, elapsed, &untilNext);
        bool listed = false;
        for (const PreviewImage *image = entry->images; image; image = image->next)
            listed = listed || image == shown;
        if (!listed && shown)
            __builtin_trap();
        if (count >= 2 ? untilNext == 0 || untilNext > shown->stepTime : untilNext != 0)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    FuzzDecoder(DecodeAnimatedCursor, data, size, CheckClock);
    if (size >= 9) {
        std::vector<unsigned char> file = WrapAsRates(data, size);
        FuzzDecoder(DecodeAnimatedCursor, file.data(), file.size(), CheckClock);
    }
    return 0;
}
