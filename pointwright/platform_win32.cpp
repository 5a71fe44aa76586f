/*
 * Gives platform.h its Windows form. Text is turned from UTF-32 into UTF-16 by hand and then
 * handed to WideCharToMultiByte or MultiByteToWideChar; encoding forbids best fit and is accepted
 * only when a strict decode gives back the same text. Arguments come from the wide command line as
 * UTF-8. Names to remove on a console interruption go in a node list that a control handler reads
 * on its own thread; a critical section makes that handler wait while InterruptionsHeld lives.
 * Wildcards are expanded with FindFirstFileW, and Ticker does nothing.
 */
#include "pointwright/platform.h"

#include "pointwright/files.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <io.h>

namespace pointwright {

namespace {

// A character above U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
// (0xD800 plus 0xF600 >> 10) and 0xDE00 (0xDC00 plus 0x200).
std::wstring ToUtf16(const std::u32string &text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char32_t c : text) {
        if (c >= 0x10000) {
            c -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(c));
        }
    }
    return wide;
}

std::u32string FromUtf16(const std::wstring &wide) {
    std::u32string text;
    text.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        // The cast to char16_t reads each unit as an unsigned 16-bit value. A high surrogate joins
        // only a low one right after it; a lone surrogate is kept as its own value.
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
            ++i;
        }
        text.push_back(c);
    }
    return text;
}

// The first call measures and the second fills. A failed measure, which MB_ERR_INVALID_CHARS
// causes on any invalid byte, gives an empty string.
std::wstring Widen(UINT codePage, DWORD flags, const std::string &bytes) {
    if (bytes.empty())
        return std::wstring();
    int length = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &wide[0],
                        length);
    return wide;
}

std::string Utf8(const std::wstring &wide) {
    if (wide.empty())
        return std::string();
    // Measure, then fill, as in Widen. A failed measure gives an empty string.
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &bytes[0],
                            length, nullptr, nullptr);
    return bytes;
}

} // namespace

bool EncodeCodePage(int codePage, const std::u32string &text, std::string &out) {
    out.clear();
    if (text.empty())
        return true;
    std::wstring wide = ToUtf16(text);
    // Without WC_NO_BEST_FIT_CHARS Windows quietly writes 'l' for 'ł' in 1252; with it an
    // unmappable character becomes the default character and raises usedDefault.
    BOOL usedDefault = FALSE;
    // The measuring pass already reports any character that needs the default character, so
    // failure comes before anything is written.
    int length =
        WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return false;
    out.assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS, wide.data(),
                        static_cast<int>(wide.size()), &out[0], length, nullptr, &usedDefault);
    // Checked again after the real pass, which sets usedDefault in the same way.
    if (usedDefault)
        return false;
    // Strict decoding turns an invalid byte into an empty result, which can never equal the
    // non-empty text.
    return Widen(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, out) == wide;
}

std::u32string DecodeCodePage(int codePage, const std::string &bytes) {
    // No MB_ERR_INVALID_CHARS here, so a byte the code page does not define does not empty the
    // whole result.
    return FromUtf16(Widen(static_cast<UINT>(codePage), 0, bytes));
}

std::vector<std::string> CommandLineArguments(int argc, char **argv) {
    std::vector<std::string> arguments;
    int count = 0;
    // Element 0 is the program name and is skipped. If the wide command line cannot be split, argv
    // is used as given.
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) {
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        return arguments;
    }
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    // CommandLineToArgvW allocates the array in one block, and LocalFree releases it.
    LocalFree(wide);
    return arguments;
}

namespace {

// The system's text without the trailing line break and period, so it fits inside a longer
// message. If no text is found, "error " and the number are given instead.
std::string SystemMessage(DWORD error) {
    wchar_t *message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    std::string text = message ? Utf8(message) : "error " + std::to_string(error);
    if (message)
        LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

} // namespace

NewFile::~NewFile() {
    if (handle_ >= 0)
        CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_)));
}

bool NewFile::Create(const std::filesystem::path &path, std::string &errorText, bool *taken) {
    *taken = false;
    // CREATE_NEW fails on any name that exists, a link included. Shared for deletion, so
    // that an interrupted run can remove the file while it is still open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        errorText = SystemMessage(error);
        return false;
    }
    // The HANDLE is kept in the long long. Failure never reaches here, so -1 still means no file.
    handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(file));
    return true;
}

bool NewFile::Write(const void *bytes, size_t size, std::string &errorText) {
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_));
    const char *at = static_cast<const char *>(bytes);
    while (size > 0) {
        // Each WriteFile takes at most 1 GiB, which fits a DWORD: 3 GiB goes out in three writes.
        DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size), written = 0;
        // Writing nothing counts as a failure, so the loop cannot spin.
        if (!WriteFile(file, at, piece, &written, nullptr) || written == 0) {
            errorText = SystemMessage(GetLastError());
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

bool NewFile::Close(std::string &errorText) {
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_));
    handle_ = -1;
    if (CloseHandle(file))
        return true;
    errorText = SystemMessage(GetLastError());
    return false;
}

namespace {

// As in the POSIX build: a list that grows only at its head and whose nodes stay, read by
// the console's control handler, which Windows runs on a thread of its own.
struct CleanupNode {
    std::atomic<wchar_t *> path{nullptr};
    std::atomic<bool> folder{false};
    CleanupNode *next = nullptr;
};

// Registered only from the main thread: the packing threads create no files.
std::atomic<CleanupNode *> CleanupList{nullptr};

// Windows runs the handler on a thread of its own: it waits here while a file is being
// created and registered.
CRITICAL_SECTION *Registering() {
    // Function-local statics are set up once, at the first call, so the section is ready before
    // any handler or registration uses it.
    static CRITICAL_SECTION section;
    static bool ready = (InitializeCriticalSection(&section), true);
    (void)ready;
    return &section;
}

BOOL WINAPI RemoveLeftovers(DWORD) {
    // While an InterruptionsHeld lives, the handler waits here until the file has been registered.
    EnterCriticalSection(Registering());
    for (bool folders : {false, true})
        for (CleanupNode *node = CleanupList.load(); node; node = node->next) {
            const wchar_t *path = node->path.load();
            if (path && node->folder.load() == folders)
                folders ? RemoveDirectoryW(path) : DeleteFileW(path);
        }
    LeaveCriticalSection(Registering());
    // FALSE passes the event on to the next handler, which by default ends the process.
    return FALSE; // and the program ends as it would have
}

} // namespace

InterruptCleanup::InterruptCleanup(const std::filesystem::path &path, bool folder) {
    // The handler is installed once, at the first registration.
    static bool installed = SetConsoleCtrlHandler(RemoveLeftovers, TRUE) != 0;
    (void)installed;
    // A node whose path is null is free and reused, as in the POSIX build. No lock is taken, since
    // registrations come from the main thread only.
    CleanupNode *node = CleanupList.load();
    while (node && node->path.load())
        node = node->next;
    if (!node) {
        node = new CleanupNode;
        node->next = CleanupList.load();
        CleanupList.store(node);
    }
    node->folder.store(folder);
    // The name is stored last, after folder, so the handler never pairs it with an old folder
    // flag.
    node->path.store(_wcsdup(path.c_str()));
    node_ = node;
}

InterruptCleanup::~InterruptCleanup() {
    CleanupNode *node = static_cast<CleanupNode *>(node_);
    std::free(node->path.exchange(nullptr));
}

bool MoveOver(const std::filesystem::path &from, const std::filesystem::path &to,
              std::string &errorText) {
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite an existing destination.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    errorText = SystemMessage(GetLastError());
    return false;
}

InterruptionsHeld::InterruptionsHeld() {
    EnterCriticalSection(Registering());
}

InterruptionsHeld::~InterruptionsHeld() {
    LeaveCriticalSection(Registering());
}

std::filesystem::path ProgramPath(const char *argv0) {
    std::wstring buffer(32768, L'\0');
    // A result as long as the buffer means the path was cut off, so argv0 is used instead.
    DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

// FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well, so folders get an identity too.
bool IdentifyFile(const std::filesystem::path &path, FileIdentity &identity) {
    // No access asked for: the identity of a file another program holds open can still be read.
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    BOOL ok = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!ok)
        return false;
    identity.volume = information.dwVolumeSerialNumber;
    // The two 32-bit halves form one 64-bit file index.
    identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                     information.nFileIndexLow;
    return true;
}

bool ErrorsToTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::vector<std::string> ExpandWildcards(const std::string &argument) {
    // Only the part after the last \, / or : is searched for wildcards: "a*\x.cur" is returned as
    // it is, while "cursors\*.cur" is expanded.
    size_t lastPart = argument.find_last_of("\\/:");
    std::string folder =
        lastPart == std::string::npos ? std::string() : argument.substr(0, lastPart + 1);
    // The search starts at the length of folder, which is the first position after that separator.
    if (argument.find_first_of("*?", folder.size()) == std::string::npos)
        return {argument};
    std::wstring pattern = std::filesystem::u8path(argument).wstring();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {argument};
    std::vector<std::string> names;
    do {
        std::wstring name = found.cFileName;
        // FindFirstFileW returns bare names, so folder is put back in front of each below; "." and
        // ".." are dropped.
        if (name != L"." && name != L"..")
            names.push_back(Utf8(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), NameOrder);
    for (std::string &name : names)
        name = folder + name;
    // When only "." or ".." matched, the argument is returned unchanged, as when nothing matched.
    return names.empty() ? std::vector<std::string>{argument} : names;
}

struct Ticker::State {};

Ticker::Ticker(bool, std::function<void(int)>) {}

Ticker::~Ticker() = default;

} // namespace pointwright
