// Whole-file reads and writes, with failures that name the file.
#ifndef POINTWRIGHT_FILES_H
#define POINTWRIGHT_FILES_H

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pointwright {

using Bytes = std::vector<unsigned char>;

// A stretch of bytes: where a file, or a part of one, lies in the package block (or in a file).
struct BlockSpan {
    size_t offset = 0;
    size_t size = 0;
};

// A path as the author should see it in a message (UTF-8).
std::string ShowPath(const std::filesystem::path &path);

// A path from UTF-8 text (a command line argument or a description value).
std::filesystem::path PathFromUtf8(const std::string &utf8);

Bytes ReadFileBytes(const std::filesystem::path &path);

// Reads at most count bytes from the start of a file; *size is set to the file's size.
Bytes ReadFileHead(const std::filesystem::path &path, size_t count, unsigned long long *size);
std::string ReadFileText(const std::filesystem::path &path);

// Writes a temporary file beside path and moves it over path at the end, so that a failure
// never leaves a partial file under path; the temporary file goes on any failure, and when
// the run is interrupted. Its name is new each time and it is created only where nothing
// has that name, so that a link planted beside path is never written through.
void WriteFileReplacing(const std::filesystem::path &path, const Bytes &bytes);

// The same for a file made of pieces, written one after the other.
struct ByteRange {
    const unsigned char *bytes;
    size_t size;
};
void WriteFileReplacing(const std::filesystem::path &path, const std::vector<ByteRange> &pieces);

// The same, trying the temporary names that the numbers next gives, in turn.
void WriteFileReplacing(const std::filesystem::path &path, const std::vector<ByteRange> &pieces,
                        const std::function<unsigned long long()> &next);

// The temporary file that number names for path: beside it, in the same folder.
std::filesystem::path TemporaryPathFor(const std::filesystem::path &path,
                                       unsigned long long number);

// Fails naming path when the folder it is to be written into is missing or no folder, which
// the system would only call "No such file or directory".
void RequireFolderFor(const std::filesystem::path &path);

// Files and folders that a run makes together and that go together: each is created new
// (never over anything, nor through a link), and all of them are removed again when the run
// fails or is interrupted before Keep().
class NewFiles {
  public:
    NewFiles();
    ~NewFiles();
    NewFiles(const NewFiles &) = delete;
    NewFiles &operator=(const NewFiles &) = delete;

    // Creates folder and any missing folder above it. Fails naming folder.
    void MakeFolders(const std::filesystem::path &folder);
    // Writes a file that must not exist yet. Fails naming path.
    void Write(const std::filesystem::path &path, const std::string &bytes);
    void Write(const std::filesystem::path &path, const void *bytes, size_t size);
    // The run is complete: everything made stays.
    void Keep();

  private:
    struct Made;
    std::vector<std::unique_ptr<Made>> made_;
};

// Fails, naming output, when it is the very file of any of the inputs (followed through
// links and however spelled): writing it would destroy that input.
void RefuseOutputOverInputs(const std::filesystem::path &output,
                            const std::vector<std::filesystem::path> &inputs);

// The order in which a folder's files, or the files a pattern matches, go into a package:
// by name, letters A to Z compared without their case, then byte by byte.
bool NameOrder(const std::string &a, const std::string &b);

} // namespace pointwright

#endif
