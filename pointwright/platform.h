// The little that pointwright needs from the operating system beyond standard C++: code page
// conversion, the command line as UTF-8, and replacing a file in one step. POSIX builds use
// iconv; pointwright.exe uses the Windows conversion functions, so each converts exactly as
// its own system does.
#ifndef POINTWRIGHT_PLATFORM_H
#define POINTWRIGHT_PLATFORM_H

#include <filesystem>
#include <string>
#include <vector>

namespace pointwright {

// Encodes text in the ANSI code page. False when any character has no exact representation
// there: a best-fit or transliterated substitute would silently change what the author wrote.
bool EncodeCodePage(int codePage, const std::u32string &text, std::string &out);

// Decodes code page bytes; a byte (or byte pair) the code page does not define becomes
// U+FFFD, since this only serves to show the author what a package holds.
std::u32string DecodeCodePage(int codePage, const std::string &bytes);

// The arguments after the program name, as UTF-8 (on Windows argv is in the ANSI code page
// and loses any character outside it, so the wide command line is used instead).
std::vector<std::string> CommandLineArguments(int argc, char **argv);

// Moves from over to, replacing an existing to. False (with errorText set) on failure.
bool MoveOver(const std::filesystem::path &from, const std::filesystem::path &to,
              std::string &errorText);

// Where the running program's file is, or an empty path when that cannot be told.
std::filesystem::path ProgramPath(const char *argv0);

} // namespace pointwright

#endif
