// Small builders for cursor files in tests: image blocks, .cur/.ico files and RIFF files.
// Every size is written as given, so a test can make any field lie.
#ifndef TESTS_CURSORS_BUILDERS_H
#define TESTS_CURSORS_BUILDERS_H

#include "cursors/preview.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

void Put16(Bytes &out, unsigned value);
void Put32(Bytes &out, uint32_t value);
void PutTag(Bytes &out, const char *tag);
Bytes Cat(std::initializer_list<Bytes> parts);

// One image block with zeroed rows of the right sizes; rows count from the bottom.
struct Image {
    int width;
    int height;
    unsigned bitCount;
    uint32_t headerSize = 40;
    int32_t headerHeight;       // 2 * height unless changed
    uint32_t coloursUsed = 0;
    Bytes palette;              // 2, 16 or 256 entries for 1, 4 and 8 bits
    std::vector<Bytes> xorRows;
    std::vector<Bytes> andRows;

    Image(int width, int height, unsigned bitCount);
    void SetColour(unsigned index, unsigned char blue, unsigned char green, unsigned char red);
    void SetAnd(int x, int row);
    void Fill(unsigned char xorByte, unsigned char andByte);
    Bytes Block() const;
};

// A .cur file (type 2) or .ico file (type 1) holding the blocks in directory order. The
// directory's width and height bytes are all directorySize.
Bytes CurFile(const std::vector<Bytes> &blocks, unsigned type = 2, unsigned char directorySize = 32);

// A 32-bit image of width x 1 pixels alone in a cursor file: the width tells frames apart.
Bytes MarkedFrame(int width);

namespace riff {
// A chunk with its pad byte; declared replaces the size field when not negative.
Bytes Chunk(const char *id, const Bytes &data, int64_t declared = -1);
Bytes List(const char *type, std::initializer_list<Bytes> chunks, int64_t declared = -1);
Bytes Anih(uint32_t frames, uint32_t steps, uint32_t flags = 1, uint32_t displayRate = 10);
Bytes Seq(std::initializer_list<uint32_t> values);
Bytes Rate(std::initializer_list<uint32_t> values);
Bytes Frames(std::initializer_list<int> widths);  // a "fram" list of MarkedFrames
Bytes File(std::initializer_list<Bytes> chunks, const char *form = "ACON");
}

// What a decoder made of a file, read from the entry's image list.
struct Decoded {
    struct Seen {
        int width;
        int height;
        unsigned bitCount;
        bool hasBitmap;
        unsigned stepTime;
    };
    std::vector<Seen> images;
    std::vector<Bytes> pixels;  // each image's surface at its own size; empty without one
    std::vector<int> widths() const;
    std::vector<unsigned> stepTimes() const;
};

// The display bitmap of a lone image block at the image's own size; null when none.
DisplayBitmap MakeNaturalBitmap(const Bytes &block);

// Runs the decoder the loader would choose ("RIFF" first: animated); each image's pixels are
// made at its own size.
Decoded Decode(const Bytes &file);

// A file's bytes, read whole; empty when it cannot be read.
Bytes ReadAll(const std::string &path);

// The cursor corpus's folder (CURSOR_CORPUS), for the test suite "corpus"; fails the test
// case when the folder has no cur/ and ani/.
std::string CorpusRoot();

#endif
