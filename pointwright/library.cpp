/*
 * Reads a library description into a LibrarySource. The file is decoded and split into lines, and
 * each line that is neither blank nor a '#' comment is read as 'key = value', filling the texts,
 * the code page, the cursor paths and their names. seenOnLine records the line on which each key
 * came, plus an ' after cursor' entry. A failing line is recorded and reading goes on, so problems
 * lists every bad line.
 */
#include "pointwright/library.h"

#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"

#include <algorithm>
#include <map>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// Indexed by the text numbers, so its order must follow them; TextKeyName and the key lookup both
// read it.
constexpr const char *TextKeys[TEXT_COUNT] = {"title", "subtitle",    "author", "website",
                                              "about", "information", "licence"};

// Only spaces and tabs are trimmed; a line of blanks gives an empty string.
std::string Trim(const std::string &text) {
    const char *blanks = " \t";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// CR, LF and CRLF each end a line, and empty lines are kept, so index plus one is the line number
// an editor shows: "a\r\n\r\nb" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A path as a description gives it, relative to its folder: "\\" separates folders as "/"
// does, so that a description written on Windows reads the same everywhere.
fs::path DescriptionPath(const fs::path &folder, std::string value) {
    std::replace(value.begin(), value.end(), '\\', '/');
    return folder / PathFromUtf8(value);
}

// Reads one "key = value" line into library; fails naming here.
void ReadDescriptionLine(const std::string &line, const std::string &here, int lineNumber,
                         const fs::path &folder, const std::optional<int> &textEncoding,
                         std::map<std::string, int> &seenOnLine, LibrarySource &library) {
    // Split at the first '=', so a value may itself hold '='.
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        Fail(here, "expected 'key = value'");
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    // The short texts may come from a file too, for a text that is no single line.
    const std::string fileSuffix = "-file";
    // Longer than the suffix, so a key of just '-file' gets no empty base; 'title-file' gives base
    // 'title'.
    bool fromFile = key.size() > fileSuffix.size() &&
                    key.compare(key.size() - fileSuffix.size(), fileSuffix.size(), fileSuffix) == 0;
    std::string base = fromFile ? key.substr(0, key.size() - fileSuffix.size()) : key;

    // Other keys are checked by base, so 'title' and 'title-file' count as the same key.
    if (key != "cursor" && key != "name") {
        auto seen = seenOnLine.find(base);
        if (seen != seenOnLine.end())
            Fail(here, "'" + base + "' is already given on line " + std::to_string(seen->second));
    }

    int text = 0;
    while (text < TEXT_COUNT && base != TextKeys[text])
        ++text;
    // A '-file' form of a text that is always a file, such as 'about-file', matches no branch and
    // is reported as an unknown key.
    if (text < TEXT_COUNT && (!fromFile || !IsFileText(text))) {
        if (IsFileText(text) || fromFile) {
            if (value.empty())
                Fail(here, "'" + key + "' needs the path of a text file");
            library.texts[text] = ReadAuthorTextFile(DescriptionPath(folder, value), textEncoding);
        } else {
            library.texts[text] =
                AuthorText{value, TextOrigin{library.where, lineNumber}, true, {}};
        }
    } else if (key == "codepage") {
        library.codePage = ParseCodePage(value, here);
    } else if (key == "cursor") {
        if (value.empty())
            Fail(here, "'cursor' needs the path of a cursor file");
        library.cursors.push_back(DescriptionPath(folder, value));
        library.cursorNames.push_back(CursorName{});
    } else if (key == "name") {
        // The ' after cursor' entry is 1 only when the line read just before was a cursor, and
        // that cursor must not be named yet; operator[] adds the entry as 0 if no line has set it.
        if (library.cursorNames.empty() || seenOnLine[" after cursor"] != 1 ||
            !library.cursorNames.back().utf8.empty())
            Fail(here, "'name' must follow the 'cursor' line it names");
        if (value.empty())
            Fail(here, "'name' needs a name");
        library.cursorNames.back() = CursorName{value, here};
    } else {
        std::vector<std::string> keys(std::begin(TextKeys), std::end(TextKeys));
        keys.insert(keys.end(), {"codepage", "cursor", "name", "title-file", "subtitle-file",
                                 "author-file", "website-file"});
        Fail(here, "unknown key '" + key + "'" + DidYouMean(key, keys));
    }
    // Reached only by a line that was read, so a failing line leaves the map and the flag as they
    // were. The leading blank keeps ' after cursor' apart from every key, since keys are trimmed.
    seenOnLine[key == "cursor" || key == "name" ? key : base] = lineNumber;
    seenOnLine[" after cursor"] = key == "cursor";
}

} // namespace

const char *TextKeyName(PackageText text) {
    return TextKeys[text];
}

bool IsFileText(int text) {
    return text == TEXT_ABOUT || text == TEXT_INFORMATION || text == TEXT_AGREEMENT;
}

AuthorText ReadAuthorTextFile(const fs::path &file, const std::optional<int> &textEncoding) {
    AuthorText text;
    text.utf8 = DecodeTextFile(ReadFileText(file), ShowPath(file), textEncoding);
    text.origin = TextOrigin{ShowPath(file), 1};
    text.given = true;
    text.file = file;
    return text;
}

LibrarySource ReadLibraryDescription(const fs::path &file, const std::optional<int> &textEncoding) {
    LibrarySource library;
    library.where = ShowPath(file);
    library.description = file;
    std::string content = DecodeTextFile(ReadFileText(file), library.where, textEncoding);

    // For a bare file name the parent is empty, so paths stay relative to the current folder.
    fs::path folder = file.parent_path();
    std::map<std::string, int> seenOnLine;
    std::vector<std::string> lines = SplitLines(content);
    // Every bad line is reported, not only the first: an author fixes them in one go.
    FailureList failures;
    for (size_t index = 0; index < lines.size(); ++index) {
        int lineNumber = static_cast<int>(index) + 1;
        std::string here = library.where + ":" + std::to_string(lineNumber);
        std::string line = Trim(lines[index]);
        // A '#' makes a comment only as the first character after the blanks.
        if (line.empty() || line[0] == '#')
            continue;
        failures.Try([&] {
            ReadDescriptionLine(line, here, lineNumber, folder, textEncoding, seenOnLine, library);
        });
    }
    // A failure to read or decode the file itself is thrown before the loop; only line failures
    // end up here.
    library.problems = failures.lines();
    return library;
}

} // namespace pointwright
