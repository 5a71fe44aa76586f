#include "pointwright/library.h"

#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"

#include <map>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

constexpr const char *TextKeys[TEXT_COUNT] = {"title", "subtitle",    "author", "website",
                                              "about", "information", "licence"};

// Titles and the like fit on the key's line; the longer texts live in files of their own.
bool IsFileText(int text) {
    return text == TEXT_ABOUT || text == TEXT_INFORMATION || text == TEXT_AGREEMENT;
}

std::string Trim(const std::string &text) {
    const char *blanks = " \t";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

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

// Reads one "key = value" line into library; fails naming here.
void ReadDescriptionLine(const std::string &line, const std::string &here, int lineNumber,
                         const fs::path &folder, const std::optional<int> &textEncoding,
                         std::map<std::string, int> &seenOnLine, LibrarySource &library) {
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        Fail(here, "expected 'key = value'");
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));

    if (key != "cursor") {
        auto seen = seenOnLine.find(key);
        if (seen != seenOnLine.end())
            Fail(here, "'" + key + "' is already given on line " + std::to_string(seen->second));
    }

    int text = 0;
    while (text < TEXT_COUNT && key != TextKeys[text])
        ++text;
    if (text < TEXT_COUNT) {
        if (IsFileText(text)) {
            if (value.empty())
                Fail(here, "'" + key + "' needs the path of a text file");
            library.texts[text] = ReadAuthorTextFile(folder / PathFromUtf8(value), textEncoding);
        } else {
            library.texts[text] =
                AuthorText{value, TextOrigin{library.where, lineNumber}, true, {}};
        }
    } else if (key == "codepage") {
        library.codePage = ParseCodePage(value, here);
    } else if (key == "cursor") {
        if (value.empty())
            Fail(here, "'cursor' needs the path of a cursor file");
        library.cursors.push_back(folder / PathFromUtf8(value));
    } else {
        std::vector<std::string> keys(std::begin(TextKeys), std::end(TextKeys));
        keys.insert(keys.end(), {"codepage", "cursor"});
        Fail(here, "unknown key '" + key + "'" + DidYouMean(key, keys));
    }
    seenOnLine.emplace(key, lineNumber);
}

} // namespace

const char *TextKeyName(PackageText text) {
    return TextKeys[text];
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

    fs::path folder = file.parent_path();
    std::map<std::string, int> seenOnLine;
    std::vector<std::string> lines = SplitLines(content);
    // Every bad line is reported, not only the first: an author fixes them in one go.
    FailureList failures;
    for (size_t index = 0; index < lines.size(); ++index) {
        int lineNumber = static_cast<int>(index) + 1;
        std::string here = library.where + ":" + std::to_string(lineNumber);
        std::string line = Trim(lines[index]);
        if (line.empty() || line[0] == '#')
            continue;
        failures.Try(
            [&] { ReadDescriptionLine(line, here, lineNumber, folder, textEncoding, seenOnLine, library); });
    }
    library.problems = failures.lines();
    return library;
}

} // namespace pointwright
