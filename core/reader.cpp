/*
 * Reads little-endian values over a ByteSpan. Every read goes through TakeBytes, which checks the
 * count against what is left before moving the offset, so a read that fails leaves *offset
 * unchanged.
 */
#include "core/reader.h"
#include <string.h>

unsigned int BytesLeft(const ByteSpan *buffer, ReadOffset offset)
{
    return offset < buffer->length ? buffer->length - offset : 0;
}

const unsigned char *TakeBytes(const ByteSpan *buffer, ReadOffset *offset, unsigned int count)
{
    // Testing count against length - *offset, only once *offset <= length is known, cannot
    // overflow: offset 10 and count 0xFFFFFFF8 in 16 bytes fail here rather than wrap to 2.
    if (*offset > buffer->length || count > buffer->length - *offset)
        return 0;
    const unsigned char *at = buffer->bytes + *offset;
    *offset += count;
    return at;
}

bool ReadBytes(const ByteSpan *buffer, ReadOffset *offset, void *destination, unsigned int count)
{
    const unsigned char *at = TakeBytes(buffer, offset, count);
    if (!at)
        return false;
    // With count 0 the destination is never touched, so it may be null.
    if (count)
        memcpy(destination, at, count);
    return true;
}

bool ReadUint32(const ByteSpan *buffer, ReadOffset *offset, unsigned int *value)
{
    const unsigned char *at = TakeBytes(buffer, offset, 4);
    if (!at)
        return false;
    *value = (unsigned int)at[0] | ((unsigned int)at[1] << 8) | ((unsigned int)at[2] << 16) |
             ((unsigned int)at[3] << 24);
    return true;
}

bool ReadUint16(const ByteSpan *buffer, ReadOffset *offset, unsigned int *value)
{
    const unsigned char *at = TakeBytes(buffer, offset, 2);
    if (!at)
        return false;
    *value = (unsigned int)at[0] | ((unsigned int)at[1] << 8);
    return true;
}

bool MoveReadOffset(const ByteSpan *buffer, ReadOffset *offset, unsigned int value, int mode)
{
    ReadOffset target;
    if (mode == MOVE_SET) {
        target = value;
    } else if (mode == MOVE_ADVANCE) {
        // This is the same guard against wraparound, applied to the advance.
        if (value > buffer->length || *offset > buffer->length - value)
            return false;
        target = *offset + value;
    } else {
        return true;
    }
    // A position equal to the length is allowed and leaves nothing to read.
    if (target > buffer->length)
        return false;
    *offset = target;
    return true;
}
