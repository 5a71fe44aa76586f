// Reading an installer's package back, with the installer's own loader, for inspect and
// extract.
#ifndef POINTWRIGHT_PACKAGE_READER_H
#define POINTWRIGHT_PACKAGE_READER_H

#include "package/package.h"
#include "pointwright/files.h"
#include "pointwright/languages.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pointwright {

class LoadedPackage {
  public:
    // Fails naming the file when it holds no package or a damaged one. Names are made safe
    // as an installer running in codePage makes them.
    LoadedPackage(const std::filesystem::path &installer, int codePage);
    // A decompressed block laid out in memory, loaded as the installer loads its package.
    LoadedPackage(const Bytes &block, const std::string &where, int codePage);
    ~LoadedPackage();
    LoadedPackage(const LoadedPackage &) = delete;
    LoadedPackage &operator=(const LoadedPackage &) = delete;

    // The entries as the installer lists them: in package order, each with the safe name the
    // installer writes it under, leaving out those that yield no preview image.
    const CursorEntry *entries() const { return package_.entries; }
    int listedCount() const { return package_.entryCount; }
    int storedCount() const { return storedCount_; }
    unsigned totalSize() const { return package_.totalSize; }

    // A text as stored, before the installer's language filter and title default: extract
    // must give back every language's sections.
    const std::string &storedText(PackageText text) const { return texts_[text]; }

    // An entry's file as stored (the installer reads it from its package when installing).
    const unsigned char *fileOf(const CursorEntry &entry) const {
        return package_.block + entry.fileOffset;
    }

    // The stored entry list, as the installer reads it: from here to the end of the block.
    const unsigned char *storedList() const { return package_.block + listStart_; }
    unsigned storedListLength() const { return package_.blockLength - listStart_; }

  private:
    // Takes ownership of block, a malloc'ed buffer of at least produced bytes.
    void Parse(unsigned char *block, unsigned produced, const std::string &where, int codePage);

    InstallPackage package_{};
    std::string texts_[TEXT_COUNT];
    int storedCount_ = 0;
    unsigned listStart_ = 0;
};

// Says how many stored entries the installer does not list; empty when there are none.
std::string UnlistedNote(const LoadedPackage &package);

// One line for each stored entry the installer does not list (kind, size, name as stored,
// and why), in package order; empty when it lists them all.
std::vector<std::string> UnlistedEntries(const LoadedPackage &package, int codePage);

// The report of inspect, in UTF-8. With a language, the information and licence texts are
// shown as the installer running in it shows them; without, as stored.
std::string DescribePackage(const LoadedPackage &package, int codePage,
                            const std::optional<InstallerLanguage> &language = std::nullopt);

// Writes each listed cursor as NAME.cur or NAME.ani and each non-empty text as its .txt
// file (UTF-8, LF) into folder, which is created when missing. Fails before writing
// anything when one of the files already exists.
void ExtractPackage(const LoadedPackage &package, int codePage,
                    const std::filesystem::path &folder);

} // namespace pointwright

#endif
