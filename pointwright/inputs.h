// What a file given to pointwright is, told from its bytes (never from its name): a folder,
// a cursor file, a Windows program (an installer, or a stub), text (a library description),
// or something else.
#ifndef POINTWRIGHT_INPUTS_H
#define POINTWRIGHT_INPUTS_H

#include <filesystem>
#include <string>

namespace pointwright {

enum class InputKind { Missing, Folder, Cursor, Program, Text, Other };

InputKind KindOfInput(const std::filesystem::path &path);

// "a cursor file", "a folder", ... for messages.
const char *InputKindName(InputKind kind);

// True when path holds '*' or '?' in its last part: a pattern that the shell (or
// pointwright.exe) left as it was since it matched nothing.
bool IsUnmatchedPattern(const std::string &path);

// True for bytes that read as text: a BOM, or no control characters but line ends, tabs and
// form feeds (UTF-16 without its BOM counts, to be refused as such when it is read).
bool LooksLikeText(const std::string &head);

} // namespace pointwright

#endif
