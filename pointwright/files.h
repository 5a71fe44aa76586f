// Whole-file reads and writes, with failures that name the file.
#ifndef POINTWRIGHT_FILES_H
#define POINTWRIGHT_FILES_H

#include <filesystem>
#include <string>
#include <vector>

namespace pointwright {

using Bytes = std::vector<unsigned char>;

// A path as the author should see it in a message (UTF-8).
std::string ShowPath(const std::filesystem::path &path);

// A path from UTF-8 text (a command line argument or a description value).
std::filesystem::path PathFromUtf8(const std::string &utf8);

Bytes ReadFileBytes(const std::filesystem::path &path);
std::string ReadFileText(const std::filesystem::path &path);

// Writes a temporary file beside path and moves it over path at the end, so that a failure
// never leaves a partial file under path; the temporary file goes on any failure.
void WriteFileReplacing(const std::filesystem::path &path, const Bytes &bytes);

// Writes a file that must not exist yet.
void WriteNewFile(const std::filesystem::path &path, const std::string &bytes);

} // namespace pointwright

#endif
