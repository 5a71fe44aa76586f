// Reading the package block forward from packed pieces or from memory. Portable: the
// installer, the tests, the fuzzers and the authoring tool all read packages with this.
#include "package/stream.h"

#include <string.h>

bool OpenPackageStream(PackageStream *stream, unsigned int declared, PackedPieceReader read,
                       void *source)
{
    memset(stream, 0, sizeof *stream);
    stream->read = read;
    stream->source = source;
    stream->declared = declared;
    return inflateInit(&stream->inflater) == Z_OK;
}

void OpenBlockStream(PackageStream *stream, const unsigned char *block, unsigned int length)
{
    memset(stream, 0, sizeof *stream);
    stream->memory = block;
    stream->memoryLength = length;
    stream->declared = length;
}

void ClosePackageStream(PackageStream *stream)
{
    if (stream->read)
        inflateEnd(&stream->inflater);
    stream->read = 0;
}

unsigned int InflatePackageBytes(PackageStream *stream, unsigned char *out, unsigned int length)
{
    z_stream *inflater = &stream->inflater;
    inflater->next_out = out;
    inflater->avail_out = length;
    // Called once even for no room: the stream's check value may still be waiting to be read.
    do {
        if (stream->status != Z_OK)
            break;
        if (!inflater->avail_in) {
            const unsigned char *piece;
            inflater->avail_in = stream->read(stream->source, &piece);
            if (!inflater->avail_in) {
                stream->status = Z_DATA_ERROR;  // the pieces end before the stream does
                break;
            }
            inflater->next_in = (Bytef *)piece;
        }
        stream->status = inflate(inflater, Z_NO_FLUSH);
    } while (inflater->avail_out);
    const unsigned int produced = length - inflater->avail_out;
    stream->position += produced;
    return produced;
}

unsigned int PackageBytesLeftAtMost(const PackageStream *stream)
{
    return stream->declared - stream->position;
}

bool ReadPackageBytes(PackageStream *stream, void *out, unsigned int length)
{
    if (length > PackageBytesLeftAtMost(stream))
        return false;
    if (!stream->read) {
        if (out)
            memcpy(out, stream->memory + stream->position, length);
        stream->position += length;
        return true;
    }
    unsigned char passed[1024];
    while (length) {
        const unsigned int part = out || length < sizeof passed ? length : sizeof passed;
        unsigned char *into = out ? (unsigned char *)out : passed;
        if (InflatePackageBytes(stream, into, part) != part)
            return false;
        length -= part;
    }
    return true;
}

bool ReadPackageUint32(PackageStream *stream, unsigned int *value)
{
    unsigned char bytes[4];
    if (!ReadPackageBytes(stream, bytes, 4))
        return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (unsigned int)bytes[3] << 24;
    return true;
}

bool SeekPackageStream(PackageStream *stream, unsigned int offset)
{
    if (offset < stream->position) {
        if (stream->read) {
            stream->read(stream->source, 0);
            inflateReset(&stream->inflater);
            stream->inflater.avail_in = 0;
            stream->status = Z_OK;
        }
        stream->position = 0;
    }
    return ReadPackageBytes(stream, 0, offset - stream->position);
}

bool FinishPackageStream(PackageStream *stream)
{
    if (!stream->read)
        return true;
    unsigned char passed[1024];
    // Each turn takes input or gives output, both finite; with no room left, a stream that
    // still has bytes to give makes no progress, which zlib says with Z_BUF_ERROR.
    while (stream->status == Z_OK) {
        const unsigned int left = PackageBytesLeftAtMost(stream);
        InflatePackageBytes(stream, passed, left < sizeof passed ? left : sizeof passed);
    }
    return stream->status == Z_STREAM_END;
}

unsigned int ReadPackedMemory(void *source, const unsigned char **piece)
{
    PackedMemory *packed = (PackedMemory *)source;
    if (!piece) {
        packed->at = 0;
        return 0;
    }
    unsigned int length = packed->length - packed->at;
    if (packed->pieceLength && packed->pieceLength < length)
        length = packed->pieceLength;
    *piece = packed->bytes + packed->at;
    packed->at += length;
    return length;
}
