// pointwright extract: an installer's library back on disk as an author keeps it, a
// description with its texts and cursor files, from which build makes the same installer.
#include "package/names.h"
#include "pointwright/build.h"
#include "pointwright/embedded_stub.h"
#include "pointwright/failure.h"
#include "pointwright/library.h"
#include "pointwright/package_reader.h"
#include "pointwright/package_writer.h"
#include "pointwright/text.h"

#include <cstring>
#include <set>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

const char *const LeftOutFolder = "left-out";

// A file to write: a text made here, or a cursor file as the package's block holds it.
struct Planned {
    fs::path path;
    std::string text;
    const unsigned char *bytes = nullptr;
    size_t size = 0;
};

// A value a description line can hold as it is: one line without blanks at its ends.
bool FitsLine(const std::string &value) {
    return !value.empty() && value.find_first_of("\r\n") == std::string::npos &&
           value.find_first_not_of(" \t") == 0 && value.find_last_not_of(" \t") == value.size() - 1;
}

// What build stores for text, or nothing when it cannot store it.
bool Stored(const std::string &utf8, int codePage, LineEnds lineEnds, std::string &stored) {
    try {
        stored = EncodeAuthorText(utf8, codePage, TextOrigin{"", 0}, lineEnds);
        return true;
    } catch (const Failure &) {
        return false;
    }
}

// The installer's stub is the one built into this pointwright when the bytes before the
// package are that stub and zeros.
bool HasBuiltInStub(const Bytes &region) {
    if (region.size() < EmbeddedStubSize ||
        std::memcmp(region.data(), EmbeddedStub, EmbeddedStubSize) != 0)
        return false;
    for (size_t i = EmbeddedStubSize; i < region.size(); ++i)
        if (region[i])
            return false;
    return true;
}

struct StoredEntry {
    std::string name; // as stored
    const unsigned char *file;
    unsigned size;
};

} // namespace

std::vector<std::string> ExtractPackage(const LoadedPackage &package, const fs::path &folder,
                                        const std::string &installer,
                                        std::vector<std::string> *written) {
    const int codePage = package.codePage();
    std::vector<Planned> plan;
    std::vector<std::string> warnings, differs;
    PackageContent rebuilt; // what build makes of library.txt, to compare with the package
    bool rebuildable = true;
    const fs::path description = folder / "library.txt";
    std::string lines = "# The library of " + fs::path(installer).filename().u8string() +
                        ", written by pointwright extract; 'pointwright build library.txt'\n"
                        "# makes the same installer again.\n";

    for (int text = 0; text < TEXT_COUNT; ++text) {
        const std::string key = TextKeyName(static_cast<PackageText>(text));
        const std::string &stored = package.storedText(static_cast<PackageText>(text));
        if (stored.empty()) {
            if (text == TEXT_TITLE)
                differs.push_back("the installer has no title, and build requires one");
            continue;
        }
        const std::string utf8 = PackageTextToUtf8(stored, codePage);
        const bool longText = IsFileText(text);
        if (!longText && FitsLine(utf8)) {
            lines += key + " = " + utf8 + "\n";
        } else {
            const std::string textFile = key + ".txt";
            lines += key + (longText ? " = " : "-file = ") + textFile + "\n";
            plan.push_back({folder / textFile, utf8});
        }
        if (!Stored(utf8, codePage, LineEnds::CrLf, rebuilt.texts[text]) ||
            rebuilt.texts[text] != stored) {
            differs.push_back("the " + key + " does not come back the same from UTF-8 (line "
                              "ends other than CR LF, or bytes code page " +
                              std::to_string(codePage) + " does not define)");
            rebuildable = false;
        }
    }
    lines += "codepage = " + std::to_string(codePage) + "\n";

    std::vector<StoredEntry> entries;
    bool whole = ForEachStoredEntry(
        package.storedList(), package.storedListLength(),
        [&](const std::string &name, const unsigned char *file, unsigned size) {
            entries.push_back({name, file, size});
        });
    if (!whole)
        differs.push_back("its entry list is damaged after entry " +
                          std::to_string(entries.size()));
    // The installer lists every stored entry whose file yields an image; with as many
    // listed as stored, none needs decoding again.
    const bool allListed = package.storedCount() == package.listedCount();
    std::set<std::string> taken, takenLeftOut;
    int leftOut = 0;
    for (size_t index = 0; index < entries.size(); ++index) {
        const StoredEntry &entry = entries[index];
        const Bytes file(entry.file, entry.file + entry.size);
        // Why the installer leaves the entry out: empty for one it lists, and for one too small
        // to be a cursor file at all.
        const std::string leftOutReason =
            allListed || entry.size < 4 ? std::string() : LeftOutReason(file);
        const bool listed = allListed || (entry.size >= 4 && leftOutReason.empty());
        if (!listed && !IsCursorFile(file)) {
            warnings.push_back(installer + ": entry " + std::to_string(index + 1) +
                               " is no cursor file, which build would store: it is not extracted");
            differs.push_back("entry " + std::to_string(index + 1) + " is not extracted");
            rebuildable = false;
            continue;
        }
        // Under the name the installer writes it, numbered as the installer numbers a name
        // another file has already.
        char safe[ENTRY_NAME_SIZE] = {};
        std::memcpy(safe, entry.name.data(), entry.name.size());
        MakeSafeFileName(safe, sizeof safe, static_cast<unsigned>(codePage));
        std::string stem = PackageTextToUtf8(safe, codePage);
        // No description line could give a file name with blanks in front.
        const size_t first = stem.find_first_not_of(' ');
        stem = first == std::string::npos ? "(untitled)" : stem.substr(first);
        const std::string extension = IsAnimatedFile(entry.file, entry.size) ? ".ani" : ".cur";
        std::set<std::string> &names = listed ? taken : takenLeftOut;
        std::string fileName = stem + extension;
        for (int number = 2; names.count(LowerAscii(fileName)); ++number)
            fileName = stem + " (" + std::to_string(number) + ")" + extension;
        names.insert(LowerAscii(fileName));
        const std::string relative = listed ? fileName : std::string(LeftOutFolder) + "/" + fileName;
        plan.push_back({folder / PathFromUtf8(relative), std::string(), entry.file, entry.size});
        if (!listed) {
            ++leftOut;
            lines += "# The installer leaves this cursor out: " + leftOutReason + ".\n";
        }
        lines += "cursor = " + relative + "\n";
        // The stored name, where the file's name would give another.
        const std::string name = PackageTextToUtf8(entry.name, codePage);
        const std::string fileStem = fs::path(PathFromUtf8(fileName)).stem().u8string();
        std::string storedName;
        if (name != fileStem) {
            if (FitsLine(name))
                lines += "name = " + name + "\n";
            else
                differs.push_back("the name of entry " + std::to_string(index + 1) +
                                  " has blanks at its ends or is empty, which no description "
                                  "line can give");
        }
        if (!Stored(FitsLine(name) ? name : fileStem, codePage, LineEnds::Keep, storedName) ||
            storedName != entry.name) {
            if (FitsLine(name))
                differs.push_back("the name of entry " + std::to_string(index + 1) +
                                  " does not come back the same from UTF-8");
            rebuildable = false;
        }
        if (rebuildable)
            rebuilt.entries.push_back({storedName, file});
    }
    if (leftOut > 0)
        warnings.push_back(installer + ": " + std::to_string(leftOut) +
                           (leftOut == 1 ? " stored cursor" : " stored cursors") +
                           " the installer leaves out (no image decodes) " +
                           (leftOut == 1 ? "is" : "are") + " written into " +
                           ShowPath(folder / LeftOutFolder) +
                           "; build stores them again only with --keep-undecodable");
    if (!package.stubRegion().empty() && !HasBuiltInStub(package.stubRegion()))
        differs.push_back("its stub is not the one built into this pointwright (build with the "
                          "same --stub)");
    // Whatever else differs, the package's own bytes tell.
    if (rebuildable && differs.empty()) {
        Bytes block = LayOutPackageBlock(rebuilt, installer);
        if (block.size() != package.blockLength() ||
            std::memcmp(block.data(), package.block(), block.size()) != 0)
            differs.push_back("its package is laid out otherwise than pointwright lays one out");
    }
    rebuilt = PackageContent();
    for (const std::string &reason : differs)
        warnings.push_back(ShowPath(description) + ": builds an installer that differs from " +
                           installer + ": " + reason);
    plan.insert(plan.begin(), {description, lines});

    std::error_code error;
    for (const Planned &file : plan)
        if (fs::exists(file.path, error) || fs::is_symlink(file.path, error))
            Fail(ShowPath(file.path), "already exists; pointwright never overwrites a file");
    // All or nothing: a failure or an interruption half way takes back what was written,
    // so that the same command can simply be run again.
    NewFiles made;
    made.MakeFolders(folder);
    if (leftOut > 0)
        made.MakeFolders(folder / LeftOutFolder);
    for (const Planned &file : plan)
        if (file.bytes)
            made.Write(file.path, file.bytes, file.size);
        else
            made.Write(file.path, file.text.data(), file.text.size());
    made.Keep();
    if (written)
        for (const Planned &file : plan)
            written->push_back(ShowPath(file.path));
    return warnings;
}

} // namespace pointwright
