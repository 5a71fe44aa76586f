// pointwright build: from an author's library to an installer file.
#ifndef POINTWRIGHT_BUILD_H
#define POINTWRIGHT_BUILD_H

#include "pointwright/failure.h"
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
    std::optional<std::filesystem::path> stub; // --stub; none: the stub built into pointwright
    std::filesystem::path output;
    Packer packer = Packer::Libdeflate;
    bool keepUndecodable = false; // store cursors the installer will leave out all the same
    bool progress = false;        // show files read and bytes packed on standard error
    bool dryRun = false;          // check everything, pack and write nothing
};

// What a build did, for its summary.
struct BuildSummary {
    std::vector<std::string> cursors; // "FILE: static, N bytes, as "NAME"" for each stored
    size_t cursorCount = 0;
    unsigned long long fileBytes = 0;      // the cursor files stored
    unsigned long long blockBytes = 0;     // the package before packing
    unsigned long long packedBytes = 0;    // and after
    unsigned long long installerBytes = 0; // the whole file
    int codePage = 0;
    std::string packer;
    double seconds = 0;
};

// A cursor no larger than this is one a real library could hold; a larger one is built with
// a warning, since the installer reads each cursor whole into memory to list it.
constexpr unsigned long long LARGE_CURSOR_BYTES = 16ull << 20;

// The entry name of a cursor file: its file name without folder and extension, or the name
// the description gives it, in the code page. Fails when it cannot be written there or is
// too long for an entry.
std::string EntryName(const std::filesystem::path &cursor, int codePage,
                      const CursorName *name = nullptr);

// Runs the installer's own decoders over a cursor file: false when they give no image, and
// the installer would leave the file out.
bool YieldsPreviewImage(const Bytes &file);

// Why the installer would leave a cursor file out, as a clause ("the installer can decode no
// image from this file"), or empty when it would list it. Every message about a left-out
// cursor (build, preview, inspect) is made from this one verdict.
std::string LeftOutReason(const Bytes &file);

// Reads a cursor file for the package under its entry name. Fails when it is no cursor file
// (telling so from its first bytes); adds a warning when the installer will write it under
// another name, or when it is very large. *leftOut is LeftOutReason of the file.
PackageEntry ReadCursorFile(const std::filesystem::path &path, int codePage,
                            std::vector<std::string> &warnings, std::string *leftOut,
                            const CursorName *name = nullptr);

// ReadCursorFile, with a warning when the installer would leave the cursor out.
PackageEntry ReadCursorEntry(const std::filesystem::path &path, int codePage,
                             std::vector<std::string> &warnings, const CursorName *name = nullptr);

// True for a name ending in .cur or .ani, in any letter case.
bool HasCursorExtension(const std::filesystem::path &path);

// The cursor files a path stands for: a file itself, or a folder's .cur and .ani files in
// name order (letter case ignored). Fails for a folder that holds none.
std::vector<std::filesystem::path> CursorFilesAt(const std::filesystem::path &path);

// A library's cursor files in package order, each with the name its description gives it
// (null for its file's). Folders stand for their files; a folder given a name, a folder
// without cursors and a pattern that matched nothing go into failures.
struct CursorFile {
    std::filesystem::path path;
    const CursorName *name;
};
std::vector<CursorFile> LibraryCursorFiles(const LibrarySource &library, FailureList &failures);

// The name a cursor file's entry gets, in UTF-8: the one its description gives, else the
// file's name without its extension.
std::string CursorNameUtf8(const CursorFile &file);

// For a library without a chosen code page whose texts (UTF-8) and cursor names do not all
// fit the default one: adds to failures a line for where naming the code pages that hold
// them all (and, when described, how to set one in the description).
void AddCodePageAdvice(const std::string &where, std::vector<std::string> texts,
                       const std::vector<CursorFile> &cursors, bool described,
                       FailureList &failures);

// Writes the installer, or fails (naming each file at fault) leaving no output behind; with
// dryRun checks all the same and writes nothing. Returns the warnings: things the installer
// will do differently from what the author may expect, which do not stop the build.
std::vector<std::string> BuildInstaller(const BuildRequest &request,
                                        BuildSummary *summary = nullptr);

// True for a file the installer takes for an animated cursor (it starts with "RIFF").
bool IsAnimatedFile(const unsigned char *file, size_t size);
bool IsAnimatedFile(const Bytes &file);

} // namespace pointwright

#endif
