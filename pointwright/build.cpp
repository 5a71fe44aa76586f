#include "pointwright/build.h"

#include "cursors/preview.h"
#include "package/names.h"
#include "package/package.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"
#include "pointwright/languages.h"
#include "pointwright/package_writer.h"
#include "pointwright/text.h"

#include <cstring>
#include <map>
#include <utility>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// Why the installer's own decoder finds no image in a file, said for the author; empty when
// it finds one. Such a file is left out of the installer, which the author would otherwise
// only find out there.
std::string NoImageReasonText(const Bytes &file) {
    switch (ExplainNoImage(file.data(), static_cast<unsigned>(file.size()))) {
    case NO_IMAGE_NONE: return "";
    case NO_IMAGE_NOT_A_CURSOR: return "its structure is not one the installer reads";
    case NO_IMAGE_EMPTY: return "it names no image (an empty directory, or no animation step "
                                "that shows a frame)";
    case NO_IMAGE_OUTSIDE_FILE: return "its images run past the end of the file or frame";
    case NO_IMAGE_UNKNOWN_KIND: return "it holds no image of a kind the installer reads "
                                       "(a 40-byte bitmap header or a PNG stream)";
    case NO_IMAGE_BAD_BITMAP: return "its bitmap headers give a zero, negative or too large size";
    case NO_IMAGE_PNG_UNSUPPORTED: return "its PNG images have 16-bit samples or are interlaced, "
                                          "which the installer does not show";
    case NO_IMAGE_PNG_DAMAGED: return "its PNG images are damaged";
    default: return "memory ran out while reading it";
    }
}

} // namespace

PackageEntry ReadCursorEntry(const fs::path &path, int codePage,
                             std::vector<std::string> &warnings) {
    std::string where = ShowPath(path);
    PackageEntry entry;
    entry.file = ReadFileBytes(path);
    if (!IsCursorFile(entry.file))
        Fail(where, "not a cursor file");

    entry.name = EntryName(path, codePage);
    char safe[ENTRY_NAME_SIZE] = {};
    std::memcpy(safe, entry.name.data(), entry.name.size());
    MakeSafeFileName(safe, sizeof safe);
    if (entry.name != safe)
        warnings.push_back(where + ": the installer will write \"" +
                           PackageTextToUtf8(entry.name, codePage) + "\" as \"" +
                           PackageTextToUtf8(safe, codePage) + "\"");
    const std::string why = NoImageReasonText(entry.file);
    if (!why.empty())
        warnings.push_back(where + ": the installer can decode no image from this file and will "
                                   "leave it out: " + why);
    return entry;
}

std::string EntryName(const fs::path &cursor, int codePage) {
    std::string where = ShowPath(cursor);
    std::string name =
        EncodeAuthorText(cursor.stem().u8string(), codePage, TextOrigin{where, 0}, LineEnds::Keep);
    if (name.size() > ENTRY_NAME_MAX)
        Fail(where, "the name is " + std::to_string(name.size()) + " bytes in code page " +
                        std::to_string(codePage) + ", more than the " +
                        std::to_string(ENTRY_NAME_MAX) + " an entry can hold");
    return name;
}

std::vector<std::string> BuildInstaller(const BuildRequest &request) {
    const LibrarySource &library = request.library;
    int codePage = request.codePage.value_or(library.codePage.value_or(DEFAULT_CODE_PAGE));
    std::vector<std::string> warnings;

    if (library.texts[TEXT_TITLE].utf8.empty())
        Fail(library.where, "no title: a library needs one");
    if (library.cursors.empty())
        Fail(library.where, "no cursor files: a library needs at least one");

    // The stub first: a wrong one is the cheapest mistake to find.
    std::string stubWhere = ShowPath(request.stub);
    Bytes stub = ReadFileBytes(request.stub);
    if (stub.size() > PACKAGE_OFFSET)
        Fail(stubWhere, "the stub is " + std::to_string(stub.size()) + " bytes, more than the " +
                            std::to_string(PACKAGE_OFFSET) + " that fit before the package");

    PackageContent content;
    for (int text = 0; text < TEXT_COUNT; ++text) {
        const AuthorText &source = library.texts[text];
        content.texts[text] =
            EncodeAuthorText(source.utf8, codePage, source.origin, LineEnds::CrLf);
    }
    // Checked as stored, in the code page, since that is what the installer filters.
    for (auto [text, page] : {std::pair{TEXT_INFORMATION, "information"},
                              std::pair{TEXT_AGREEMENT, "licence"}})
        for (std::string &warning :
             LanguageSectionWarnings(content.texts[text], library.texts[text].origin, page))
            warnings.push_back(std::move(warning));
    std::map<std::string, std::string> firstWithName;
    for (const fs::path &path : library.cursors) {
        content.entries.push_back(ReadCursorEntry(path, codePage, warnings));
        std::string key = LowerAscii(content.entries.back().name);
        auto [first, added] = firstWithName.emplace(key, ShowPath(path));
        if (!added)
            warnings.push_back(ShowPath(path) + ": has the same name as " + first->second +
                               "; the installer will give this one a numbered name");
    }

    Bytes block = LayOutPackageBlock(content, library.where);
    Bytes installer = AssembleInstaller(stub, stubWhere, PackBlock(block, library.where));
    WriteFileReplacing(request.output, installer);
    return warnings;
}

} // namespace pointwright
