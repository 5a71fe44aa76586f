#include "pointwright/files.h"

#include "pointwright/failure.h"
#include "pointwright/platform.h"
#include "pointwright/text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

std::string Reason(const char *action) {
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
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(ShowPath(path), Reason("cannot be read"));
    // In large reads: a byte at a time through stream iterators took a third of a second for
    // an installer of 60 MB.
    Bytes bytes;
    std::vector<char> chunk(1 << 20);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
    if (in.bad())
        Fail(ShowPath(path), Reason("cannot be read"));
    return bytes;
}

Bytes ReadFileHead(const fs::path &path, size_t count, unsigned long long *size) {
    std::error_code error;
    if (fs::is_directory(path, error))
        Fail(ShowPath(path), "is a folder, not a file");
    errno = 0;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        Fail(ShowPath(path), Reason("cannot be read"));
    *size = static_cast<unsigned long long>(in.tellg());
    in.seekg(0);
    Bytes bytes(count);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(count));
    if (in.bad())
        Fail(ShowPath(path), Reason("cannot be read"));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::string ReadFileText(const fs::path &path) {
    Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteFileReplacing(const fs::path &path, const Bytes &bytes) {
    WriteFileReplacing(path, {ByteRange{bytes.data(), bytes.size()}});
}

void WriteFileReplacing(const fs::path &path, const std::vector<ByteRange> &pieces) {
    fs::path temporary = path;
    temporary += ".pointwright-partial";
    std::error_code ignored;
    try {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            Fail(ShowPath(path), Reason("cannot be written"));
        for (const ByteRange &piece : pieces)
            out.write(reinterpret_cast<const char *>(piece.bytes),
                      static_cast<std::streamsize>(piece.size));
        out.close();
        if (!out)
            Fail(ShowPath(path), Reason("cannot be written"));
        std::string errorText;
        if (!MoveOver(temporary, path, errorText))
            Fail(ShowPath(path), "cannot be replaced (" + errorText + ")");
    } catch (...) {
        fs::remove(temporary, ignored);
        throw;
    }
}

void WriteNewFile(const fs::path &path, const std::string &bytes) {
    std::error_code error;
    if (fs::exists(path, error) || fs::is_symlink(path, error))
        Fail(ShowPath(path), "already exists; pointwright never overwrites a file");
    errno = 0;
    std::ofstream out(path, std::ios::binary);
    if (!out)
        Fail(ShowPath(path), Reason("cannot be written"));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::string reason = Reason("cannot be written");
        fs::remove(path, error);
        Fail(ShowPath(path), reason);
    }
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
    std::string foldedA = LowerAscii(a), foldedB = LowerAscii(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

} // namespace pointwright
