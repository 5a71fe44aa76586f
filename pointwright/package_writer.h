// Writing the installation package: the decompressed block, its packed form and the
// installer file (stub, padding to PACKAGE_OFFSET, packed size, packed block).
#ifndef POINTWRIGHT_PACKAGE_WRITER_H
#define POINTWRIGHT_PACKAGE_WRITER_H

#include "package/format.h"
#include "pointwright/files.h"
#include "pointwright/packers.h"
#include "pointwright/zlib_stream.h"

#include <string>
#include <vector>

namespace pointwright {

struct PackageEntry {
    std::string name; // in the package's code page, without NUL
    Bytes file;
};

struct PackageContent {
    std::string texts[TEXT_COUNT]; // in the package's code page, without NUL
    std::vector<PackageEntry> entries;
};

// True for what the installer can take as a cursor: an icon/cursor container whose
// directory fits the file, or a RIFF "ACON" file.
bool IsCursorFile(const Bytes &file);

// The same verdict from a file's first bytes (CURSOR_HEAD_SIZE of them, or all of a shorter
// file) and its size, so that a file that is no cursor is refused without reading it whole.
enum { CURSOR_HEAD_SIZE = 12 };
bool IsCursorHead(const unsigned char *head, size_t headLength, unsigned long long fileSize);

// The decompressed block, field for field, and in *files (when given) where each entry's file
// lies in it. Fails (naming where) when a size outgrows the package's 32-bit fields.
Bytes LayOutPackageBlock(const PackageContent &content, const std::string &where,
                         std::vector<BlockSpan> *files = nullptr);

// U, then the block as one zlib stream made by packer, in which the spans of files that
// SpansToStore picks lie stored.
// Packs on threads threads (0: PackingThreads()).
Bytes PackBlock(const Bytes &block, const std::vector<BlockSpan> &files, const std::string &where,
                Packer packer = Packer::Zlib9, const PackProgress &progress = nullptr,
                unsigned threads = 0);

// The installer's bytes: the stub zero-padded to PACKAGE_OFFSET, P, the packed block.
// A stub that does not fit before the package fails, naming stubWhere.
Bytes AssembleInstaller(const Bytes &stub, const std::string &stubWhere, const Bytes &packed);

// The same installer written to path (through WriteFileReplacing) without a copy of the
// packed block in memory.
void WriteInstaller(const std::filesystem::path &path, const Bytes &stub,
                    const std::string &stubWhere, const Bytes &packed);

} // namespace pointwright

#endif
