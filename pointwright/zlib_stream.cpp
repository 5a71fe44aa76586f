#include "pointwright/zlib_stream.h"

#include "pointwright/failure.h"

#include <algorithm>
#include <zlib.h>

namespace pointwright {

namespace {

// Deflate's largest stored block.
constexpr size_t StoredBlockMax = 65535;

// The zlib stream's first bytes, as zlib level 9, libdeflate level 12 and zopfli write them:
// deflate with a 32 KiB window, "strongest" level.
constexpr unsigned char StreamHeader[] = {0x78, 0xDA};

[[noreturn]] void FailUnexpected(const std::string &where) {
    Fail(where, "cannot compress the package (the packer's output is not a whole deflate run)");
}

// Deflate data written bit by bit where runs meet stored blocks.
class StreamWriter {
  public:
    explicit StreamWriter(Bytes &out) : out_(out) {}

    // A run starts at a byte boundary: at the stream's start or after stored data. One that
    // is not last loses its BFINAL flag and leaves the stream after its last bit.
    void AppendRun(Bytes run, bool last, const std::string &where) {
        usedBits_ = 0;
        if (!last) {
            RunEnd end = FindRunEnd(run, where);
            run[end.finalFlagBit / 8] &=
                static_cast<unsigned char>(~(1u << (end.finalFlagBit % 8)));
            usedBits_ = static_cast<unsigned>(end.endBit % 8);
            // The stored block's header comes next in those bits: no packer's padding stays.
            if (usedBits_ != 0)
                run.back() &= static_cast<unsigned char>((1u << usedBits_) - 1);
        }
        out_.insert(out_.end(), run.begin(), run.end());
    }

    // Stored blocks of at most 65,535 bytes; an empty span gives one empty block.
    void AppendStored(const unsigned char *data, size_t size, bool last) {
        do {
            size_t chunk = std::min(size, StoredBlockMax);
            StoredHeader(last && chunk == size, chunk);
            out_.insert(out_.end(), data, data + chunk);
            data += chunk;
            size -= chunk;
        } while (size > 0);
    }

  private:
    // BFINAL, BTYPE 00, then padding to the byte, LEN and NLEN. The three header bits go
    // into what the run before left free of its last byte: with 3 or more free they fit, with
    // 1 or 2 the type's zero bits spill into a byte of their own, with none the header
    // starts one.
    void StoredHeader(bool final, size_t length) {
        if (usedBits_ == 0) {
            out_.push_back(final ? 1 : 0);
        } else {
            out_.back() |= static_cast<unsigned char>((final ? 1u : 0u) << usedBits_);
            if (usedBits_ + 3 > 8)
                out_.push_back(0);
        }
        usedBits_ = 0;
        unsigned short lengthField = static_cast<unsigned short>(length);
        unsigned short complement = static_cast<unsigned short>(~lengthField);
        out_.insert(out_.end(), {static_cast<unsigned char>(lengthField & 0xFF),
                                 static_cast<unsigned char>(lengthField >> 8),
                                 static_cast<unsigned char>(complement & 0xFF),
                                 static_cast<unsigned char>(complement >> 8)});
    }

    Bytes &out_;
    unsigned usedBits_ = 0; // bits of the last byte in use; 0 at a byte boundary
};

void CheckSpans(const Bytes &block, const std::vector<BlockSpan> &spans, const std::string &where) {
    size_t at = 0;
    for (const BlockSpan &span : spans) {
        if (span.offset < at || span.offset > block.size() ||
            span.size > block.size() - span.offset)
            Fail(where, "cannot compress the package (stored spans out of order)");
        at = span.offset + span.size;
    }
}

void PutBigEndian32(Bytes &out, unsigned long value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

unsigned long Adler32(const Bytes &block) {
    uLong sum = adler32(0, nullptr, 0);
    const size_t chunk = 1u << 30;
    for (size_t at = 0; at < block.size(); at += chunk)
        sum =
            adler32(sum, block.data() + at, static_cast<uInt>(std::min(chunk, block.size() - at)));
    return sum;
}

} // namespace

// Level 1 is the cheapest honest measure and the same in both builds of pointwright. The
// files in question differ by far more than levels do: a bitmap cursor shrinks to a fifth or
// less, a PNG one by a few percent at any level. A file of less than 4 KiB takes no time
// worth saving to inflate, while every stored stretch costs its block headers, a fresh start
// for the packed run after it and that run's window on the files before: such files stay in
// the run.
bool StoreUnpacked(const unsigned char *file, size_t size) {
    if (size < 4096)
        return false;
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    unsigned char scratch[16384];
    stream.next_in = const_cast<unsigned char *>(file);
    stream.avail_in = static_cast<uInt>(size);
    uint64_t packed = 0;
    int result;
    do {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        result = deflate(&stream, Z_FINISH);
        packed += sizeof scratch - stream.avail_out;
    } while (result == Z_OK);
    deflateEnd(&stream);
    // Stored when deflate saves less than an eighth.
    return result == Z_STREAM_END && packed * 8 > static_cast<uint64_t>(size) * 7;
}

std::vector<BlockSpan> FilesToStore(const Bytes &block, const std::vector<BlockSpan> &files) {
    std::vector<BlockSpan> stored;
    for (const BlockSpan &file : files)
        if (file.offset <= block.size() && file.size <= block.size() - file.offset &&
            StoreUnpacked(block.data() + file.offset, file.size))
            stored.push_back(file);
    return stored;
}

// zlib's inflate, asked to stop at every block boundary (Z_BLOCK), tells there how many bits
// of the last byte it took are unused (data_type's low 3 bits), whether the block just ended
// was the last (64) and that it stands between blocks (128): the last boundary before the
// final block is where that block's header, and its BFINAL bit, begins; the boundary after it
// is the run's end. (At the stream's end itself inflate has dropped the last byte's unused
// bits and tells none.)
RunEnd FindRunEnd(const Bytes &run, const std::string &where) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        Fail(where, "cannot compress the package (out of memory)");
    Bytes scratch(1 << 16);
    const unsigned char *start = run.data();
    size_t left = run.size();
    stream.next_in = const_cast<unsigned char *>(start);
    RunEnd end;
    bool ended = false;
    int result;
    do {
        if (stream.avail_in == 0) {
            stream.avail_in = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
            left -= stream.avail_in;
        }
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        result = inflate(&stream, Z_BLOCK);
        if (result == Z_OK && (stream.data_type & 128)) {
            uint64_t bit =
                static_cast<uint64_t>(stream.next_in - start) * 8 - (stream.data_type & 7);
            if (stream.data_type & 64) {
                end.endBit = bit;
                ended = true;
            } else {
                end.finalFlagBit = bit;
            }
        }
    } while (result == Z_OK || (result == Z_BUF_ERROR && (stream.avail_in > 0 || left > 0)));
    uint64_t taken = static_cast<uint64_t>(stream.next_in - start);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || !ended || taken != run.size() || end.finalFlagBit >= end.endBit ||
        !(run[end.finalFlagBit / 8] & (1u << (end.finalFlagBit % 8))))
        FailUnexpected(where);
    return end;
}

Bytes CompressZlibStream(const Bytes &block, const std::vector<BlockSpan> &stored, Packer packer,
                         const std::string &where, const PackProgress &progress) {
    CheckSpans(block, stored, where);
    // The pieces in order: stretches to pack and stretches to store, neither ever empty;
    // touching stored spans are one stretch.
    struct Piece {
        BlockSpan span;
        bool stored;
    };
    std::vector<Piece> pieces;
    size_t at = 0;
    for (const BlockSpan &span : stored) {
        if (span.size == 0)
            continue;
        if (span.offset > at)
            pieces.push_back({{at, span.offset - at}, false});
        if (!pieces.empty() && pieces.back().stored)
            pieces.back().span.size += span.size;
        else
            pieces.push_back({span, true});
        at = span.offset + span.size;
    }
    if (at < block.size())
        pieces.push_back({{at, block.size() - at}, false});

    Bytes out(std::begin(StreamHeader), std::end(StreamHeader));
    StreamWriter writer(out);
    if (pieces.empty()) // an empty block: one empty final block
        writer.AppendStored(nullptr, 0, true);
    for (size_t index = 0; index < pieces.size(); ++index) {
        const BlockSpan &span = pieces[index].span;
        bool last = index + 1 == pieces.size();
        const unsigned char *data = block.data() + span.offset;
        if (pieces[index].stored) {
            writer.AppendStored(data, span.size, last);
        } else {
            PackProgress runProgress;
            if (progress)
                runProgress = [&](size_t packed, size_t) {
                    progress(span.offset + packed, block.size());
                };
            writer.AppendRun(DeflateRun(data, span.size, packer, where, runProgress), last, where);
        }
        if (progress)
            progress(span.offset + span.size, block.size());
    }
    PutBigEndian32(out, Adler32(block));
    return out;
}

} // namespace pointwright
