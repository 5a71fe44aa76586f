// The PNG reader: chunk layout, then the image data inflated with the zlib the program
// already carries. Every chunk must lie wholly inside the block (read through the bounded
// reader), and the data must fill the rows the header declares: a stream that does not is
// damaged and shows nothing. Where the format leaves a choice, it reads as libpng does.
#include "cursors/png.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#define CHUNK(a, b, c, d)                                                                 \
    ((unsigned int)(a) << 24 | (unsigned int)(b) << 16 | (unsigned int)(c) << 8 |             \
     (unsigned int)(d))

const unsigned char PngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

bool IsPngBlock(const unsigned char *block, unsigned int length)
{
    return block && length >= 8 && memcmp(block, PngSignature, 8) == 0;
}

// PNG integers are big-endian, unlike the rest of a cursor file.
static unsigned int BigEndian32(const unsigned char *bytes)
{
    return (unsigned int)bytes[0] << 24 | (unsigned int)bytes[1] << 16 |
           (unsigned int)bytes[2] << 8 | bytes[3];
}

bool NextPngChunk(const ByteSpan *block, ReadOffset *offset, PngChunk *chunk)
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

// A chunk type, the four bytes before the chunk's data, is four ASCII letters: anything else
// is no PNG chunk.
static bool IsChunkName(const unsigned char *type)
{
    for (int i = 0; i < 4; i++)
        if ((unsigned int)((type[i] | 32) - 'a') > 'z' - 'a')
            return false;
    return true;
}

// By colour type: the sample depths it may have (each a power of two, its own bit), and its
// channels.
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
        header->depth > 16 || header->depth & (header->depth - 1) || header->colourType > 6 ||
        !(DepthsAllowed[header->colourType] & header->depth) || data[10] != 0 || data[11] != 0 ||
        data[12] > 1)
        return NO_IMAGE_PNG_DAMAGED;
    if (data[12] == 1)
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
    bool palette = false;
    while (true) {
        const unsigned int start = offset;
        if (!NextPngChunk(&span, &offset, &chunk) || !IsChunkName(chunk.data - 4))
            return NO_IMAGE_PNG_DAMAGED;
        if (chunk.type == CHUNK('I', 'E', 'N', 'D'))
            break;
        if (chunk.type == CHUNK('I', 'D', 'A', 'T')) {
            // The data is one run of chunks: a second run cannot continue it, and is passed
            // over as standard readers do.
            if (data == 2)
                continue;
            if (data == 0)
                header->firstData = start;
            data = 1;
            header->dataLength += chunk.length;
            continue;
        }
        if (data)
            data = 2;
        const unsigned int type = header->colourType;
        if (chunk.type == CHUNK('P', 'L', 'T', 'E')) {
            // One palette at most, whatever the colour type; only a palette image reads it,
            // and only as many colours as its indices can name.
            if (palette)
                return NO_IMAGE_PNG_DAMAGED;
            palette = true;
            if (type == 3 && !data) {
                if (chunk.length % 3 || chunk.length == 0 || chunk.length > 768)
                    return NO_IMAGE_PNG_DAMAGED;
                header->palette = chunk.data;
                header->paletteCount = chunk.length / 3;
                if (header->paletteCount > 1u << header->depth)
                    header->paletteCount = 1u << header->depth;
            }
        } else if (chunk.type == CHUNK('t', 'R', 'N', 'S')) {
            // The first transparency chunk of the right size for its colour type counts; one
            // of another size is ignored, as other readers do: the picture is still sound
            // without it.
            if (!data && !header->transparency &&
                ((type == 0 && chunk.length == 2) || (type == 2 && chunk.length == 6) ||
                 (type == 3 && header->palette && chunk.length <= header->paletteCount))) {
                header->transparency = chunk.data;
                header->transparencyLength = chunk.length;
            }
        } else if (!(chunk.type & CHUNK(32, 0, 0, 0))) {
            // A critical chunk this reader does not know (or a second IHDR) may change how
            // the data reads: the image cannot be shown as meant.
            return NO_IMAGE_PNG_DAMAGED;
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
    bool ended;             // the zlib stream has ended, or broken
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

// Fills count bytes: NO_IMAGE_NONE, or damaged when the stream ends, breaks or runs out of
// data first (or no memory for zlib's window). The next chunk is taken only when zlib can
// make no progress without it: bits it holds may still give output, or an error.
static int Inflate(PngInflater *in, unsigned char *out, unsigned int count)
{
    in->stream.next_out = out;
    in->stream.avail_out = count;
    while (in->stream.avail_out) {
        if (in->ended)
            return NO_IMAGE_PNG_DAMAGED;
        const int result = inflate(&in->stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR)
            return NO_IMAGE_NO_MEMORY;
        if (result == Z_BUF_ERROR && !NextData(in))
            return NO_IMAGE_PNG_DAMAGED;
        in->ended = result != Z_OK && result != Z_BUF_ERROR;
        if (in->ended && result != Z_STREAM_END)
            return NO_IMAGE_PNG_DAMAGED;
    }
    return NO_IMAGE_NONE;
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

// Sample i of a row of depth-bit samples, the most significant bits (and bytes) first.
static unsigned int Sample(const unsigned char *row, unsigned int i, unsigned int depth)
{
    if (depth == 16)
        return (unsigned int)row[2 * i] << 8 | row[2 * i + 1];
    if (depth == 8)
        return row[i];
    const unsigned int bit = i * depth;
    return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

// A sample as 8 bits: a smaller one repeated out to 8 bits, a 16-bit one rounded to nearest
// ((v * 255 + 32895) >> 16 is v / 257 rounded, exactly for every 16-bit v).
static unsigned int Scaled(unsigned int sample, unsigned int depth)
{
    if (depth == 16)
        return (sample * 255 + 32895) >> 16;
    return sample * (255 / ((1u << depth) - 1));
}

// One unfiltered row into blue, green, red and alpha. A palette index past the palette is
// opaque black; a grey or colour that equals the transparency chunk's is transparent, the
// key's bits above the sample depth not counting.
OUT_OF_LINE static void ConvertRow(const PngHeader *header, const unsigned char *row,
                                   unsigned char *out)
{
    const unsigned char *key = header->transparency;
    const unsigned int depth = header->depth, type = header->colourType;
    const unsigned int channels = Channels[type], mask = (1u << depth) - 1;
    // Grey (0, 4) has one colour sample, RGB (2, 6) three; alpha (4, 6) comes last.
    const unsigned int green = type & 2 ? 1 : 0;
    for (unsigned int x = 0; x < header->width; x++, out += 4) {
        unsigned int sample[4], alpha = 255;
        bool keyed = key && type != 3;
        for (unsigned int c = 0; c < channels; c++) {
            sample[c] = Sample(row, x * channels + c, depth);
            keyed = keyed && sample[c] == ((unsigned int)(key[2 * c] << 8 | key[2 * c + 1]) & mask);
        }
        if (type == 3) {
            const unsigned int index = sample[0];
            const unsigned char black[3] = {0, 0, 0};
            const unsigned char *colour = index < header->paletteCount
                                              ? header->palette + 3 * index : black;
            if (index < header->transparencyLength)
                alpha = key[index];
            out[0] = colour[2];
            out[1] = colour[1];
            out[2] = colour[0];
        } else {
            if (type & 4)
                alpha = Scaled(sample[channels - 1], depth);
            if (keyed)
                alpha = 0;
            out[0] = (unsigned char)Scaled(sample[2 * green], depth);
            out[1] = (unsigned char)Scaled(sample[green], depth);
            out[2] = (unsigned char)Scaled(sample[0], depth);
        }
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
        int outcome = Inflate(in, current, size);
        if (outcome == NO_IMAGE_NONE && current[0] > 4)
            outcome = NO_IMAGE_PNG_DAMAGED;
        if (outcome != NO_IMAGE_NONE)
            return outcome;
        if (sink) {
            Unfilter(current + 1, previous + 1, header->rowBytes, header->pixelBytes, current[0]);
            ConvertRow(header, current + 1, pixels);
            sink(context, y, pixels);
        }
        unsigned char *swap = previous;
        previous = current;
        current = swap;
    }
    // The stream is read on to its end, as standard readers do: data to spare, or a stream
    // that breaks after the picture, leaves the picture as it is; data that runs out before
    // the stream ends is damage all the same.
    int outcome;
    do
        outcome = Inflate(in, rows, size);
    while (outcome == NO_IMAGE_NONE);
    return in->ended ? NO_IMAGE_NONE : outcome;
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
