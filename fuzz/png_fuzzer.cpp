// The PNG reader over hostile bytes: the input is a PNG stream, read alone, as the image of a
// cursor file and as the image of an animated cursor's frame. Seed with PNG streams, e.g. the
// ones tools/fuzz.sh cuts out of the corpus.
#include "cursor_fuzzer.h"

#include <vector>

namespace {

void Put32(std::vector<unsigned char> &out, size_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A cursor file with one directory entry whose image is the stream.
std::vector<unsigned char> CursorFile(const unsigned char *data, size_t size)
{
    std::vector<unsigned char> file = {0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(file, size);
    Put32(file, 22);
    file.insert(file.end(), data, data + size);
    return file;
}

void Tag(std::vector<unsigned char> &out, const char *tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// An animated cursor of one frame shown by two steps.
std::vector<unsigned char> AnimatedFile(const std::vector<unsigned char> &frame)
{
    std::vector<unsigned char> file;
    Tag(file, "RIFF");
    Put32(file, 0);
    Tag(file, "ACON");
    Tag(file, "anih");
    Put32(file, 36);
    const unsigned header[9] = {36, 1, 2, 0, 0, 0, 0, 1, 1};
    for (unsigned field : header)
        Put32(file, field);
    Tag(file, "LIST");
    Put32(file, 4 + 8 + frame.size());
    Tag(file, "fram");
    Tag(file, "icon");
    Put32(file, frame.size());
    file.insert(file.end(), frame.begin(), frame.end());
    if (frame.size() & 1)
        file.push_back(0);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    // Alone, in an exact-size copy so that a read past its end is caught.
    std::vector<unsigned char> alone(data, data + size);
    PngHeader header;
    if (ReadPngHeader(alone.data(), static_cast<unsigned>(size), &header) == NO_IMAGE_NONE &&
        ReadPngRows(alone.data(), &header, nullptr, nullptr) == NO_IMAGE_NONE) {
        if (header.length > size)
            __builtin_trap();
        DisplayBitmap small = MakeDisplayBitmap(alone.data(), static_cast<unsigned>(size), 7, 5);
        if (!small)
            __builtin_trap();
        ReleaseDisplayBitmap(small);
    }
    const std::vector<unsigned char> cursor = CursorFile(data, size);
    FuzzDecoder(DecodeStaticCursor, cursor.data(), cursor.size());
    const std::vector<unsigned char> animated = AnimatedFile(cursor);
    FuzzDecoder(DecodeAnimatedCursor, animated.data(), animated.size());
    return 0;
}
