// The PNG reader: chunk layout, then the image data inflated with the zlib the program
// already carries. Every chunk must lie wholly inside the block (read through the bounded
// reader), and the data must fill
// exactly the rows the header declares: a stream that does not is damaged and shows nothing.
#include "cursors/png.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#define CHUNK(a, b, c, d)                                                                 \
    ((unsigned int)(a) << 24 | (unsigned int)(b) << 16 | (unsigned int)(c) << 8 |             \
     (unsigned int)(d))

static const unsigned char Signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

bool IsPngBlock(const unsigned char *block, unsigned int length)
{
    return block && length >= 8 && memcmp(block, Signature, 8) == 0;
}

// PNG integers are big-endian, unlike the rest of a cursor file.
static unsigned int BigEndian32(const unsigned char *bytes)
{
    return (unsigned int)bytes[0] << 24 | (unsigned int)bytes[1] << 16 |
           (unsigned int)bytes[2] << 8 | bytes[3];
}

// A chunk at *offset: its data must lie, with its CRC, inside the block.
struct PngChunk {
    unsigned int type;
    unsigned int length;
    const unsigned char *data;
};

static bool NextPngChunk(const ByteSpan *block, ReadOffset *offset, PngChunk *chunk)
{
    ReadOffset at = *offset;
    const unsigned char *head = TakeBytes(block, &at, 8);
    if (!head)
        return false;
    chunk->length = BigEndian32(head);
    chunk->type = BigEndian32(head + 4);
    // PNG caps lengths at 2^31 - 1; a longer chunk could not lie inside any block anyway.
    chunk->data = TakeBytes(block, &at, chunk->length);
    if (!chunk->data || !TakeBytes(block, &at, 4))
        return false;
    *offset = at;
    return true;
}

// By colour type: the sample depths it may have (depths are powers of two, so each depth is
// its own bit), and its channels.
static const unsigned char DepthsAllowed[7] = {1 | 2 | 4 | 8 | 16, 0,     8 | 16, 1 | 2 | 4 | 8,
                                               8 | 16,             0,     8 | 16};
static const unsigned char Channels[7] = {1, 0, 3, 1, 2, 0, 4};

static int ReadImageHeader(const PngChunk *chunk, PngHeader *header)
{
    if (chunk->type != CHUNK('I', 'H', 'D', 'R') || chunk->length != 13)
        return NO_IMAGE_PNG_DAMAGED;
    const unsigned char *data = chunk->data;
    header->width = BigEndian32(data);
    header->height = BigEndian32(data + 4);
    header->depth = data[8];
    header->colourType = data[9];
    if (header->width - 1 >= 0x7FFFFFFFu || header->height - 1 >= 0x7FFFFFFFu ||
        header->depth > 16 || header->colourType > 6 ||
        !(DepthsAllowed[header->colourType] & header->depth) || data[10] != 0 || data[11] != 0 ||
        data[12] > 1)
        return NO_IMAGE_PNG_DAMAGED;
    if (header->depth == 16 || data[12] == 1)
        return NO_IMAGE_PNG_UNSUPPORTED;
    const unsigned int bits = header->depth * Channels[header->colourType];
    unsigned int rowBits, surface;
    // Beyond what 32 bits can count, no surface could hold the picture.
    if (__builtin_mul_overflow(header->width, bits, &rowBits) || rowBits > 0xFFFFFFFFu - 7 ||
        __builtin_mul_overflow(header->width, header->height, &surface) ||
        __builtin_mul_overflow(surface, 4u, &surface))
        return NO_IMAGE_PNG_UNSUPPORTED;
    header->rowBytes = (rowBits + 7) / 8;
    header->pixelBytes = bits < 8 ? 1 : bits / 8;
    return NO_IMAGE_NONE;
}

int ReadPngHeader(const unsigned char *block, unsigned int length, PngHeader *header)
{
    if (!IsPngBlock(block, length))
        return NO_IMAGE_UNKNOWN_KIND;
    memset(header, 0, sizeof *header);
    const ByteSpan span = {block, length};
    ReadOffset offset = 8;
    PngChunk chunk;
    if (!NextPngChunk(&span, &offset, &chunk))
        return NO_IMAGE_PNG_DAMAGED;
    const int outcome = ReadImageHeader(&chunk, header);
    if (outcome != NO_IMAGE_NONE)
        return outcome;
    // 0: before the data; 1: in the run of IDAT chunks; 2: past it.
    int data = 0;
    while (true) {
        const unsigned int start = offset;
        if (!NextPngChunk(&span, &offset, &chunk))
            return NO_IMAGE_PNG_DAMAGED;
        if (chunk.type == CHUNK('I', 'E', 'N', 'D'))
            break;
        if (chunk.type == CHUNK('I', 'D', 'A', 'T')) {
            // The data is one stream: a second run of IDAT chunks cannot continue it.
            if (data == 2)
                return NO_IMAGE_PNG_DAMAGED;
            if (data == 0)
                header->firstData = start;
            data = 1;
            header->dataLength += chunk.length;
            continue;
        }
        if (data)
            data = 2;
        if (chunk.type == CHUNK('I', 'H', 'D', 'R'))
            return NO_IMAGE_PNG_DAMAGED;
        if (chunk.type == CHUNK('P', 'L', 'T', 'E') && !data && header->colourType == 3) {
            if (chunk.length % 3 || chunk.length == 0 || chunk.length > 768 || header->palette)
                return NO_IMAGE_PNG_DAMAGED;
            header->palette = chunk.data;
            header->paletteCount = chunk.length / 3;
        } else if (chunk.type == CHUNK('t', 'R', 'N', 'S') && !data) {
            // A transparency chunk of the wrong size for its colour type is ignored, as
            // other readers do: the picture is still sound without it.
            const unsigned int type = header->colourType;
            if ((type == 0 && chunk.length == 2) || (type == 2 && chunk.length == 6) ||
                (type == 3 && header->palette && chunk.length <= header->paletteCount)) {
                header->transparency = chunk.data;
                header->transparencyLength = chunk.length;
            }
        }
    }
    // Deflate makes at most 1032 bytes of each byte it stores, so data that is too short for
    // the rows is known without inflating it, or making room for rows of a huge width.
    if (!header->firstData || (header->colourType == 3 && !header->palette) ||
        (unsigned long long)(header->rowBytes + 1) * header->height >
            1032ull * header->dataLength)
        return NO_IMAGE_PNG_DAMAGED;
    header->length = offset;
    return NO_IMAGE_NONE;
}

// Feeds the IDAT chunks to zlib one after another.
struct PngInflater {
    z_stream stream;
    ByteSpan block;         // the stream, to IEND's end
    unsigned int next;      // offset of the next chunk header to look at
    bool ended;             // the zlib stream has ended
};

static bool NextData(PngInflater *in)
{
    PngChunk chunk;
    do {
        // The header was walked before: the chunks are whole, and IEND follows the run.
        unsigned int offset = in->next;
        NextPngChunk(&in->block, &offset, &chunk);
        if (chunk.type != CHUNK('I', 'D', 'A', 'T'))
            return false;
        in->next = offset;
    } while (chunk.length == 0);
    in->stream.next_in = (Bytef *)chunk.data;
    in->stream.avail_in = chunk.length;
    return true;
}

// Fills count bytes, or fails when the stream ends or breaks first.
static bool Inflate(PngInflater *in, unsigned char *out, unsigned int count)
{
    in->stream.next_out = out;
    in->stream.avail_out = count;
    while (in->stream.avail_out) {
        if (in->ended)
            return false;
        if (!in->stream.avail_in && !NextData(in))
            return false;
        const int result = inflate(&in->stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            in->ended = true;
        else if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
    }
    return true;
}

static unsigned char Paeth(unsigned char left, unsigned char up, unsigned char upLeft)
{
    const int p = left + up - upLeft;
    const int a = p > left ? p - left : left - p;
    const int b = p > up ? p - up : up - p;
    const int c = p > upLeft ? p - upLeft : upLeft - p;
    return a <= b && a <= c ? left : b <= c ? up : upLeft;
}

// The helpers of the row loop stay out of line: inlined at -Os they cost the stub 248 bytes
// more.
OUT_OF_LINE static void Unfilter(unsigned char *row, const unsigned char *previous,
                                 unsigned int count, unsigned int step, unsigned int filter)
{
    for (unsigned int i = 0; i < count; i++) {
        const unsigned char left = i >= step ? row[i - step] : 0;
        const unsigned char upLeft = i >= step ? previous[i - step] : 0;
        switch (filter) {
        case 1: row[i] = (unsigned char)(row[i] + left); break;
        case 2: row[i] = (unsigned char)(row[i] + previous[i]); break;
        case 3: row[i] = (unsigned char)(row[i] + ((left + previous[i]) >> 1)); break;
        case 4: row[i] = (unsigned char)(row[i] + Paeth(left, previous[i], upLeft)); break;
        }
    }
}

// Sample x of a row of depth-bit samples, the most significant bits first.
static unsigned int Sample(const unsigned char *row, unsigned int x, unsigned int depth)
{
    if (depth == 8)
        return row[x];
    const unsigned int bit = x * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

// One unfiltered row into blue, green, red and alpha. A palette index past the palette is
// opaque black; a grey or colour that equals the transparency chunk's is transparent.
OUT_OF_LINE static void ConvertRow(const PngHeader *header, const unsigned char *row,
                                   unsigned char *out)
{
    const unsigned char *key = header->transparency;
    const unsigned int depth = header->depth;
    for (unsigned int x = 0; x < header->width; x++, out += 4) {
        unsigned int red, green, blue, alpha = 255;
        switch (header->colourType) {
        case 0:
            red = green = blue = Sample(row, x, depth);
            if (key && red == (unsigned int)(key[0] << 8 | key[1]))
                alpha = 0;
            red = green = blue = red * (255 / ((1u << depth) - 1));
            break;
        case 2:
            red = row[3 * x], green = row[3 * x + 1], blue = row[3 * x + 2];
            if (key && red == (unsigned int)(key[0] << 8 | key[1]) &&
                green == (unsigned int)(key[2] << 8 | key[3]) &&
                blue == (unsigned int)(key[4] << 8 | key[5]))
                alpha = 0;
            break;
        case 3: {
            const unsigned int index = Sample(row, x, depth);
            red = green = blue = 0;
            if (index < header->paletteCount) {
                const unsigned char *colour = header->palette + 3 * index;
                red = colour[0], green = colour[1], blue = colour[2];
            }
            if (index < header->transparencyLength)
                alpha = key[index];
            break;
        }
        case 4:
            red = green = blue = row[2 * x];
            alpha = row[2 * x + 1];
            break;
        default:
            red = row[4 * x], green = row[4 * x + 1], blue = row[4 * x + 2];
            alpha = row[4 * x + 3];
            break;
        }
        out[0] = (unsigned char)blue;
        out[1] = (unsigned char)green;
        out[2] = (unsigned char)red;
        out[3] = (unsigned char)alpha;
    }
}

OUT_OF_LINE static int InflateRows(PngInflater *in, const PngHeader *header,
                                   unsigned char *rows, PixelRowSink sink, void *context)
{
    const unsigned int size = header->rowBytes + 1;
    unsigned char *previous = rows, *current = rows + size;
    unsigned char *pixels = sink ? current + size : 0;
    for (unsigned int y = 0; y < header->height; y++) {
        if (!Inflate(in, current, size) || current[0] > 4)
            return NO_IMAGE_PNG_DAMAGED;
        if (sink) {
            Unfilter(current + 1, previous + 1, header->rowBytes, header->pixelBytes, current[0]);
            ConvertRow(header, current + 1, pixels);
            sink(context, y, pixels);
        }
        unsigned char *swap = previous;
        previous = current;
        current = swap;
    }
    // Data past the last row makes the stream as damaged as data missing from it.
    unsigned char extra;
    if (!in->ended && (Inflate(in, &extra, 1) || in->stream.avail_out == 0 || !in->ended))
        return NO_IMAGE_PNG_DAMAGED;
    return NO_IMAGE_NONE;
}

int ReadPngRows(const unsigned char *block, const PngHeader *header, PixelRowSink sink,
                void *context)
{
    // Two rows with their filter bytes (the one above starts as zeros), and with a sink a
    // row of converted pixels.
    const unsigned int size = header->rowBytes + 1;
    unsigned int total = 0;
    if (__builtin_mul_overflow(size, 2u, &total) ||
        (sink && __builtin_add_overflow(total, header->width * 4, &total)))
        return NO_IMAGE_PNG_UNSUPPORTED;
    unsigned char *rows = (unsigned char *)calloc(total, 1);
    if (!rows)
        return NO_IMAGE_NO_MEMORY;
    PngInflater in;
    memset(&in, 0, sizeof in);
    in.block.bytes = block;
    in.block.length = header->length;
    in.next = header->firstData;
    int outcome = NO_IMAGE_NO_MEMORY;
    if (inflateInit(&in.stream) == Z_OK) {
        outcome = InflateRows(&in, header, rows, sink, context);
        inflateEnd(&in.stream);
    }
    free(rows);
    return outcome;
}
