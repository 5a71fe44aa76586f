// Bounded reads from a byte buffer. Every parser of outside bytes (the package, cursor
// files) reads through these, so no read can leave its buffer: a read that would run past
// the end fails and leaves the position where it was.
#ifndef CORE_READER_H
#define CORE_READER_H

typedef unsigned int ReadOffset;

struct ByteSpan {
    const unsigned char *bytes;
    unsigned int length;
};

// Copies count bytes at *offset into destination and advances *offset.
bool ReadBytes(const ByteSpan *buffer, ReadOffset *offset, void *destination, unsigned int count);

// Reads a 32-bit little-endian value.
bool ReadUint32(const ByteSpan *buffer, ReadOffset *offset, unsigned int *value);
bool ReadUint16(const ByteSpan *buffer, ReadOffset *offset, unsigned int *value);

enum { MOVE_SET = 1, MOVE_ADVANCE = 2 };

// Sets (MOVE_SET) or advances (MOVE_ADVANCE) the position; any other mode changes nothing.
// Fails when the new position would lie past the end of the buffer.
bool MoveReadOffset(const ByteSpan *buffer, ReadOffset *offset, unsigned int value, int mode);

// Returns a pointer to count bytes at *offset and advances past them, or null when they do
// not all lie inside the buffer.
const unsigned char *TakeBytes(const ByteSpan *buffer, ReadOffset *offset, unsigned int count);

// Number of bytes from *offset to the end (0 when the position is at or past the end).
unsigned int BytesLeft(const ByteSpan *buffer, ReadOffset offset);

#endif
