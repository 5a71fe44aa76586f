// pointwright init: a library description written from a folder of cursor files.
#ifndef POINTWRIGHT_INIT_H
#define POINTWRIGHT_INIT_H

#include <filesystem>
#include <string>
#include <vector>

namespace pointwright {

struct InitRequest {
    std::filesystem::path folder;
    std::filesystem::path output; // empty: folder/library.txt
};

struct InitSummary {
    std::filesystem::path output;
    size_t cursorCount = 0;
    std::vector<std::string> texts; // "licence.txt as the licence"
};

// Writes a description (never over an existing file) naming the folder's name as the title,
// its text files that are named as such (about.txt, readme.txt, licence.txt, license.txt,
// information.txt, ...), the code page its names need when 1252 cannot hold them, and every
// .cur and .ani file in it and in the folders inside it, in name order, with the other keys
// as comments to fill in. Fails naming the folder when it holds no cursor file. Returns
// warnings.
std::vector<std::string> WriteLibraryDescription(const InitRequest &request,
                                                 InitSummary *summary = nullptr);

} // namespace pointwright

#endif
