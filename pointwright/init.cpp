// pointwright init: a first library description for a folder of cursors, for the author to
// edit and build.
#include "pointwright/init.h"

#include "pointwright/build.h"
#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"
#include "pointwright/inputs.h"
#include "pointwright/library.h"
#include "pointwright/text.h"

#include <algorithm>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// The texts an author usually keeps beside the cursors, by the names they usually have.
struct TextFile {
    // The key written into the description for this text.
    const char *key;
    // Compared with the file name lowered in ASCII letters only; the first name is the one
    // suggested in the commented line when no file matches.
    std::vector<const char *> names;
};
// Rows in the order their lines are written.
const TextFile TextFiles[] = {
    {"about", {"about.txt", "readme.txt", "read me.txt", "readme"}},
    {"information", {"information.txt", "info.txt"}},
    {"licence", {"licence.txt", "license.txt", "licence", "license", "copying.txt", "copying"}},
};

// Path components compared as a folder's files are ordered.
bool PathOrder(const fs::path &a, const fs::path &b) {
    // Walks both paths part by part; the first part that differs decides, by NameOrder.
    auto x = a.begin(), y = b.begin();
    for (; x != a.end() && y != b.end(); ++x, ++y)
        if (x->u8string() != y->u8string())
            return NameOrder(x->u8string(), y->u8string());
    // All parts equal so far: the shorter path comes first, and equal paths give false, as
    // std::sort needs.
    return x == a.end() && y != b.end();
}

// Lexical only, with no link followed; the generic form puts '/' between folders, which the reader
// takes on every system.
std::string Relative(const fs::path &file, const fs::path &from) {
    return fs::path(file).lexically_relative(from).generic_u8string();
}

} // namespace

std::vector<std::string> WriteLibraryDescription(const InitRequest &request, InitSummary *summary) {
    const fs::path &folder = request.folder;
    std::error_code error;
    // error keeps each filesystem call from throwing; a folder that exists but is a file gets its
    // own message.
    if (!fs::is_directory(folder, error))
        Fail(ShowPath(folder), fs::exists(folder, error) ? "is not a folder" : "cannot be read (no such folder)");
    const fs::path output = request.output.empty() ? folder / "library.txt" : request.output;
    RequireFolderFor(output);
    // Cursor and text paths are written relative to the output's folder, because the description
    // is read relative to its own folder.
    const fs::path base = fs::absolute(output, error).parent_path();
    std::vector<std::string> warnings;

    // Every cursor file in the folder and the folders inside it, in name order.
    std::vector<fs::path> cursors;
    // The walk stops at its first error, which is then reported naming the folder.
    for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end;
         item.increment(error)) {
        // An entry whose kind cannot be read is only left out, without ending the walk.
        std::error_code kindError;
        if (!item->is_directory(kindError) && HasCursorExtension(item->path()))
            cursors.push_back(fs::absolute(item->path(), kindError));
    }
    if (error)
        Fail(ShowPath(folder), "cannot be read (" + error.message() + ")");
    if (cursors.empty())
        Fail(ShowPath(folder), "holds no .cur or .ani file, in it or in its folders");
    std::sort(cursors.begin(), cursors.end(), PathOrder);

    // A folder given as '.' or with a trailing separator normalizes to a path ending in a
    // separator, whose filename is empty: for '/x/set/.' the name comes from '/x/set/', giving
    // 'set'.
    std::string title = fs::absolute(folder, error).lexically_normal().filename().u8string();
    if (title.empty() || title == ".")
        title = fs::absolute(folder, error).lexically_normal().parent_path().filename().u8string();
    // Every text the package will hold goes in here, so that the code page chosen can hold all of
    // them.
    std::vector<std::string> names = {title};
    std::string lines = "# The library description of " + ShowPath(folder) +
                        ", written by pointwright init: edit it,\n"
                        "# then 'pointwright check' and 'pointwright build' it. Its keys are "
                        "in pointwright(1).\n"
                        "title = " + title + "\n"
                        "# subtitle = \n# author = \n# website = https://\n";
    for (const TextFile &text : TextFiles) {
        fs::path found;
        // Only the folder itself is searched, not the folders inside it; the first entry in
        // directory order that matches any usual name and reads as text is taken.
        for (const auto &item : fs::directory_iterator(folder, error))
            for (const char *name : text.names)
                if (found.empty() && LowerAscii(item.path().filename().u8string()) == name &&
                    KindOfInput(item.path()) == InputKind::Text)
                    found = fs::absolute(item.path(), error);
        if (found.empty()) {
            lines += std::string("# ") + text.key + " = " + text.names[0] + "\n";
            continue;
        }
        lines += std::string(text.key) + " = " + Relative(found, base) + "\n";
        if (summary)
            summary->texts.push_back(found.filename().u8string() + " as the " + text.key);
        // The text is read only for its characters in the code page choice.
        try {
            names.push_back(ReadAuthorTextFile(found).utf8);
        } catch (const Failure &failure) {
            warnings.push_back(failure.what()); // build will say the same; the line stays
        }
    }
    for (const fs::path &cursor : cursors)
        names.push_back(cursor.stem().u8string());
    // When no code page holds every name, or the first that does is the default, only a commented
    // line is written.
    std::vector<int> holding = CodePagesHolding(names);
    if (!holding.empty() && holding.front() != DEFAULT_CODE_PAGE)
        lines += "codepage = " + std::to_string(holding.front()) + "\n";
    else
        lines += "# codepage = " + std::to_string(DEFAULT_CODE_PAGE) + "\n";
    for (const fs::path &cursor : cursors) {
        const std::string path = Relative(cursor, base);
        // The reader trims blanks from both ends of a value, so such a name could not be read
        // back.
        if (path.find_first_of(" \t") == 0 || path.find_last_of(" \t") == path.size() - 1)
            warnings.push_back(ShowPath(cursor) + ": its name starts or ends with a blank, "
                                                  "which a description line cannot give: "
                                                  "rename it");
        lines += "cursor = " + path + "\n";
    }
    if (summary) {
        summary->output = output;
        summary->cursorCount = cursors.size();
    }
    // NewFiles refuses an existing output; Keep stops it removing the file when made goes out of
    // scope.
    NewFiles made;
    made.Write(output, lines);
    made.Keep();
    return warnings;
}

} // namespace pointwright
