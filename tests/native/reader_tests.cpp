/*
 * Checks the bounded readers over a small byte span: values come back little-endian, and a read
 * that would pass the end fails and leaves the offset where it was. Moves past the end are
 * rejected rather than wrapped.
 */
#include "core/reader.h"

#include <doctest/doctest.h>

TEST_CASE("reads stay inside their buffer and a failed read moves nothing")
{
    const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
    ByteSpan span = {data, sizeof data};
    ReadOffset offset = 0;
    unsigned int value = 0;

    CHECK(ReadUint32(&span, &offset, &value));
    CHECK(value == 0x04030201u);
    CHECK(offset == 4);
    // Only two bytes remain after the first read, so four cannot be taken.
    CHECK_FALSE(ReadUint32(&span, &offset, &value));
    CHECK(offset == 4);
    CHECK(ReadUint16(&span, &offset, &value));
    CHECK(value == 0x0605u);
    CHECK(BytesLeft(&span, offset) == 0);
    CHECK(TakeBytes(&span, &offset, 0) != nullptr);
    CHECK(TakeBytes(&span, &offset, 1) == nullptr);
}

TEST_CASE("moving the read position")
{
    const unsigned char data[8] = {};
    ByteSpan span = {data, sizeof data};
    ReadOffset offset = 2;

    CHECK(MoveReadOffset(&span, &offset, 3, MOVE_ADVANCE));
    CHECK(offset == 5);
    CHECK(MoveReadOffset(&span, &offset, 1, MOVE_SET));
    CHECK(offset == 1);
    CHECK(MoveReadOffset(&span, &offset, 99, 7));  // any other mode changes nothing
    CHECK(offset == 1);
    CHECK_FALSE(MoveReadOffset(&span, &offset, 9, MOVE_SET));
    // From offset 1, adding 0xFFFFFFFF would wrap to 0 in 32 bits, so the move must fail and leave
    // the offset at 1.
    CHECK_FALSE(MoveReadOffset(&span, &offset, 0xFFFFFFFFu, MOVE_ADVANCE));  // no wrap-around
    CHECK(offset == 1);
    unsigned char copy[8];
    CHECK_FALSE(ReadBytes(&span, &offset, copy, 8));
    CHECK(ReadBytes(&span, &offset, copy, 7));
}
