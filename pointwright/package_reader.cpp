/*
 * Loads an installer's package back for inspection. The path-taking constructor reads the file and
 * checks the packed size stored at PACKAGE_OFFSET. It measures what follows the package (an
 * Authenticode signature and any other bytes), inflates the block and hands it to Parse. Parse
 * keeps the loader's parsed package and rereads the header texts and stored entry count as stored.
 * A block already in memory takes the same Parse path without the file measurements.
 * ForEachStoredEntry walks the raw entry list that storedList() points at; UnlistedEntries uses it
 * to explain the entries the loader drops, and DescribePackage builds the inspect report from all
 * of these.
 */
#include "pointwright/package_reader.h"

#include "core/reader.h"
#include "pointwright/build.h"
#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/library.h"
#include "pointwright/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// Little-endian. Only the top byte is cast to unsigned: shifted by 24 as an int it could overflow
// into the sign bit, while the lower three shifts always fit.
unsigned Uint32At(const Bytes &bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<unsigned>(bytes[at + 3]) << 24);
}

} // namespace

namespace {

// An Authenticode signature is found through the security entry of the program's data
// directory: a file offset and a size, which signing tools put after everything else.
unsigned long long SignatureSize(const Bytes &file, unsigned long long packageEnd) {
    // Without the DOS header's MZ and room for the e_lfanew field at offset 60, the file counts as
    // unsigned.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z')
        return 0;
    // For example, e_lfanew 128 puts the security entry at 128 + 24 + 96 + 32 = 280, after the
    // four 8-byte directory entries before it.
    unsigned long long pe = Uint32At(file, 60);
    // PE32: the optional header follows the 24 bytes of signature and file header; its data
    // directory starts 96 bytes in, and the security entry is the fifth.
    const unsigned long long entry = pe + 24 + 96 + 4 * 8;
    // The PE signature, the PE32 optional-header magic and the whole security entry must lie
    // inside the file, or the file counts as unsigned.
    if (pe + 26 > file.size() || Uint32At(file, pe) != 0x00004550 || entry + 8 > file.size() ||
        (file[pe + 24] | (file[pe + 25] << 8)) != 0x10B)
        return 0;
    unsigned long long offset = Uint32At(file, entry), size = Uint32At(file, entry + 4);
    // A signature is counted only when it is non-empty, starts no earlier than the package's end
    // and ends inside the file. So otherAfter_ below can never wrap.
    return size > 0 && offset >= packageEnd && offset + size <= file.size() ? size : 0;
}

// The texts and names as stored, one after the other, for telling their code page.
std::string StoredTextBytes(const unsigned char *block, unsigned length) {
    std::string bytes;
    char *stored[TEXT_COUNT];
    unsigned listStart = 0;
    if (!ReadHeaderTexts(block, length, stored, &listStart))
        return bytes;
    // Each text, then each name, is followed by a line end, so that all stored bytes feed the code
    // page guess; each text is freed once copied.
    for (char *text : stored) {
        bytes += std::string(text) + "\n";
        std::free(text);
    }
    ForEachStoredEntry(block + listStart, length - listStart,
                       [&](const std::string &name, const unsigned char *, unsigned) {
                           bytes += name + "\n";
                       });
    return bytes;
}

std::string CodePageNote(const std::string &bytes, int *codePage) {
    std::vector<int> likely = LikelyCodePages(bytes);
    if (likely.empty())
        return std::string();
    *codePage = likely.front();
    std::vector<int> doubleByte = DoubleByteCodePagesOf(bytes);
    std::string why;
    // The chosen page is removed from the double-byte list, so the note's parenthesis names only
    // the other pages.
    if (std::find(doubleByte.begin(), doubleByte.end(), *codePage) != doubleByte.end()) {
        doubleByte.erase(std::find(doubleByte.begin(), doubleByte.end(), *codePage));
        why = "in which they form valid double-byte characters" +
              (doubleByte.empty() ? std::string()
                                  : " (as they also do in " + CodePageList(doubleByte) + ")");
    } else {
        why = "which they look like" +
              (doubleByte.empty() ? std::string()
                                  : " (they would also form double-byte characters in " +
                                        CodePageList(doubleByte) + ")");
    }
    return "its texts or names hold bytes above 0x7F and no --codepage was given: they are "
           "read in " + CodePageName(*codePage) + ", " + why +
           "; give --codepage if they look wrong";
}

} // namespace

LoadedPackage::LoadedPackage(const fs::path &installer, std::optional<int> codePage) {
    std::string where = ShowPath(installer);
    Bytes file = ReadFileBytes(installer);
    // The file must hold at least the stub region and the 4-byte packed size P.
    if (file.size() < PACKAGE_OFFSET + 4)
        Fail(where,
             "no package (the file ends before offset " + std::to_string(PACKAGE_OFFSET + 4) + ")");
    unsigned packedSize = Uint32At(file, PACKAGE_OFFSET);
    // The packed form starts with the 4-byte decompressed size U, so anything under 4 bytes cannot
    // be a package.
    if (packedSize < 4)
        Fail(where, "no package (packed size " + std::to_string(packedSize) + ")");
    // Subtracting from the file size, which the check above bounds, avoids the overflow that
    // adding PACKAGE_OFFSET + 4 to packedSize could cause.
    if (packedSize > file.size() - (PACKAGE_OFFSET + 4))
        Fail(where, "no package (the packed size " + std::to_string(packedSize) +
                        " runs past the end of the file)");
    fileSize_ = file.size();
    packedSize_ = packedSize;
    stubRegion_.assign(file.begin(), file.begin() + PACKAGE_OFFSET);
    const unsigned long long packageEnd = PACKAGE_OFFSET + 4ull + packedSize;
    signatureSize_ = SignatureSize(file, packageEnd);
    // For example, a package ending at 1001 with the signature at 1008 leaves 7 bytes; when they
    // are all zero, the check below treats them as signing padding.
    otherAfter_ = fileSize_ - packageEnd - signatureSize_;
    // Signing pads the file to a multiple of 8 bytes before the signature.
    if (signatureSize_ > 0 && otherAfter_ < 8 &&
        std::all_of(file.begin() + static_cast<long>(packageEnd),
                    file.begin() + static_cast<long>(packageEnd + otherAfter_),
                    [](unsigned char byte) { return byte == 0; }))
        otherAfter_ = 0;

    unsigned produced = 0;
    // The inflated block's ownership passes to Parse below, which keeps it in package_ for the
    // destructor to release.
    unsigned char *block =
        DecompressPackage(file.data() + PACKAGE_OFFSET + 4, packedSize, &produced);
    if (!block)
        Fail(where, "the package is damaged: it does not decompress");
    int used = codePage.value_or(DEFAULT_CODE_PAGE);
    // Without a given page, the note may replace the default with the likeliest page for the
    // stored bytes.
    if (!codePage)
        codePageNote_ = CodePageNote(StoredTextBytes(block, produced), &used);
    Parse(block, produced, where, used);
}

LoadedPackage::LoadedPackage(const Bytes &block, const std::string &where, int codePage) {
    // The loader owns what it parses and frees it with free(), as it does the inflated block.
    unsigned char *copy = static_cast<unsigned char *>(std::malloc(block.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::copy(block.begin(), block.end(), copy);
    // This path leaves fileSize_ at 0, which DescribePackage uses to skip the installer and
    // package lines.
    Parse(copy, static_cast<unsigned>(block.size()), where, codePage);
}

void LoadedPackage::Parse(unsigned char *block, unsigned produced, const std::string &where,
                          int codePage) {
    codePage_ = codePage;
    // Block and page go to the installer's own parser, which fills package_ with the listed
    // entries and safe names.
    if (!ParsePackageBlock(block, produced, static_cast<unsigned>(codePage), &package_))
        Fail(where, "the package is damaged: its texts run past its end");

    // The loader's copies of the information and licence texts are already filtered: read
    // them again as stored.
    char *stored[TEXT_COUNT];
    unsigned listStart = 0;
    // On failure the stored texts stay empty and storedCount_ 0.
    if (ReadHeaderTexts(package_.block, package_.blockLength, stored, &listStart)) {
        for (int text = 0; text < TEXT_COUNT; ++text) {
            texts_[text] = stored[text];
            std::free(stored[text]);
        }
        // Saved before the read below advances listStart, so listStart_ points at the entry count,
        // which is where ForEachStoredEntry begins.
        listStart_ = listStart;
        ByteSpan span = {package_.block, package_.blockLength};
        unsigned count = 0;
        // A count that is negative as an int (above INT32_MAX) is ignored, leaving storedCount_ at
        // 0.
        if (ReadUint32(&span, &listStart, &count) && static_cast<int>(count) > 0)
            storedCount_ = static_cast<int>(count);
    }
}

LoadedPackage::~LoadedPackage() {
    ReleasePackage(&package_);
}

std::string UnlistedNote(const LoadedPackage &package) {
    // For example, 5 stored and 3 listed give "2 stored entries"; stored below listed gives
    // nothing.
    int unlisted = package.storedCount() - package.listedCount();
    if (unlisted <= 0)
        return std::string();
    return std::to_string(unlisted) + (unlisted == 1 ? " stored entry" : " stored entries") +
           " the installer leaves out (no image decodes, or the entry is damaged)";
}

bool ForEachStoredEntry(const unsigned char *list, unsigned length,
                        const std::function<void(const std::string &, const unsigned char *,
                                                 unsigned)> &visit) {
    // The loader's own walk, entry by entry: a field past the end, or a name longer than an
    // entry holds, ends the list.
    ByteSpan span = {list, length};
    ReadOffset offset = 0;
    unsigned count = 0;
    // A list too short for its count is damaged unless it is empty.
    if (!ReadUint32(&span, &offset, &count))
        return length == 0;
    // A count above INT32_MAX visits nothing and still returns true.
    for (unsigned index = 0; index < count && static_cast<int>(count) > 0; ++index) {
        unsigned nameLength = 0, fileSize = 0;
        const unsigned char *name = nullptr, *file = nullptr;
        // Each field is read only when the one before it was. The name and file pointers point
        // into list, not copies.
        bool whole = ReadUint32(&span, &offset, &nameLength) &&
                     (name = TakeBytes(&span, &offset, nameLength)) != nullptr &&
                     ReadUint32(&span, &offset, &fileSize) &&
                     (file = TakeBytes(&span, &offset, fileSize)) != nullptr;
        if (!whole)
            return false;
        // The name is cut at its first NUL, or is all nameLength bytes without one.
        std::string shown(reinterpret_cast<const char *>(name),
                          std::find(name, name + nameLength, '\0') - name);
        // The limit applies after the cut, so a long name field with an early NUL still passes.
        if (shown.size() > ENTRY_NAME_MAX)
            return false;
        // Entries before a damaged one have already been visited when false is returned.
        visit(shown, file, fileSize);
    }
    return true;
}

std::vector<std::string> UnlistedEntries(const LoadedPackage &package, int codePage) {
    std::vector<std::string> lines;
    if (package.storedCount() <= package.listedCount())
        return lines;
    int index = 0;
    bool whole = ForEachStoredEntry(
        package.storedList(), package.storedListLength(),
        [&](const std::string &name, const unsigned char *file, unsigned fileSize) {
            // Counts every entry walked, so after damage index + 1 is the entry where the walk
            // stopped. For example, three whole entries give "entry 4".
            ++index;
            // A file under 4 bytes gets its reason without being handed to LeftOutReason.
            std::string reason = fileSize < 4 ? "smaller than 4 bytes: no cursor"
                                              : LeftOutReason(Bytes(file, file + fileSize));
            // An empty reason marks an entry the installer lists, which has no line here.
            if (reason.empty())
                return;
            char head[64];
            std::snprintf(head, sizeof head, "%-8s %10u bytes  ",
                          IsAnimatedFile(file, fileSize) ? "animated" : "static", fileSize);
            lines.push_back(head + PackageTextToUtf8(name, codePage) + "  (" + reason + ")");
        });
    if (!whole)
        lines.push_back("entry " + std::to_string(index + 1) + " of " +
                        std::to_string(package.storedCount()) +
                        " on: the entry list is damaged there (a field runs past the package's "
                        "end, or a name is longer than " + std::to_string(ENTRY_NAME_MAX) +
                        " bytes)");
    return lines;
}

std::string DescribePackage(const LoadedPackage &package,
                            const std::optional<InstallerLanguage> &language) {
    const int codePage = package.codePage();
    std::string out;
    for (int text = 0; text < TEXT_COUNT; ++text) {
        std::string key = TextKeyName(static_cast<PackageText>(text));
        const std::string &stored = package.storedText(static_cast<PackageText>(text));
        // Only the information and licence texts go through the language filter, and only when a
        // language is given.
        bool filtered = language && (text == TEXT_INFORMATION || text == TEXT_AGREEMENT);
        std::string value = PackageTextToUtf8(
            filtered ? FilterForLanguage(stored, language->code) : stored, codePage);
        // Only one final line end is dropped: "a\n\n" becomes "a\n" and still shows two lines.
        if (!value.empty() && value.back() == '\n')
            value.pop_back(); // a final line end is no line of its own
        // A text that was stored but that the filter empties is reported as missing in that
        // language, not as absent.
        if (filtered && value.empty() && !stored.empty()) {
            out += key + ": (none in " + language->name + "; the installer shows no " + key +
                   " page)\n";
        } else if (value.empty()) {
            out += key + ": (none" +
                   (text == TEXT_TITLE
                        ? std::string("; the installer shows \"") + DEFAULT_PACKAGE_TITLE + "\")"
                        : ")") +
                   "\n";
        } else if (value.find('\n') == std::string::npos) {
            out += key + ": " + value + "\n";
        } else {
            out += key + ":\n";
            size_t start = 0;
            // Using <= prints the empty line after a kept line end: for "a\n", start reaches 2 ==
            // size and prints "" before stopping at 3.
            while (start <= value.size()) {
                size_t end = value.find('\n', start);
                if (end == std::string::npos)
                    end = value.size();
                out += "    " + value.substr(start, end - start) + "\n";
                start = end + 1;
            }
        }
    }
    // Zero only for a package loaded from memory, which has no installer file around it.
    if (package.fileSize() > 0) {
        out += "installer: " + std::to_string(package.fileSize()) + " bytes, " +
               (package.signatureSize() > 0
                    ? "signed (an Authenticode signature of " +
                          std::to_string(package.signatureSize()) + " bytes, not verified here)"
                    : std::string("not signed"));
        if (package.otherBytesAfterPackage() > 0)
            out += "; " + std::to_string(package.otherBytesAfterPackage()) +
                   " other bytes after the package, which the installer never reads";
        out += "\npackage: " + std::to_string(package.packedSize()) + " bytes, packed from " +
               std::to_string(package.blockLength()) + "\n";
    }
    out += "code page: " + std::to_string(codePage) + "\n";
    out += "total size: " + std::to_string(package.totalSize()) + " bytes\n";
    out += "entries: " + std::to_string(package.listedCount()) + "\n";
    char line[64];
    // The listed entries form a singly linked list ending at null.
    for (const CursorEntry *entry = package.entries(); entry; entry = entry->next) {
        std::snprintf(line, sizeof line, "    %-8s %10u bytes  ",
                      entry->animated ? "animated" : "static", entry->fileSize);
        out += line + PackageTextToUtf8(entry->name, codePage) + "\n";
    }
    // Gives the same count UnlistedNote computes; the lines under it come from walking the stored
    // list again.
    int unlisted = package.storedCount() - package.listedCount();
    if (unlisted > 0) {
        out += "not listed: " + std::to_string(unlisted) +
               (unlisted == 1 ? " stored entry" : " stored entries") +
               " the installer leaves out:\n";
        for (const std::string &line : UnlistedEntries(package, codePage))
            out += "    " + line + "\n";
    }
    return out;
}

} // namespace pointwright
