// pointwright build: from an author's library to an installer file.
#ifndef POINTWRIGHT_BUILD_H
#define POINTWRIGHT_BUILD_H

#include "pointwright/library.h"
#include "pointwright/package_writer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pointwright {

struct BuildRequest {
    LibrarySource library;
    std::optional<int> codePage; // from the command line: wins over the description's
    std::filesystem::path stub;
    std::filesystem::path output;
};

// The entry name of a cursor file: its file name without folder and extension, in the code
// page. Fails when it cannot be written there or is too long for an entry.
std::string EntryName(const std::filesystem::path &cursor, int codePage);

// Reads a cursor file for the package under its entry name. Fails when it is no cursor
// file; adds a warning when the installer will write it under another name or leave it out
// for want of an image it can decode.
PackageEntry ReadCursorEntry(const std::filesystem::path &path, int codePage,
                             std::vector<std::string> &warnings);

// Writes the installer, or fails (naming the file at fault) leaving no output behind.
// Returns the warnings: things the installer will do differently from what the author may
// expect, which do not stop the build.
std::vector<std::string> BuildInstaller(const BuildRequest &request);

} // namespace pointwright

#endif
