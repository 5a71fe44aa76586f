/*
 * Reads files whole or only their first bytes, and writes files in two ways. WriteFileReplacing
 * fills a temporary file beside the target and moves it over the target only at the end. NewFiles
 * makes new folders and files all or nothing: it records each one it makes, and its destructor
 * removes them in reverse order unless Keep was called first, so a Failure thrown part way leaves
 * nothing behind. Each creation happens under InterruptionsHeld, and each made path gets an
 * InterruptCleanup. Every problem ends in Fail, with the path shown as UTF-8.
 */
#include "pointwright/files.h"

#include "pointwright/failure.h"
#include "pointwright/platform.h"
#include "pointwright/text.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

std::string Reason(const char *action) {
    // errno is taken before building any string, since later library calls may change it; when it
    // is 0, no parenthesis is added.
    int error = errno;
    return std::string(action) + (error ? std::string(" (") + std::strerror(error) + ")" : "");
}

} // namespace

std::string ShowPath(const fs::path &path) {
    return path.u8string();
}

fs::path PathFromUtf8(const std::string &utf8) {
    return fs::u8path(utf8);
}

Bytes ReadFileBytes(const fs::path &path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        Fail(ShowPath(path), "is a folder, not a file");
    // Cleared so that Reason reports only an error from this open, not one left from earlier.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(ShowPath(path), Reason("cannot be read"));
    // In large reads: a byte at a time through stream iterators took a third of a second for
    // an installer of 60 MB.
    Bytes bytes;
    std::vector<char> chunk(1 << 20);
    // The read that reaches the end returns false but still leaves its bytes in gcount, so they
    // are appended. The loop stops once a read gets none: a file of 2.5 MiB gives two full chunks,
    // then a half chunk, then an empty read.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
    // Reaching the end sets only eof and fail; bad means an actual read error.
    if (in.bad())
        Fail(ShowPath(path), Reason("cannot be read"));
    return bytes;
}

Bytes ReadFileHead(const fs::path &path, size_t count, unsigned long long *size) {
    std::error_code error;
    if (fs::is_directory(path, error))
        Fail(ShowPath(path), "is a folder, not a file");
    errno = 0;
    // Opened at the end so that tellg gives the whole size, which is reported even when count is
    // larger.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        Fail(ShowPath(path), Reason("cannot be read"));
    *size = static_cast<unsigned long long>(in.tellg());
    in.seekg(0);
    Bytes bytes(count);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(count));
    if (in.bad())
        Fail(ShowPath(path), Reason("cannot be read"));
    // A short read sets fail but not bad; asking for 64 bytes of a 10-byte file gives 10.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::string ReadFileText(const fs::path &path) {
    Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

fs::path TemporaryPathFor(const fs::path &path, unsigned long long number) {
    char suffix[40];
    // Only the low 48 bits are used, as 12 hex digits: number 0x1234 appends
    // ".000000001234.pointwright-partial" after the full name, extension included.
    std::snprintf(suffix, sizeof suffix, ".%012llx.pointwright-partial", number & 0xFFFFFFFFFFFFull);
    fs::path temporary = path;
    temporary += suffix;
    return temporary;
}

void RequireFolderFor(const fs::path &path) {
    fs::path folder = path.parent_path();
    std::error_code error;
    // A path with no folder part needs no check.
    if (folder.empty() || fs::is_directory(folder, error))
        return;
    if (fs::exists(folder, error))
        Fail(ShowPath(path), "cannot be written: " + ShowPath(folder) + " is not a folder");
    Fail(ShowPath(path), "cannot be written: there is no folder " + ShowPath(folder));
}

void WriteFileReplacing(const fs::path &path, const Bytes &bytes) {
    WriteFileReplacing(path, {ByteRange{bytes.data(), bytes.size()}});
}

void WriteFileReplacing(const fs::path &path, const std::vector<ByteRange> &pieces) {
    std::random_device device;
    // The seed mixes two draws from random_device with the steady clock.
    std::mt19937_64 numbers(
        (static_cast<unsigned long long>(device()) << 32) ^ device() ^
        static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count()));
    WriteFileReplacing(path, pieces, [&] { return numbers(); });
}

void WriteFileReplacing(const fs::path &path, const std::vector<ByteRange> &pieces,
                        const std::function<unsigned long long()> &next) {
    RequireFolderFor(path);
    NewFile out;
    fs::path temporary;
    std::string errorText;
    std::unique_ptr<InterruptCleanup> interrupted;
    // A name someone else holds is passed over for another; only a few tries are needed
    // unless someone is filling the folder with guesses.
    for (int attempt = 0; !interrupted; ++attempt) {
        temporary = TemporaryPathFor(path, next());
        bool taken = false;
        InterruptionsHeld held;
        if (out.Create(temporary, errorText, &taken))
            interrupted = std::make_unique<InterruptCleanup>(temporary, false);
        else if (!taken || attempt == 99)
            Fail(ShowPath(path), "cannot be written (" + errorText + ")");
    }
    bool written = true;
    for (const ByteRange &piece : pieces)
        written = written && out.Write(piece.bytes, piece.size, errorText);
    // Close comes first so that it runs even after a failed write.
    written = out.Close(errorText) && written;
    if (written && MoveOver(temporary, path, errorText))
        return;
    // On any failure the temporary file is removed, and the message tells whether writing or
    // replacing failed.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    Fail(ShowPath(path), (written ? "cannot be replaced (" : "cannot be written (") + errorText +
                             ")");
}

struct NewFiles::Made {
    fs::path path;
    bool folder;
    InterruptCleanup interrupted;
    Made(const fs::path &made, bool isFolder)
        : path(made), folder(isFolder), interrupted(made, isFolder) {}
};

NewFiles::NewFiles() = default;

// Reverse order removes files before the folders holding them, and inner folders before outer
// ones; errors are ignored.
NewFiles::~NewFiles() {
    std::error_code ignored;
    for (auto made = made_.rbegin(); made != made_.rend(); ++made)
        fs::remove((*made)->path, ignored);
}

void NewFiles::MakeFolders(const fs::path &folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    // Walks up to the first existing ancestor: for a/b/c with only a present, it collects a/b/c
    // and a/b, which are then created outer first. The walk stops at a root, whose parent is
    // itself.
    for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        InterruptionsHeld held;
        // False with no error means the folder already exists.
        if (!fs::create_directory(*at, error) && error)
            Fail(ShowPath(folder), "cannot be created as a folder (" + error.message() + ")");
        made_.push_back(std::make_unique<Made>(*at, true));
    }
    // The walk skips a path that exists, so this catches a file standing where the folder should
    // be.
    if (!fs::is_directory(folder, error))
        Fail(ShowPath(folder), "cannot be created as a folder" +
                                   (fs::exists(folder, error) ? std::string(": it is a file")
                                                              : std::string()));
}

void NewFiles::Write(const fs::path &path, const std::string &bytes) {
    Write(path, bytes.data(), bytes.size());
}

void NewFiles::Write(const fs::path &path, const void *bytes, size_t size) {
    NewFile out;
    std::string errorText;
    bool taken = false;
    {
        InterruptionsHeld held;
        if (!out.Create(path, errorText, &taken))
            Fail(ShowPath(path), taken ? "already exists; pointwright never overwrites a file"
                                       : "cannot be written (" + errorText + ")");
        // Recorded at once, so a failed write below still has the file removed by the destructor.
        made_.push_back(std::make_unique<Made>(path, false));
    }
    if (!out.Write(bytes, size, errorText) || !out.Close(errorText))
        Fail(ShowPath(path), "cannot be written (" + errorText + ")");
}

void NewFiles::Keep() {
    // With the list empty, the destructor removes nothing; call this only after every write
    // succeeded.
    made_.clear();
}

void RefuseOutputOverInputs(const fs::path &output, const std::vector<fs::path> &inputs) {
    FileIdentity written;
    if (!IdentifyFile(output, written))
        return; // a new file can be no input
    for (const fs::path &input : inputs) {
        FileIdentity read;
        if (IdentifyFile(input, read) && read == written)
            Fail(ShowPath(output), "is the same file as the input " + ShowPath(input) +
                                       ": pointwright never writes over its inputs");
    }
}

bool NameOrder(const std::string &a, const std::string &b) {
    // Folds ASCII case and breaks ties by the exact bytes, so "A.cur" and "a.cur" compare equal
    // when folded and "A.cur" then comes first.
    std::string foldedA = LowerAscii(a), foldedB = LowerAscii(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

} // namespace pointwright
