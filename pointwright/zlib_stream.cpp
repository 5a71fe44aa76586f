#include "pointwright/zlib_stream.h"

#include "pointwright/failure.h"
#include "pointwright/parallel.h"

#include <algorithm>
#include <mutex>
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

// Deflate data written bit by bit, least significant bit first. A run always starts at a
// byte boundary: the stored blocks a packer writes inside it are padded to the boundaries of
// its own bytes. A stored block's header goes into the bits a run leaves free.
class StreamWriter {
  public:
    explicit StreamWriter(Bytes &out) : out_(out) {}

    // A run that is not last loses its BFINAL flag, and what follows goes into the bits it
    // leaves free in its last byte. After a run that ends inside a byte, the next run starts
    // behind an empty stored block: the cheapest way to the next byte boundary that deflate
    // has (4 or 5 bytes, once for every megabyte packed).
    void AppendRun(Bytes run, const RunEnd &end, bool last) {
        if (usedBits_ != 0)
            AppendStored(nullptr, 0, false);
        if (!last)
            run[end.finalFlagBit / 8] &=
                static_cast<unsigned char>(~(1u << (end.finalFlagBit % 8)));
        run.resize(static_cast<size_t>((end.endBit + 7) / 8));
        usedBits_ = static_cast<unsigned>(end.endBit % 8);
        // The bits past the run's end are the packer's padding: what follows goes there.
        if (usedBits_ != 0)
            run.back() &= static_cast<unsigned char>((1u << usedBits_) - 1);
        out_.insert(out_.end(), run.begin(), run.end());
    }

    // Stored blocks of at most 65,535 bytes; an empty span gives one empty block.
    void AppendStored(const unsigned char *data, size_t size, bool last) {
        do {
            size_t chunk = std::min(size, StoredBlockMax);
            StoredHeader(last && chunk == size, chunk);
            if (chunk > 0)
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

struct Piece {
    BlockSpan span;
    bool stored = false;
    Bytes run; // a packed piece's run, once made
    RunEnd end;
};

// What a run that starts at start loses for not having the bytes before it as its window,
// as zlib at level 1 tells it from the next 32 KiB packed with that window and without.
long WindowLoss(const Bytes &block, size_t start, size_t to) {
    size_t end = start + std::min(to - start, DeflateWindow);
    long packed[2] = {0, 0};
    for (int withWindow = 0; withWindow < 2; ++withWindow) {
        Bytes out;
        if (ZlibDeflate(block.data(), start, end, 1, withWindow != 0, &out) != Z_STREAM_END)
            return 0;
        packed[withWindow] = static_cast<long>(out.size());
    }
    return packed[0] - packed[1];
}

// Where a run of [from, to) that should end near ideal ends. A run's first bytes lose the
// window of the bytes before them: libdeflate, which takes no window, packs a library of
// classic cursors up to 0.3% larger when cut at the wrong place, as the frames of an
// animation or a set of like cursors refer back to each other. So a run ends where a file
// starts, within a quarter of a run of ideal, at the one of the nearest such starts that
// loses the least (the nearest among equals), or at ideal itself when no file starts near.
size_t RunEndNear(const Bytes &block, size_t ideal, size_t from, size_t to,
                  const std::vector<size_t> &fileStarts, size_t runBytes) {
    const size_t reach = runBytes / 4;
    const ptrdiff_t eachSide = 8;
    auto distance = [&](size_t start) { return start > ideal ? start - ideal : ideal - start; };
    auto after = std::lower_bound(fileStarts.begin(), fileStarts.end(), ideal);
    auto first = after - std::min(eachSide, after - fileStarts.begin());
    auto last = after + std::min(eachSide, fileStarts.end() - after);
    size_t best = ideal;
    long bestLoss = 0;
    for (auto candidate = first; candidate != last; ++candidate) {
        size_t start = *candidate;
        if (start <= from || start >= to || distance(start) > reach)
            continue;
        long loss = WindowLoss(block, start, to);
        if (best == ideal || loss < bestLoss ||
            (loss == bestLoss && distance(start) < distance(best))) {
            best = start;
            bestLoss = loss;
        }
    }
    return best;
}

// The pieces in order: stretches to store and runs to pack, none empty. Touching stored
// spans make one stretch; a stretch to pack longer than RunBytesMax is cut into runs of about
// equal length, preferably where files start.
std::vector<Piece> CutIntoPieces(const Bytes &block, const std::vector<BlockSpan> &stored,
                                 const std::vector<size_t> &fileStarts, size_t runBytes) {
    std::vector<Piece> pieces;
    auto addPacked = [&](size_t from, size_t to) {
        size_t count = (to - from + runBytes - 1) / runBytes;
        size_t at = from;
        for (size_t index = 1; index <= count; ++index) {
            size_t end = index == count ? to
                                        : RunEndNear(block, from + (to - from) * index / count,
                                                     at, to, fileStarts, runBytes);
            if (end <= at)
                continue;
            Piece piece;
            piece.span = {at, end - at};
            pieces.push_back(std::move(piece));
            at = end;
        }
    };
    size_t at = 0;
    for (const BlockSpan &span : stored) {
        if (span.size == 0)
            continue;
        addPacked(at, span.offset);
        if (!pieces.empty() && pieces.back().stored) {
            pieces.back().span.size += span.size;
        } else {
            Piece piece;
            piece.span = span;
            piece.stored = true;
            pieces.push_back(std::move(piece));
        }
        at = span.offset + span.size;
    }
    addPacked(at, block.size());
    return pieces;
}

} // namespace

size_t RunBytesMax(Packer packer) { return packer == Packer::Libdeflate ? 2 << 20 : 256 << 10; }

// zlib's inflate, asked to stop at every block boundary (Z_BLOCK), tells there how many bits
// of the last byte it took are unused (data_type's low 3 bits), whether the block just ended
// was the last (64) and that it stands between blocks (128): the last boundary before the
// final block is where that block's header, and its BFINAL bit, begins; the boundary after it
// is the run's end. (At the stream's end itself inflate has dropped the last byte's unused
// bits and tells none.) The run may refer back into the bytes before it, which inflate is
// given first.
RunEnd FindRunEnd(const Bytes &run, const unsigned char *history, size_t historySize,
                  const std::string &where) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        Fail(where, "cannot compress the package (out of memory)");
    historySize = std::min(historySize, DeflateWindow);
    if (historySize > 0 && inflateSetDictionary(&stream, history - historySize,
                                                static_cast<uInt>(historySize)) != Z_OK)
        FailUnexpected(where);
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

Bytes CompressZlibStream(const Bytes &block, const std::vector<BlockSpan> &files,
                         const std::vector<BlockSpan> &stored, Packer packer,
                         const std::string &where, const PackProgress &progress,
                         unsigned threads) {
    CheckSpans(block, stored, where);
    std::vector<size_t> fileStarts;
    for (const BlockSpan &file : files)
        fileStarts.push_back(file.offset);
    std::sort(fileStarts.begin(), fileStarts.end());
    std::vector<Piece> pieces = CutIntoPieces(block, stored, fileStarts, RunBytesMax(packer));
    std::vector<Piece *> toPack;
    size_t done = 0;
    for (Piece &piece : pieces) {
        if (piece.stored)
            done += piece.span.size;
        else
            toPack.push_back(&piece);
    }
    // The longest runs first, so that no thread is left with a long one at the end while the
    // others have nothing to do.
    std::stable_sort(toPack.begin(), toPack.end(),
                     [](const Piece *a, const Piece *b) { return a->span.size > b->span.size; });

    std::mutex progressMutex;
    RunTasks(toPack.size(), threads, [&](size_t index) {
        Piece &piece = *toPack[index];
        piece.run = DeflateRun(block.data(), piece.span.offset,
                               piece.span.offset + piece.span.size, packer, where);
        piece.end = FindRunEnd(piece.run, block.data() + piece.span.offset, piece.span.offset,
                               where);
        if (progress) {
            std::lock_guard<std::mutex> lock(progressMutex);
            done += piece.span.size;
            progress(done, block.size());
        }
    });

    Bytes out(std::begin(StreamHeader), std::end(StreamHeader));
    StreamWriter writer(out);
    if (pieces.empty()) // an empty block: one empty final block
        writer.AppendStored(nullptr, 0, true);
    for (size_t index = 0; index < pieces.size(); ++index) {
        Piece &piece = pieces[index];
        bool last = index + 1 == pieces.size();
        if (piece.stored)
            writer.AppendStored(block.data() + piece.span.offset, piece.span.size, last);
        else
            writer.AppendRun(std::move(piece.run), piece.end, last);
    }
    PutBigEndian32(out, Adler32(block));
    return out;
}

} // namespace pointwright
