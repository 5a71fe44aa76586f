/*
 * Builds an installer from library content in three steps. LayOutPackageBlock writes the
 * decompressed block field by field, with every size as a 32-bit little-endian field, and can
 * record where each entry's file lies. PackBlock compresses that block, keeping the spans
 * SpansToStore picks stored, and prefixes the decompressed size U. AssembleInstaller or
 * WriteInstaller then puts the stub, zero padding to PACKAGE_OFFSET, the packed size P and the
 * packed block together. Each step fails, naming its source, when a size would not fit its 32-bit
 * field.
 */
#include "pointwright/package_writer.h"

#include "pointwright/failure.h"
#include "pointwright/store_rule.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pointwright {

namespace {

// The largest value a 32-bit package field can hold.
constexpr uint64_t FieldLimit = std::numeric_limits<uint32_t>::max();

// Writes the low 32 bits, least significant byte first.
void PutUint32(Bytes &out, uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

void PutText(Bytes &out, const std::string &text) {
    // For example, "Hi" is written as 03 00 00 00 'H' 'i' 00, seven bytes.
    PutUint32(out, text.size() + 1); // the stored NUL counts
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

unsigned Uint16At(const unsigned char *bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

} // namespace

bool IsCursorHead(const unsigned char *head, size_t headLength, unsigned long long fileSize) {
    // An animated cursor is taken from its RIFF "ACON" signature alone.
    if (headLength >= 12 && std::equal(head, head + 4, "RIFF") &&
        std::equal(head + 8, head + 12, "ACON"))
        return true;
    if (headLength < 6)
        return false;
    unsigned reserved = Uint16At(head, 0), type = Uint16At(head, 2), count = Uint16At(head, 4);
    // An icon/cursor directory: reserved 0, type 1 or 2, at least one image, and 6 + 16 bytes per
    // image within the file; two images need at least 38 bytes.
    return reserved == 0 && (type == 1 || type == 2) && count >= 1 &&
           fileSize >= 6 + 16 * static_cast<unsigned long long>(count);
}

bool IsCursorFile(const Bytes &file) {
    return IsCursorHead(file.data(), std::min<size_t>(file.size(), CURSOR_HEAD_SIZE), file.size());
}

Bytes LayOutPackageBlock(const PackageContent &content, const std::string &where,
                         std::vector<BlockSpan> *files) {
    // Counts the reserved bytes and each text's length field, bytes and NUL.
    uint64_t headerSize = RESERVED_HEADER_BYTES;
    for (const std::string &text : content.texts)
        headerSize += 4 + text.size() + 1;
    // Adds the two leading size fields and the entry count. Each entry below adds its two length
    // fields, its name and its file; "arrow" with a 300-byte file adds 313.
    uint64_t totalSize = 0, blockSize = 8 + headerSize + 4;
    for (const PackageEntry &entry : content.entries) {
        totalSize += entry.file.size();
        blockSize += 8 + entry.name.size() + entry.file.size();
    }
    // The whole block must also be describable by U in the packed block.
    if (totalSize > FieldLimit || blockSize > FieldLimit || content.entries.size() > INT32_MAX)
        Fail(where, "the library is too large for a package (more than 4 GiB)");

    Bytes block;
    block.reserve(static_cast<size_t>(blockSize));
    // Fits its 32-bit field because headerSize is part of the blockSize checked above.
    PutUint32(block, headerSize);
    PutUint32(block, totalSize);
    PutText(block, content.texts[TEXT_TITLE]);
    block.insert(block.end(), RESERVED_HEADER_BYTES, 0);
    for (int text = TEXT_SUBTITLE; text < TEXT_COUNT; ++text)
        PutText(block, content.texts[text]);
    PutUint32(block, content.entries.size());
    for (const PackageEntry &entry : content.entries) {
        PutUint32(block, entry.name.size());
        block.insert(block.end(), entry.name.begin(), entry.name.end());
        PutUint32(block, entry.file.size());
        // Records the offset of the file's first byte, just past its size field, and its length.
        if (files)
            files->push_back({block.size(), entry.file.size()});
        block.insert(block.end(), entry.file.begin(), entry.file.end());
    }
    return block;
}

Bytes PackBlock(const Bytes &block, const std::vector<BlockSpan> &files, const std::string &where,
                Packer packer, const PackProgress &progress, unsigned threads) {
    std::vector<BlockSpan> stored = SpansToStore(block, files, where, threads);
    Bytes packed = CompressZlibStream(block, files, stored, packer, where, progress, threads);
    // U in front.
    Bytes size;
    // Fits because LayOutPackageBlock bounds the block to FieldLimit.
    PutUint32(size, block.size());
    packed.insert(packed.begin(), size.begin(), size.end());
    // Checked after U is added, since the installer's P field must hold the whole packed length.
    if (packed.size() > FieldLimit)
        Fail(where, "the library is too large for a package (more than 4 GiB)");
    return packed;
}

namespace {

// The stub zero-padded to PACKAGE_OFFSET, then P.
Bytes InstallerHead(const Bytes &stub, const std::string &stubWhere, const Bytes &packed) {
    // The package always starts at PACKAGE_OFFSET, so a longer stub cannot be moved or cut.
    if (stub.size() > PACKAGE_OFFSET)
        Fail(stubWhere, "the stub is " + std::to_string(stub.size()) + " bytes, more than the " +
                            std::to_string(PACKAGE_OFFSET) + " that fit before the package");
    Bytes head(stub);
    head.resize(PACKAGE_OFFSET, 0);
    // P, the packed length including its U prefix, follows the padding directly.
    PutUint32(head, packed.size());
    return head;
}

} // namespace

Bytes AssembleInstaller(const Bytes &stub, const std::string &stubWhere, const Bytes &packed) {
    Bytes installer = InstallerHead(stub, stubWhere, packed);
    installer.insert(installer.end(), packed.begin(), packed.end());
    return installer;
}

void WriteInstaller(const std::filesystem::path &path, const Bytes &stub,
                    const std::string &stubWhere, const Bytes &packed) {
    Bytes head = InstallerHead(stub, stubWhere, packed);
    // Head and packed block go out as two spans, so the packed block is never copied into a single
    // buffer.
    WriteFileReplacing(path, {{head.data(), head.size()}, {packed.data(), packed.size()}});
}

} // namespace pointwright
