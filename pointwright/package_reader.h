// Reading an installer's package back, with the installer's own loader, for inspect and
// extract.
#ifndef POINTWRIGHT_PACKAGE_READER_H
#define POINTWRIGHT_PACKAGE_READER_H

#include "package/package.h"
#include "pointwright/files.h"
#include "pointwright/languages.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pointwright {

class LoadedPackage {
  public:
    // Fails naming the file when it holds no package or a damaged one. Names are made safe
    // as an installer running in codePage makes them; the package does not record its code
    // page, so without one given the likeliest for its bytes is taken (see codePageNote).
    LoadedPackage(const std::filesystem::path &installer, std::optional<int> codePage);
    // A decompressed block laid out in memory, loaded as the installer loads its package.
    LoadedPackage(const Bytes &block, const std::string &where, int codePage);
    ~LoadedPackage();
    LoadedPackage(const LoadedPackage &) = delete;
    LoadedPackage &operator=(const LoadedPackage &) = delete;

    // The entries as the installer lists them: in package order, each with the safe name the
    // installer writes it under, leaving out those that yield no preview image.
    const CursorEntry *entries() const { return package_.entries; }
    int listedCount() const { return package_.entryCount; }
    int codePage() const { return codePage_; }
    // When no code page was given and the texts or names hold bytes above 0x7F, what the
    // author should know: the code page they are read in, and why; empty otherwise.
    const std::string &codePageNote() const { return codePageNote_; }

    // The installer file around the package: its size, the packed package's, and after the
    // package an Authenticode signature's (0 when unsigned) and any other bytes.
    unsigned long long fileSize() const { return fileSize_; }
    unsigned long long packedSize() const { return packedSize_; }
    unsigned long long signatureSize() const { return signatureSize_; }
    unsigned long long otherBytesAfterPackage() const { return otherAfter_; }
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
    unsigned blockLength() const { return package_.blockLength; }
    const unsigned char *block() const { return package_.block; }
    // The installer's bytes before the package: the stub and its padding (empty for a block
    // loaded from memory).
    const Bytes &stubRegion() const { return stubRegion_; }

  private:
    // Takes ownership of block, a malloc'ed buffer of at least produced bytes.
    void Parse(unsigned char *block, unsigned produced, const std::string &where, int codePage);

    InstallPackage package_{};
    std::string texts_[TEXT_COUNT];
    int storedCount_ = 0;
    unsigned listStart_ = 0;
    int codePage_ = 0;
    std::string codePageNote_;
    unsigned long long fileSize_ = 0, packedSize_ = 0, signatureSize_ = 0, otherAfter_ = 0;
    Bytes stubRegion_;
};

// Calls visit(name as stored, file, its size) for every entry of a stored entry list (as
// storedList() gives it), in order, as far as the list is whole. False when it is damaged.
bool ForEachStoredEntry(const unsigned char *list, unsigned length,
                        const std::function<void(const std::string &name,
                                                 const unsigned char *file,
                                                 unsigned size)> &visit);

// Says how many stored entries the installer does not list; empty when there are none.
std::string UnlistedNote(const LoadedPackage &package);

// One line for each stored entry the installer does not list (kind, size, name as stored,
// and why), in package order; empty when it lists them all.
std::vector<std::string> UnlistedEntries(const LoadedPackage &package, int codePage);

// The report of inspect, in UTF-8, in the package's code page. With a language, the information and licence texts are
// shown as the installer running in it shows them; without, as stored.
std::string DescribePackage(const LoadedPackage &package,
                            const std::optional<InstallerLanguage> &language = std::nullopt);

// Writes the library back into folder (created when missing): library.txt, a description
// from which build makes the same installer again, the text files it names (UTF-8, LF),
// each listed cursor as NAME.cur or NAME.ani under the name the installer writes it, and
// the stored cursors the installer leaves out in folder/left-out. Fails before writing
// anything when one of the files already exists; a failure or an interruption half way
// removes what was written. Returns warnings: whatever keeps library.txt from building
// this very installer, and the cursors left out. installer names the installer in them;
// written, when given, gets the files written.
std::vector<std::string> ExtractPackage(const LoadedPackage &package,
                                        const std::filesystem::path &folder,
                                        const std::string &installer,
                                        std::vector<std::string> *written = nullptr);

} // namespace pointwright

#endif
