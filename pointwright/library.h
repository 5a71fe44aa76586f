// What an author puts into a library: its texts, its code page and its cursor files, read
// from a library description file or gathered from command line options.
#ifndef POINTWRIGHT_LIBRARY_H
#define POINTWRIGHT_LIBRARY_H

#include "package/format.h"
#include "pointwright/text.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pointwright {

struct AuthorText {
    std::string utf8;
    TextOrigin origin;
    bool given = false;
    std::filesystem::path file; // the text file it was read from; empty for a line's value
};

// The name a description gives the cursor of the line before ("name = ..."): the entry's
// name in place of its file's; empty for the file's.
struct CursorName {
    std::string utf8;
    std::string where; // description:line
};

struct LibrarySource {
    AuthorText texts[TEXT_COUNT]; // indexed by PackageText
    std::optional<int> codePage;
    std::vector<std::filesystem::path> cursors; // in package order
    std::vector<CursorName> cursorNames;        // one for each of cursors, or none at all
    std::string where;                          // what to name for a whole-library problem
    std::filesystem::path description;          // the description file; empty for options
    // What was wrong in it (bad lines, unreadable text files), one line each: reported with
    // the problems of its cursors, so that an author sees them all at once.
    std::vector<std::string> problems;
};

// The keys of a description and the options of the command line share these names.
const char *TextKeyName(PackageText text);

// Titles and the like fit on the key's line; the longer texts (about, information and
// licence) live in files of their own.
bool IsFileText(int text);

// Reads a library description (format in README.md). Paths in it are taken relative to the
// description's folder, and the about, information and licence files are read here. Text
// files that are not UTF-8 (nor UTF-16 with a BOM) are read in textEncoding when one is
// given. Fails when the file cannot be read; its bad lines go into problems.
LibrarySource ReadLibraryDescription(const std::filesystem::path &file,
                                     const std::optional<int> &textEncoding = std::nullopt);

// Reads an author's text file for a package text, as ReadLibraryDescription reads them.
AuthorText ReadAuthorTextFile(const std::filesystem::path &file,
                              const std::optional<int> &textEncoding = std::nullopt);

} // namespace pointwright

#endif
