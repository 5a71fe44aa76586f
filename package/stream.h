// The decompressed package block read from its start, a part at a time. The installer reads
// its package this way twice, at start to list the cursors and again to install them, and
// never holds the block whole: a library of large PNG cursors would otherwise stay in memory
// from start to end. The authoring tool and the tests read a block in memory the same way.
#ifndef PACKAGE_STREAM_H
#define PACKAGE_STREAM_H

#include <zlib.h>

// Gives the next piece of the packed stream at *piece and its length; 0 when none is left.
// Asked with a null piece, it starts again from the first piece (and its answer is ignored).
typedef unsigned int (*PackedPieceReader)(void *source, const unsigned char **piece);

struct PackageStream {
    PackedPieceReader read;       // null when the block lies in memory
    void *source;
    const unsigned char *memory;  // the block in memory, memoryLength bytes
    unsigned int memoryLength;
    unsigned int declared;        // U: the block is never longer
    unsigned int position;        // bytes of the block passed so far
    int status;                   // Z_OK while more may follow, Z_STREAM_END, or broken
    z_stream inflater;
};

// A stream that inflates a zlib stream whose block is declared (U) bytes long at most. False
// when memory runs out.
bool OpenPackageStream(PackageStream *stream, unsigned int declared, PackedPieceReader read,
                       void *source);
// A stream over length bytes already decompressed.
void OpenBlockStream(PackageStream *stream, const unsigned char *block, unsigned int length);
void ClosePackageStream(PackageStream *stream);

// Gives the next length bytes of the block into out, or passes over them when out is null.
// False when the block ends, or the stream breaks, before all of them.
bool ReadPackageBytes(PackageStream *stream, void *out, unsigned int length);
bool ReadPackageUint32(PackageStream *stream, unsigned int *value);

// Moves to offset in the block, starting again from its beginning when offset lies behind.
bool SeekPackageStream(PackageStream *stream, unsigned int offset);

// The most bytes the block can still give: a field claiming more runs past its end.
unsigned int PackageBytesLeftAtMost(const PackageStream *stream);

// Inflates whatever is left and says whether the zlib stream ends within its pieces and
// within U bytes, its check value right. A block in memory always ends well.
bool FinishPackageStream(PackageStream *stream);

// Inflates up to length bytes into out; fewer only when the stream ends or breaks first.
// For an inflating stream only.
unsigned int InflatePackageBytes(PackageStream *stream, unsigned char *out, unsigned int length);

// A packed stream in memory, handed out pieceLength bytes at a time (all at once for 0).
struct PackedMemory {
    const unsigned char *bytes;
    unsigned int length;
    unsigned int at;
    unsigned int pieceLength;
};
unsigned int ReadPackedMemory(void *source, const unsigned char **piece);

#endif
