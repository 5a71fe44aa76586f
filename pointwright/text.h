// Texts as the author writes them (UTF-8) and as a package stores them (8-bit, in one ANSI
// code page, CR LF line ends).
#ifndef POINTWRIGHT_TEXT_H
#define POINTWRIGHT_TEXT_H

#include <string>
#include <vector>

namespace pointwright {

enum { DEFAULT_CODE_PAGE = 1252 };

bool IsAcceptedCodePage(int codePage);

// Parses a code page number; a bad or unsupported one fails naming where.
int ParseCodePage(const std::string &text, const std::string &where);

// Where an author's text came from, so that a failure can point at the character: the file
// (or option) and the line its first character stands on; line 0 leaves lines out.
struct TextOrigin {
    std::string where;
    int firstLine = 0;
};

// "where:line" for a text with lines, else where alone.
std::string Place(const TextOrigin &origin, int line);

enum class LineEnds { Keep, CrLf };

// Converts an author's UTF-8 text for a package: strips a leading BOM, turns LF, CR LF and
// a lone CR into CR LF (when asked) and encodes in the code page. Invalid UTF-8, a NUL and a
// character the code page cannot hold fail, naming the place.
std::string EncodeAuthorText(const std::string &utf8, int codePage, const TextOrigin &origin,
                             LineEnds lineEnds);

// Shows a package text as UTF-8, with LF line ends; bytes the code page does not define
// come out as U+FFFD.
std::string PackageTextToUtf8(const std::string &bytes, int codePage);

// Folds only 'A' to 'Z': Windows file names of the installer's names compare so on every
// code page the package may use.
std::string LowerAscii(std::string text);

// Edits (insert, delete, replace, swap two neighbours) that turn a into b, letter case aside.
size_t EditDistance(const std::string &a, const std::string &b);

// " (did you mean 'NAME'?)" for the name nearest to word, when one is near enough to be a
// slip of the keyboard (a letter or two wrong, missing, extra or swapped); else empty.
// Description keys and command line options are checked with it alike.
std::string DidYouMean(const std::string &word, const std::vector<std::string> &names);

} // namespace pointwright

#endif
