// PNG images inside cursor files: every pixel against libpng's reading of the same stream,
// the damaged and unsupported streams that are left out, and the smooth reduction.
#include "builders.h"

#include "cursors/png.h"
#include "package/package.h"

#include <doctest/doctest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Writes the value most significant byte first, the byte order PNG uses for chunk lengths and
// CRCs.
void PutBig32(Bytes &out, uint32_t value)
{
    // The shifts run 24, 16, 8, 0; for example 13 becomes the bytes 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// declared lets a test write a chunk length that differs from the data actually stored. Any
// negative value means the true size.
void PutChunk(Bytes &out, const char *type, const Bytes &data, int64_t declared = -1)
{
    PutBig32(out,
             declared < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declared));
    // The CRC covers the chunk type and data but not the length, so the start is recorded after
    // the length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // zlib's crc32 seeded with 0 computes the same CRC-32 that PNG chunks carry.
    PutBig32(out, static_cast<uint32_t>(
                      crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

Bytes Deflate(const Bytes &raw)
{
    // compressBound gives the largest size compress2 can need, and compress2 lowers size to the
    // bytes it wrote.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    // Level 9 produces a full zlib stream: a header, the deflate data and an Adler-32 check value
    // in the last four bytes.
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// A PNG stream written by hand, so that any field can lie. rows are the filtered rows with
// their filter bytes; chunks go after PLTE and tRNS, before IDAT.
struct Png {
    // The defaults describe a 2 x 2 image of 8-bit samples with colour type 6 (RGBA), with no
    // interlacing.
    uint32_t width = 2, height = 2;
    unsigned char depth = 8, colourType = 6, interlace = 0;
    Bytes palette, transparency;
    std::vector<std::pair<const char *, Bytes>> chunks;
    std::vector<Bytes> idat;  // the IDAT chunks as given; when empty, the rows deflated
    Bytes rows;
    Bytes Stream(const Bytes &data) const
    {
        Bytes out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
        Bytes header;
        PutBig32(header, width);
        PutBig32(header, height);
        // The two zeros are the compression and filter methods, the only ones PNG defines.
        header.insert(header.end(), {depth, colourType, 0, 0, interlace});
        PutChunk(out, "IHDR", header);
        // An empty palette or transparency means the chunk is left out altogether, not written
        // empty.
        if (!palette.empty())
            PutChunk(out, "PLTE", palette);
        if (!transparency.empty())
            PutChunk(out, "tRNS", transparency);
        for (const auto &[type, bytes] : chunks)
            PutChunk(out, type, bytes);
        // With no IDAT chunks given, the data goes into a single IDAT; otherwise each given chunk
        // is written as it stands.
        for (const Bytes &chunk : idat.empty() ? std::vector<Bytes>{data} : idat)
            PutChunk(out, "IDAT", chunk);
        PutChunk(out, "IEND", Bytes());
        return out;
    }
    // The default stream deflates rows. Stream(data) lets a test put bytes that are not zlib data
    // into the IDAT.
    Bytes Stream() const { return Stream(Deflate(rows)); }
};

// The image's reading through a cursor file, as the loader does it.
int Why(const Bytes &stream)
{
    // The stream is wrapped as the only image of a cursor file, so the reason comes from the same
    // path a real file takes.
    const Bytes file = CurFile({stream});
    return ExplainNoImage(file.data(), static_cast<unsigned>(file.size()));
}

// Blue, green, red of every pixel, top row first, composited over background at the image's
// own size by the portable code.
Bytes Ours(const Bytes &stream, int width, int height, unsigned background)
{
    // Each pixel takes four bytes, and the first three are blue, green and red.
    Bytes surface(4u * width * height);
    if (!MakeImagePixels(stream.data(), static_cast<unsigned>(stream.size()), width, height,
                         background, surface.data()))
        return Bytes();
    // Written through a pointer: a few million pixels, and the test build is unoptimised.
    Bytes out(3u * width * height);
    unsigned char *to = out.data();
    // The surface's rows run bottom-up, so reading from its last row gives top-first order, the
    // order libpng's rows come in.
    for (int row = height - 1; row >= 0; row--)
        for (int x = 0; x < width; x++) {
            const unsigned char *p = &surface[4u * (row * width + x)];
            *to++ = p[0];
            *to++ = p[1];
            *to++ = p[2];
        }
    return out;
}

// libpng's RGBA reading of the stream, composited by the rule of the preview.
struct Reader {
    const Bytes *stream;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    Reader *reader = static_cast<Reader *>(png_get_io_ptr(png));
    // A read past the stream's end goes to png_error, which reaches Refuse and jumps back to the
    // setjmp in Theirs.
    if (reader->at + count > reader->stream->size())
        png_error(png, "read past the end");
    std::memcpy(out, reader->stream->data() + reader->at, count);
    reader->at += count;
}

// libpng's refusals and warnings are the tests' to weigh, not to print.
void Silent(png_structp, png_const_charp) {}
// libpng's error handler must not return, so it jumps to the setjmp point set in Theirs.
void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }

Bytes Theirs(const Bytes &stream, int *width, int *height, unsigned background)
{
    // Refuse handles errors and Silent handles warnings; no user data pointer is needed.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, Silent);
    png_infop info = png_create_info_struct(png);
    Reader reader = {&stream, 0};
    // Everything that owns memory stands before the setjmp: a refusal jumps past the rest.
    std::vector<Bytes> rows;
    std::vector<png_bytep> pointers;
    // setjmp returns non-zero only when Refuse jumps here. The libpng structures are freed, and an
    // empty result marks the stream as refused.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Bytes();
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    // After these transforms, every colour type and depth reads as 8-bit RGBA. Expansion unpacks
    // palettes, low-depth grey and tRNS keys, scale_16 reduces 16-bit samples by scaling, grey
    // becomes RGB, and a missing alpha is filled with 255.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Updating the info applies the transforms, so rowbytes below is the size of the expanded
    // 4-byte-per-pixel rows.
    png_read_update_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    rows.assign(*height, Bytes(png_get_rowbytes(png, info)));
    for (Bytes &row : rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    // The background packs blue in bits 16 to 23, green in 8 to 15 and red in 0 to 7. For example,
    // 0x3264C8 is blue 50, green 100 and red 200, so back[] is already in output order.
    const unsigned back[3] = {(background >> 16) & 255, (background >> 8) & 255, background & 255};
    Bytes out(3u * *width * *height);
    unsigned char *to = out.data();
    for (const Bytes &row : rows)
        for (int x = 0; x < *width; x++) {
            const unsigned char *p = &row[4u * x];
            const unsigned a = p[3];
            for (int c = 0; c < 3; c++)
                *to++ = static_cast<unsigned char>((a * p[2 - c] + (255 - a) * back[c]) / 255);
        }
    return out;
}

// Every PNG stream a cursor file of the corpus holds: in each directory entry of a .cur, and
// in each icon chunk's directory of an .ani (found by their signature).
std::vector<Bytes> PngStreams(const Bytes &file)
{
    std::vector<Bytes> streams;
    static const unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    // The scan moves one byte at a time and matches the signature anywhere. A match counts only
    // when ReadPngHeader accepts the header, and header.length then gives the stream's extent.
    for (size_t at = 0; at + 8 <= file.size(); at++) {
        if (std::memcmp(&file[at], kSignature, 8))
            continue;
        PngHeader header;
        if (ReadPngHeader(&file[at], static_cast<unsigned>(file.size() - at), &header) ==
            NO_IMAGE_NONE)
            streams.emplace_back(file.begin() + at, file.begin() + at + header.length);
    }
    return streams;
}

} // namespace

// Each stream is compared over two backgrounds, so an alpha error cannot hide behind one colour.
TEST_CASE("every PNG image of the corpus composites to libpng's pixels, over two colours" *
          doctest::test_suite("corpus"))
{
    const std::string root = CorpusRoot();
    int images = 0;
    for (const char *kind : {"cur", "ani"}) {
        DIR *dir = opendir((root + "/" + kind).c_str());
        REQUIRE(dir);
        while (dirent *item = readdir(dir)) {
            const std::string name = item->d_name;
            // The test skips ".", "..", hidden entries and the .peer.json files that sit beside
            // the cursors.
            if (name[0] == '.' || name.find(".peer.json") != std::string::npos)
                continue;
            const Bytes file = ReadAll(root + "/" + kind + "/" + name);
            for (const Bytes &stream : PngStreams(file)) {
                CAPTURE(name);
                for (unsigned background : {0xFFFFFFu, 0x3264C8u}) {
                    int width = 0, height = 0;
                    const Bytes theirs = Theirs(stream, &width, &height, background);
                    REQUIRE(!theirs.empty());
                    CHECK(Ours(stream, width, height, background) == theirs);
                }
                images++;
            }
        }
        closedir(dir);
    }
    MESSAGE(images << " PNG images compared");
    // The test fails when fewer streams are found than the corpus holds, so an empty or misplaced
    // corpus does not pass by comparing nothing.
    CHECK(images >= 1299);
}

TEST_CASE("every colour type and depth the decoder reads matches libpng, filters included")
{
    struct Case {
        const char *name;
        unsigned char colourType, depth;
        Bytes palette, transparency;
    };
    Bytes palette;
    // The palette holds 16 distinct colours, 48 bytes, so 1-bit to 4-bit indices all land inside
    // it and 8-bit ones can run past it.
    for (int i = 0; i < 16; i++)
        palette.insert(palette.end(),
                       {static_cast<unsigned char>(i * 16), static_cast<unsigned char>(255 - i * 9),
                        static_cast<unsigned char>(i * 5)});
    const Case cases[] = {
        {"RGBA", 6, 8, {}, {}},
        {"RGB", 2, 8, {}, {}},
        {"RGB with a transparent colour", 2, 8, {}, {0, 7, 0, 14, 0, 21}},
        {"grey", 0, 8, {}, {}},
        {"grey with a transparent grey", 0, 8, {}, {0, 7}},
        {"grey 1-bit", 0, 1, {}, {}},
        {"grey 2-bit", 0, 2, {}, {}},
        {"grey 4-bit with a transparent grey", 0, 4, {}, {0, 3}},
        {"grey+alpha", 4, 8, {}, {}},
        {"palette 8-bit, fewer tRNS entries than colours, indices past the palette",
         3,
         8,
         palette,
         {0, 128, 255}},
        {"palette 4-bit", 3, 4, palette, {10, 20}},
        {"palette 2-bit", 3, 2, palette, {}},
        {"palette 1-bit", 3, 1, palette, {0}},
        {"RGBA 16-bit", 6, 16, {}, {}},
        {"RGB 16-bit", 2, 16, {}, {}},
        {"grey+alpha 16-bit", 4, 16, {}, {}},
        {"grey 16-bit", 0, 16, {}, {}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        Png png;
        png.width = 13, png.height = 7;
        png.colourType = c.colourType, png.depth = c.depth;
        png.palette = c.palette, png.transparency = c.transparency;
        // Samples per pixel follow the colour type: RGB 3, grey with alpha 2, RGBA 4, and grey and
        // palette 1.
        const unsigned channels = c.colourType == 2   ? 3
                                  : c.colourType == 4 ? 2
                                  : c.colourType == 6 ? 4
                                                      : 1;
        // Row bytes round up to whole bytes. For example, 13 pixels of 1-bit grey need (13 + 7) /
        // 8 = 2 bytes, and 13 pixels of 16-bit RGBA need 832 / 8 = 104.
        const size_t rowBytes = (png.width * channels * c.depth + 7) / 8;
        for (uint32_t y = 0; y < png.height; y++) {
            // Over seven rows, y % 5 uses every filter type 0 to 4, so each unfiltering path is
            // compared.
            png.rows.push_back(static_cast<unsigned char>(y % 5)); // each filter type
            for (size_t i = 0; i < rowBytes; i++)
                png.rows.push_back(
                    static_cast<unsigned char>((y * 37 + i * 7 + (i * i) % 11) * 13));
        }
        const Bytes stream = png.Stream();
        // The cursor loader must accept the stream, or the pixel comparison below would prove
        // nothing.
        CHECK(Why(stream) == NO_IMAGE_NONE);
        for (unsigned background : {0xFFFFFFu, 0x3264C8u}) {
            int width = 0, height = 0;
            const Bytes theirs = Theirs(stream, &width, &height, background);
            REQUIRE(!theirs.empty());
            CHECK(Ours(stream, width, height, background) == theirs);
        }
    }
}

TEST_CASE("where a standard reader's reading is subtle, ours is the same: keys, palettes, chunks")
{
    // Rows as samples, each given its filter byte 0.
    auto image = [](unsigned char colourType, unsigned char depth, uint32_t width,
                    std::initializer_list<Bytes> rows) {
        Png png;
        png.colourType = colourType, png.depth = depth, png.width = width;
        // The height comes from the number of rows given, so a test can change it afterwards to
        // leave bytes to spare.
        png.height = static_cast<uint32_t>(rows.size());
        png.rows.clear();
        for (const Bytes &row : rows) {
            png.rows.push_back(0);
            png.rows.insert(png.rows.end(), row.begin(), row.end());
        }
        return png;
    };
    const Bytes fourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    struct Case {
        const char *name;
        Png png;
        bool shown;
    };
    Case cases[] = {
        {"1-bit grey, key 0x00FF: bits above the depth do not count", image(0, 1, 8, {{0xB2}}),
         true},
        {"4-bit grey, key 0x0013", image(0, 4, 4, {{0x31, 0x3F}}), true},
        {"8-bit grey, key 0x0107", image(0, 8, 4, {{7, 8, 7, 0}}), true},
        {"8-bit RGB, keys with high bytes set", image(2, 8, 2, {{10, 20, 30, 10, 20, 31}}), true},
        {"16-bit grey, key compared in 16 bits",
         image(0, 16, 3, {{0x12, 0x34, 0x12, 0x35, 0x13, 0x34}}), true},
        {"16-bit RGB, key compared in 16 bits",
         image(2, 16, 2, {{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 7}}), true},
        {"1-bit palette of four colours: cut to two, a tRNS of three is too long",
         image(3, 1, 8, {{0xA5}}), true},
        {"1-bit palette of four colours: a tRNS of two counts", image(3, 1, 8, {{0xA5}}), true},
        {"two tRNS chunks: the first counts", image(0, 8, 2, {{7, 9}}), true},
        {"a tRNS of the wrong size, then a right one: the right one counts",
         image(0, 8, 2, {{7, 9}}), true},
        {"16-bit RGBA, values that round up and down",
         image(6, 16, 2, {{0x80, 0x7F, 0x80, 0x80, 0xFF, 0x7F, 0x80, 0x7F,
                           0x00, 0x80, 0x01, 0x7F, 0xFE, 0x80, 0xFF, 0xFF}}), true},
        {"an unknown critical chunk: refused", image(0, 8, 2, {{7, 9}}), false},
        {"an unknown ancillary chunk: passed over", image(0, 8, 2, {{7, 9}}), true},
        {"a chunk type that is not four letters: refused", image(0, 8, 2, {{7, 9}}), false},
        {"a second PLTE, in an RGB image: refused", image(2, 8, 1, {{1, 2, 3}}), false},
        {"one byte of data past the last row: shown", image(0, 8, 2, {{7, 9}, {}}), true},
        {"a check value that breaks after the picture, in an IDAT of its own: shown",
         image(0, 8, 2, {{7, 9}}), true},
        {"a stream cut before its check value, every row whole: refused",
         image(0, 8, 2, {{7, 9}}), false},
    };
    // These lines address cases by index, so reordering the array above would attach the wrong
    // settings to each name.
    cases[0].png.transparency = {0x00, 0xFF};
    cases[1].png.transparency = {0x00, 0x13};
    cases[2].png.transparency = {0x01, 0x07};
    cases[3].png.transparency = {0xAB, 10, 0xCD, 20, 0xEF, 30};
    cases[4].png.transparency = {0x12, 0x34};
    cases[5].png.transparency = {1, 2, 3, 4, 5, 6};
    // A four-colour palette in a 1-bit image is cut to two colours, which makes a three-entry tRNS
    // too long.
    cases[6].png.palette = fourColours, cases[6].png.transparency = {0, 0, 0};
    cases[7].png.palette = fourColours, cases[7].png.transparency = {0, 128};
    // Extra chunks go after the tRNS from the transparency field, so the field is the first tRNS
    // and the chunk is the second.
    cases[8].png.transparency = {0, 7}, cases[8].png.chunks = {{"tRNS", {0, 9}}};
    // A three-byte tRNS does not fit a grey image, which takes two bytes, so the later two-byte
    // one is the one that counts.
    cases[9].png.transparency = {0, 0, 7}, cases[9].png.chunks = {{"tRNS", {0, 9}}};
    // An uppercase first letter marks a chunk as critical, and a lowercase one marks it as
    // ancillary.
    cases[11].png.chunks = {{"CRIT", {1, 2}}};
    cases[12].png.chunks = {{"crIt", {1, 2}}};
    cases[13].png.chunks = {{"cr1t", {}}};
    cases[14].png.palette = {1, 2, 3}, cases[14].png.chunks = {{"PLTE", {4, 5, 6}}};
    // Two rows are stored but the height says one, so the empty second row adds only its filter
    // byte.
    cases[15].png.height = 1;  // the second row's filter byte is the byte to spare
    // The stream's last four bytes are its check value.
    const Bytes data = Deflate(cases[16].png.rows);
    // The picture is everything but the Adler-32 value. The value is then damaged by one bit and
    // placed in an IDAT of its own.
    const Bytes picture(data.begin(), data.end() - 4);
    Bytes check(data.end() - 4, data.end());
    check[0] ^= 1;
    cases[16].png.idat = {picture, check};
    // Here the check value is left out entirely; the zlib stream is cut short even though every
    // row is whole.
    cases[17].png.idat = {picture};
    for (const Case &c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        const Bytes stream = c.png.Stream();
        for (unsigned background : {0xFFFFFFu, 0x3264C8u}) {
            int width = 0, height = 0;
            const Bytes theirs = Theirs(stream, &width, &height, background);
            // Both readers must agree on whether the image is shown before the pixels are
            // compared.
            REQUIRE(theirs.empty() == !c.shown);
            CHECK((Why(stream) == NO_IMAGE_NONE) == c.shown);
            if (c.shown)
                CHECK(Ours(stream, width, height, background) == theirs);
        }
    }
}

TEST_CASE("damaged and unsupported streams are left out, with their reason")
{
    Png good;
    // The image is 2 x 2 RGBA: each row is a filter byte 0 followed by eight sample bytes.
    good.rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16};
    REQUIRE(Why(good.Stream()) == NO_IMAGE_NONE);
    const Bytes stream = good.Stream();
    const size_t idat = 8 + 25; // signature, IHDR

    auto withRows = [&](Bytes rows) {
        Png png = good;
        png.rows = rows;
        return png.Stream();
    };
    auto changed = [&](size_t at, unsigned char value) {
        Bytes s = stream;
        s[at] = value;
        return s;
    };
    Png interlaced = good, paletteless = good, wrongDepth = good, oddDepth = good;
    interlaced.interlace = 1;
    oddDepth.colourType = 0, oddDepth.depth = 3;  // a bit of 1 | 2 | 4 | 8 | 16 all the same
    oddDepth.rows = {0, 0x20, 0, 0x40};
    paletteless.colourType = 3;
    wrongDepth.depth = 4; // RGBA has 8 or 16
    // noIdat keeps the signature and IHDR and goes straight to IEND.
    Bytes noIdat(stream.begin(), stream.begin() + idat);
    PutChunk(noIdat, "IEND", Bytes());
    // A tEXt chunk between the two IDATs splits the data into two runs. In split, an empty IDAT
    // sits inside one unbroken run instead.
    Bytes twoRuns(stream.begin(), stream.begin() + idat);
    const Bytes data = Deflate(good.rows);
    PutChunk(twoRuns, "IDAT", Bytes(data.begin(), data.begin() + 5));
    PutChunk(twoRuns, "tEXt", {'a', 0, 'b'});
    PutChunk(twoRuns, "IDAT", Bytes(data.begin() + 5, data.end()));
    PutChunk(twoRuns, "IEND", Bytes());
    Bytes split(stream.begin(), stream.begin() + idat); // one run of three chunks is sound
    PutChunk(split, "IDAT", Bytes(data.begin(), data.begin() + 5));
    PutChunk(split, "IDAT", Bytes());
    PutChunk(split, "IDAT", Bytes(data.begin() + 5, data.end()));
    PutChunk(split, "IEND", Bytes());

    // Changed offsets count from the signature. Byte 19 is the low byte of the width, and byte 12
    // is the first letter of the IHDR type. Offset idat is the high byte of the first IDAT's
    // length, and an IEND chunk is the last 12 bytes.
    struct Case {
        const char *name;
        Bytes stream;
        int why;
    } cases[] = {
        {"IDAT split over a run of chunks, one empty", split, NO_IMAGE_NONE},
        {"a bad CRC is not checked", changed(stream.size() - 1, stream.back() ^ 1), NO_IMAGE_NONE},
        {"interlaced", interlaced.Stream(), NO_IMAGE_PNG_UNSUPPORTED},
        {"a depth its colour type cannot have", wrongDepth.Stream(), NO_IMAGE_PNG_DAMAGED},
        {"a depth that is no power of two", oddDepth.Stream(), NO_IMAGE_PNG_DAMAGED},
        {"palette image without PLTE", paletteless.Stream(), NO_IMAGE_PNG_DAMAGED},
        {"width 0", changed(16 + 3, 0), NO_IMAGE_PNG_DAMAGED},
        {"first chunk not IHDR", changed(12, 'X'), NO_IMAGE_PNG_DAMAGED},
        {"a chunk length past the end", changed(idat, 0x7F), NO_IMAGE_PNG_DAMAGED},
        {"no IEND: cut short", Bytes(stream.begin(), stream.end() - 12), NO_IMAGE_PNG_DAMAGED},
        {"no IDAT", noIdat, NO_IMAGE_PNG_DAMAGED},
        {"two runs of IDAT", twoRuns, NO_IMAGE_PNG_DAMAGED},
        {"short data", withRows(Bytes(good.rows.begin(), good.rows.end() - 1)),
         NO_IMAGE_PNG_DAMAGED},
        {"unknown filter type 5",
         withRows({5, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}),
         NO_IMAGE_PNG_DAMAGED},
        {"not zlib data", good.Stream({1, 2, 3, 4, 5, 6}), NO_IMAGE_PNG_DAMAGED},
        {"a bad Adler-32",
         [&] {
             Bytes d = data;
             // Flipping one bit of the last byte damages the Adler-32 while leaving the deflate
             // data whole.
             d.back() ^= 1;
             return good.Stream(d);
         }(),
         NO_IMAGE_PNG_DAMAGED},
        {"neither bitmap nor PNG", Bytes(64, 7), NO_IMAGE_UNKNOWN_KIND},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        CHECK(Why(c.stream) == c.why);
    }

    // Inside an animated cursor's frame too, and the good stream's images are listed.
    const Bytes animated =
        riff::File({riff::Anih(1, 1),
                    riff::List("fram", {riff::Chunk("icon", CurFile({interlaced.Stream()}))})});
    // A reason found inside an animated cursor's only frame is reported for the whole file.
    CHECK(ExplainNoImage(animated.data(), static_cast<unsigned>(animated.size())) ==
          NO_IMAGE_PNG_UNSUPPORTED);
    const Bytes shown = riff::File(
        {riff::Anih(1, 3), riff::List("fram", {riff::Chunk("icon", CurFile({stream}))})});
    Decoded decoded = Decode(shown);
    // The one frame's 2 x 2 PNG is listed once, as a 32-bit image with a bitmap.
    CHECK(decoded.widths() == std::vector<int>{2}); // steps 1 and 2 show no frame
    REQUIRE(decoded.images.size() == 1);
    CHECK(decoded.images[0].bitCount == 32);
    CHECK(decoded.images[0].hasBitmap);
}

TEST_CASE("a cursor's reason is the weightiest its images met")
{
    Png interlaced;
    interlaced.rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16};
    interlaced.interlace = 1;
    struct Case {
        const char *name;
        Bytes file;
        int why;
    } cases[] = {
        {"empty file", {}, NO_IMAGE_NOT_A_CURSOR},
        {"no directory entry", CurFile({}), NO_IMAGE_EMPTY},
        {"unknown kind and an interlaced PNG", CurFile({Bytes(64, 7), interlaced.Stream()}),
         NO_IMAGE_PNG_UNSUPPORTED},
        {"a bitmap that runs past the end",
         [] {
             // Dropping the last byte leaves the bitmap's declared size running one byte past the
             // end of the file.
             Bytes f = CurFile({Image(4, 4, 32).Block()});
             f.resize(f.size() - 1);
             return f;
         }(),
         NO_IMAGE_OUTSIDE_FILE},
        {"a RIFF file of another form", riff::File({riff::Anih(1, 1)}, "WAVE"),
         NO_IMAGE_NOT_A_CURSOR},
        {"an animation whose steps show no frame", riff::File({riff::Anih(1, 1)}), NO_IMAGE_EMPTY},
        {"a readable cursor", CurFile({Image(4, 4, 32).Block()}), NO_IMAGE_NONE},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        CHECK(ExplainNoImage(c.file.data(), static_cast<unsigned>(c.file.size())) == c.why);
    }
}

TEST_CASE("reduction averages the covered pixels by area, rounding halves up")
{
    // A 4 x 1 grey ramp over nothing transparent: 0, 100, 201, 255.
    Png ramp;
    ramp.width = 4, ramp.height = 1, ramp.colourType = 0;
    // The first byte is the filter byte 0, and the grey samples follow it.
    ramp.rows = {0, 0, 100, 201, 255};
    const Bytes stream = ramp.Stream();
    struct Case {
        int width, height;
        std::vector<int> greys; // top row first
    } cases[] = {
        {4, 1, {0, 100, 201, 255}},
        {2, 1, {50, 228}},          // (0 + 100) / 2; (201 + 255) / 2 = 228
        {1, 1, {139}},              // 556 / 4 = 139
        {3, 1, {33, 151, 242}},     // 3 x 0 + 1 x 100 = 100 / 4 -> 25?
        {2, 2, {50, 228, 50, 228}}, // enlarged in height: each row the same
    };
    // Weights for 4 -> 3: target 0 covers pixel 0 (3 units) and pixel 1 (1 unit) of 4 units.
    cases[3].greys = {(3 * 0 + 1 * 100 + 2) / 4, (2 * 100 + 2 * 201 + 2) / 4,
                      (1 * 201 + 3 * 255 + 2) / 4};
    for (const Case &c : cases) {
        CAPTURE(c.width);
        CAPTURE(c.height);
        // The ramp has no transparency, so the white background only has to be valid and cannot
        // change the result.
        const Bytes pixels = Ours(stream, c.width, c.height, 0xFFFFFF);
        REQUIRE(pixels.size() == c.greys.size() * 3);
        for (size_t i = 0; i < c.greys.size(); i++) {
            CAPTURE(i);
            // In a grey image blue and red must both equal the grey.
            CHECK(pixels[3 * i] == c.greys[i]);
            CHECK(pixels[3 * i + 2] == c.greys[i]);
        }
    }
    // Compositing comes first: half-covered black over white averages with white to 191
    // (127 for the pixel, (127 + 255) / 2 = 191), not to a premultiplied mix.
    Png half;
    half.width = 2, half.height = 1, half.colourType = 4;
    // The first pixel is grey 0 at alpha 128 and the second is grey 0 at alpha 0, which composites
    // to plain white.
    half.rows = {0, 0, 128, 0, 0};
    CHECK(Ours(half.Stream(), 1, 1, 0xFFFFFF) == Bytes{191, 191, 191});
}

TEST_CASE("a directory naming one image many times reads it once and lists it each time")
{
    Png png;
    png.rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes stream = png.Stream();
    // The header has a reserved 0, type 2 and a count of 65535. Every entry below names the same
    // stream at the offset just past the directory.
    Bytes file = {0, 0, 2, 0, 0xFF, 0xFF};
    for (int i = 0; i < 65535; i++) {
        file.insert(file.end(), {2, 2, 0, 0, 0, 0, 0, 0});
        Put32(file, static_cast<uint32_t>(stream.size()));
        // 6 + 16 * 65535 is the header plus the whole directory, where the single stream begins.
        Put32(file, 6 + 16 * 65535);
    }
    file.insert(file.end(), stream.begin(), stream.end());
    CursorEntry entry{};
    entry.fileBytes = file.data();
    entry.fileSize = static_cast<unsigned>(file.size());
    DecodeStaticCursor(&entry);
    int count = 0;
    for (const PreviewImage *image = entry.images; image; image = image->next)
        count++;
    // Every directory entry is listed, even though all of them name one stream.
    CHECK(count == 65535);
    // The last image's block points into the file at the one stream.
    CHECK(entry.lastImage->block == file.data() + 6 + 16 * 65535);
    ReleasePreviewImages(entry.images);
}

// A cursor file naming first, then second times times (all at one offset).
static Bytes NamedAgain(const Bytes &first, const Bytes &second, int times)
{
    Bytes out = {0, 0, 2, 0};
    Put16(out, static_cast<unsigned>(1 + times));
    // The data starts after the six-byte header and the 1 + times 16-byte entries; the second
    // block follows the first.
    const uint32_t at = static_cast<uint32_t>(6 + 16 * (1 + times));
    auto entry = [&](const Bytes &block, uint32_t offset) {
        out.insert(out.end(), {0, 0, 0, 0, 1, 0, 1, 0});
        Put32(out, static_cast<uint32_t>(block.size()));
        Put32(out, offset);
    };
    entry(first, at);
    for (int i = 0; i < times; i++)
        entry(second, at + static_cast<uint32_t>(first.size()));
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

TEST_CASE("the picked image's data is checked: a damaged one gives way to the nearest sound one")
{
    auto square = [](uint32_t size, bool damaged) {
        Png png;
        // The image is square RGBA. Each row is filter byte 0 followed by 4 * size bytes equal to
        // the row number.
        png.width = png.height = size;
        png.rows.clear();
        for (uint32_t y = 0; y < size; y++) {
            // PNG defines only filter types 0 to 4, so a 7 on the last row makes the image data
            // damaged.
            png.rows.push_back(damaged && y == size - 1 ? 7 : 0);  // filter type 7: damaged
            png.rows.insert(png.rows.end(), 4 * size, static_cast<unsigned char>(y));
        }
        return png.Stream();
    };
    struct Case {
        const char *name;
        Bytes file;
        std::vector<int> widths;
    } cases[] = {
        {"the 48 is damaged: left out, the 32 shown", CurFile({square(16, false), square(48, true),
                                                                square(32, false)}),
         {16, 32}},
        {"a sound image named again and again stays each time",
         NamedAgain(square(48, true), square(32, false), 3),
         {32, 32, 32}},
        {"every damaged image goes once one is met", CurFile({square(16, true), square(48, true),
                                                               square(32, false)}),
         {32}},
        // Unpicked images are not inflated: their data counts only if they are ever picked.
        {"the 48 is sound: the damaged 16 stays unchecked",
         CurFile({square(16, true), square(48, false)}),
         {16, 48}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        // A damaged image is left out only once it has been picked and read. A sound image named
        // several times appears each time.
        CHECK(Decode(c.file).widths() == c.widths);
        // At least one sound image remains in each file, so no reason is reported.
        CHECK(ExplainNoImage(c.file.data(), static_cast<unsigned>(c.file.size())) == NO_IMAGE_NONE);
    }
    const Bytes damaged = CurFile({square(48, true), square(32, true)});
    // With every image damaged, nothing is listed and the reason is that the PNG is damaged.
    CHECK(Decode(damaged).widths().empty());
    CHECK(ExplainNoImage(damaged.data(), static_cast<unsigned>(damaged.size())) ==
          NO_IMAGE_PNG_DAMAGED);
}
