#include "pointwright/inputs.h"

#include "package/format.h"
#include "pointwright/files.h"
#include "pointwright/package_writer.h"

#include <algorithm>

namespace pointwright {

namespace fs = std::filesystem;

namespace {

// Enough of a file to tell text from anything else, and to see an installer's package: the
// packed size P and the unpacked size U, then the zlib stream's two header bytes.
constexpr size_t HEAD_SIZE = PACKAGE_OFFSET + 10;

bool HoldsPackage(const Bytes &head, unsigned long long size) {
    if (head.size() < HEAD_SIZE)
        return false;
    const unsigned char *at = head.data() + PACKAGE_OFFSET;
    unsigned long long packed = at[0] | (at[1] << 8) | (at[2] << 16) |
                                (static_cast<unsigned long long>(at[3]) << 24);
    unsigned method = at[8], flags = at[9];
    return packed >= 6 && packed <= size - PACKAGE_OFFSET - 4 && (method & 0x0F) == 8 &&
           (method * 256 + flags) % 31 == 0;
}

} // namespace

bool LooksLikeText(const std::string &head) {
    for (const char *bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (head.compare(0, std::char_traits<char>::length(bom), bom) == 0)
            return true;
    size_t zeros = static_cast<size_t>(std::count(head.begin(), head.end(), '\0'));
    if (head.size() >= 4 && zeros * 3 >= head.size()) {
        // ASCII as UTF-16: every other byte a NUL, the others never.
        size_t evenZeros = 0;
        for (size_t i = 0; i < head.size(); i += 2)
            evenZeros += head[i] == '\0';
        return evenZeros == 0 || evenZeros == zeros;
    }
    return std::none_of(head.begin(), head.end(), [](char c) {
        unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
               byte != 0x1A; // the end-of-file mark of old editors
    });
}

bool IsUnmatchedPattern(const std::string &path) {
    size_t lastPart = path.find_last_of("/\\");
    return path.find_first_of("*?", lastPart == std::string::npos ? 0 : lastPart) !=
           std::string::npos;
}

InputKind KindOfInput(const fs::path &path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return InputKind::Missing;
    if (fs::is_directory(status))
        return InputKind::Folder;
    unsigned long long size = 0;
    Bytes head;
    try {
        // A cursor is told from its first bytes: hundreds of them are given at a time.
        head = ReadFileHead(path, CURSOR_HEAD_SIZE, &size);
        if (IsCursorHead(head.data(), head.size(), size))
            return InputKind::Cursor;
        head = ReadFileHead(path, HEAD_SIZE, &size);
    } catch (...) {
        return InputKind::Missing; // unreadable: reading it again says why
    }
    if ((head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') || HoldsPackage(head, size))
        return InputKind::Program;
    if (LooksLikeText(std::string(head.begin(), head.end())))
        return InputKind::Text;
    return InputKind::Other;
}

const char *InputKindName(InputKind kind) {
    switch (kind) {
    case InputKind::Missing: return "missing";
    case InputKind::Folder: return "a folder";
    case InputKind::Cursor: return "a cursor file";
    case InputKind::Program: return "a Windows program or an installer";
    case InputKind::Text: return "a text file";
    default: return "neither text, a cursor file nor a Windows program";
    }
}

} // namespace pointwright
