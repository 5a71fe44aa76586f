#include "pointwright/package_reader.h"

#include "core/reader.h"
#include "pointwright/build.h"
#include "pointwright/failure.h"
#include "pointwright/library.h"
#include "pointwright/text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

unsigned Uint32At(const Bytes &bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<unsigned>(bytes[at + 3]) << 24);
}

} // namespace

LoadedPackage::LoadedPackage(const fs::path &installer, int codePage) {
    std::string where = ShowPath(installer);
    Bytes file = ReadFileBytes(installer);
    if (file.size() < PACKAGE_OFFSET + 4)
        Fail(where,
             "no package (the file ends before offset " + std::to_string(PACKAGE_OFFSET + 4) + ")");
    unsigned packedSize = Uint32At(file, PACKAGE_OFFSET);
    if (packedSize < 4)
        Fail(where, "no package (packed size " + std::to_string(packedSize) + ")");
    if (packedSize > file.size() - (PACKAGE_OFFSET + 4))
        Fail(where, "no package (the packed size " + std::to_string(packedSize) +
                        " runs past the end of the file)");

    unsigned produced = 0;
    unsigned char *block =
        DecompressPackage(file.data() + PACKAGE_OFFSET + 4, packedSize, &produced);
    if (!block)
        Fail(where, "the package is damaged: it does not decompress");
    Parse(block, produced, where, codePage);
}

LoadedPackage::LoadedPackage(const Bytes &block, const std::string &where, int codePage) {
    // The loader owns what it parses and frees it with free(), as it does the inflated block.
    unsigned char *copy = static_cast<unsigned char *>(std::malloc(block.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::copy(block.begin(), block.end(), copy);
    Parse(copy, static_cast<unsigned>(block.size()), where, codePage);
}

void LoadedPackage::Parse(unsigned char *block, unsigned produced, const std::string &where,
                          int codePage) {
    if (!ParsePackageBlock(block, produced, static_cast<unsigned>(codePage), &package_))
        Fail(where, "the package is damaged: its texts run past its end");

    // The loader's copies of the information and licence texts are already filtered: read
    // them again as stored.
    char *stored[TEXT_COUNT];
    unsigned listStart = 0;
    if (ReadHeaderTexts(package_.block, package_.blockLength, stored, &listStart)) {
        for (int text = 0; text < TEXT_COUNT; ++text) {
            texts_[text] = stored[text];
            std::free(stored[text]);
        }
        listStart_ = listStart;
        ByteSpan span = {package_.block, package_.blockLength};
        unsigned count = 0;
        if (ReadUint32(&span, &listStart, &count) && static_cast<int>(count) > 0)
            storedCount_ = static_cast<int>(count);
    }
}

LoadedPackage::~LoadedPackage() {
    ReleasePackage(&package_);
}

std::string UnlistedNote(const LoadedPackage &package) {
    int unlisted = package.storedCount() - package.listedCount();
    if (unlisted <= 0)
        return std::string();
    return std::to_string(unlisted) + (unlisted == 1 ? " stored entry" : " stored entries") +
           " the installer leaves out (no image decodes, or the entry is damaged)";
}

std::vector<std::string> UnlistedEntries(const LoadedPackage &package, int codePage) {
    std::vector<std::string> lines;
    if (package.storedCount() <= package.listedCount())
        return lines;
    // The loader's own walk, entry by entry, with its reasons for passing one over.
    ByteSpan list = {package.storedList(), package.storedListLength()};
    ReadOffset offset = 4;
    for (int index = 0; index < package.storedCount(); ++index) {
        unsigned nameLength = 0, fileSize = 0;
        const unsigned char *name = nullptr, *file = nullptr;
        bool whole = ReadUint32(&list, &offset, &nameLength) &&
                     (name = TakeBytes(&list, &offset, nameLength)) != nullptr &&
                     ReadUint32(&list, &offset, &fileSize) &&
                     (file = TakeBytes(&list, &offset, fileSize)) != nullptr;
        std::string number = "entry " + std::to_string(index + 1);
        if (!whole) {
            lines.push_back(
                number + " of " + std::to_string(package.storedCount()) +
                " on: the entry list is damaged there (it runs past the package's end)");
            break;
        }
        std::string shownName(reinterpret_cast<const char *>(name),
                              std::find(name, name + nameLength, '\0') - name);
        if (shownName.size() > ENTRY_NAME_MAX) {
            lines.push_back(number + " of " + std::to_string(package.storedCount()) +
                            " on: the entry list ends at a name longer than " +
                            std::to_string(ENTRY_NAME_MAX) + " bytes");
            break;
        }
        std::string reason;
        if (fileSize < 4)
            reason = "smaller than 4 bytes: no cursor";
        else
            reason = LeftOutReason(Bytes(file, file + fileSize));
        if (reason.empty())
            continue;
        char head[64];
        std::snprintf(head, sizeof head, "%-8s %10u bytes  ",
                      fileSize >= 4 && std::memcmp(file, "RIFF", 4) == 0 ? "animated" : "static",
                      fileSize);
        lines.push_back(head + PackageTextToUtf8(shownName, codePage) + "  (" + reason + ")");
    }
    return lines;
}

std::string DescribePackage(const LoadedPackage &package, int codePage,
                            const std::optional<InstallerLanguage> &language) {
    std::string out;
    for (int text = 0; text < TEXT_COUNT; ++text) {
        std::string key = TextKeyName(static_cast<PackageText>(text));
        const std::string &stored = package.storedText(static_cast<PackageText>(text));
        bool filtered = language && (text == TEXT_INFORMATION || text == TEXT_AGREEMENT);
        std::string value = PackageTextToUtf8(
            filtered ? FilterForLanguage(stored, language->code) : stored, codePage);
        if (!value.empty() && value.back() == '\n')
            value.pop_back(); // a final line end is no line of its own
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
            while (start <= value.size()) {
                size_t end = value.find('\n', start);
                if (end == std::string::npos)
                    end = value.size();
                out += "    " + value.substr(start, end - start) + "\n";
                start = end + 1;
            }
        }
    }
    out += "total size: " + std::to_string(package.totalSize()) + " bytes\n";
    out += "entries: " + std::to_string(package.listedCount()) + "\n";
    char line[64];
    for (const CursorEntry *entry = package.entries(); entry; entry = entry->next) {
        std::snprintf(line, sizeof line, "    %-8s %10u bytes  ",
                      entry->animated ? "animated" : "static", entry->fileSize);
        out += line + PackageTextToUtf8(entry->name, codePage) + "\n";
    }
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

void ExtractPackage(const LoadedPackage &package, int codePage, const fs::path &folder) {
    struct Planned {
        fs::path path;
        std::string bytes;
    };
    std::vector<Planned> plan;
    static const char *const TextFiles[TEXT_COUNT] = {
        "title.txt", "subtitle.txt",    "author.txt", "website.txt",
        "about.txt", "information.txt", "licence.txt"};
    for (int text = 0; text < TEXT_COUNT; ++text) {
        const std::string &stored = package.storedText(static_cast<PackageText>(text));
        if (!stored.empty())
            plan.push_back({folder / TextFiles[text], PackageTextToUtf8(stored, codePage)});
    }
    // Two entries may share a name; the installer numbers the later ones, and so does this.
    std::set<std::string> taken;
    for (const CursorEntry *entry = package.entries(); entry; entry = entry->next) {
        std::string name = PackageTextToUtf8(entry->name, codePage);
        std::string extension = entry->animated ? ".ani" : ".cur";
        std::string candidate = name + extension;
        for (int number = 2; taken.count(LowerAscii(candidate)); ++number)
            candidate = name + " (" + std::to_string(number) + ")" + extension;
        taken.insert(LowerAscii(candidate));
        plan.push_back(
            {folder / PathFromUtf8(candidate),
             std::string(reinterpret_cast<const char *>(package.fileOf(*entry)), entry->fileSize)});
    }

    std::error_code error;
    for (const Planned &file : plan)
        if (fs::exists(file.path, error) || fs::is_symlink(file.path, error))
            Fail(ShowPath(file.path), "already exists; pointwright never overwrites a file");
    // All or nothing: a failure or an interruption half way takes back what was written,
    // so that the same command can simply be run again.
    NewFiles made;
    made.MakeFolders(folder);
    for (const Planned &file : plan)
        made.Write(file.path, file.bytes);
    made.Keep();
}

} // namespace pointwright
