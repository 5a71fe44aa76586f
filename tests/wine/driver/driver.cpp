/*
 * Implements the driver's helpers: UTF-8 conversion and output, path and text utilities, a Process
 * wrapper that starts the installer, and window queries that poll with short sleeps and reach the
 * installer only through timed or posted messages. Top-level windows are found by enumerating them
 * through a FindData filter, and the dialog waits, text reads and clicks are built on that search.
 * CaptureBmp copies screen pixels into a 24-bit DIB section and writes them out as a BMP file.
 * Snapshot and Differences compare recursive folder listings by path, size and write time.
 */
#include "driver.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace driver {

namespace {

// How long one message to the installer may take before the installer counts as busy.
const UINT kMessageTimeout = 500;

void WriteOut(const std::string &bytes)
{
    // WriteFile, not printf: under Wine the handle is the test's pipe, and the bytes must
    // reach it unconverted whatever the program's code page is.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Filter for CollectWindow: a zero process or a null className matches any window, and each window
// that passes is appended to found in EnumWindows order.
struct FindData {
    DWORD process;
    const wchar_t *className;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Always returns TRUE so that EnumWindows visits every top-level window; a window is kept only
// when it passes each filter that is set.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data)
{
    auto *find = reinterpret_cast<FindData *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (find->process && owner != find->process)
        return TRUE;
    if (find->visibleOnly && !IsWindowVisible(window))
        return TRUE;
    // The class name is compared exactly, case included.
    if (find->className && ClassOf(window) != find->className)
        return TRUE;
    find->found.push_back(window);
    return TRUE;
}

struct ChildTexts {
    std::vector<std::wstring> texts;
};

// Keeps the non-empty texts of Static children, compared by class without regard to case, skipping
// statics styled as icons or bitmaps.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM data)
{
    auto *texts = reinterpret_cast<ChildTexts *>(data);
    std::wstring name = ClassOf(child);
    if (_wcsicmp(name.c_str(), L"Static") != 0)
        return TRUE;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    // SS_ICON and SS_BITMAP are values of the type field, not separate flags, so the style is
    // masked with SS_TYPEMASK before it is compared.
    if ((style & SS_TYPEMASK) == SS_ICON || (style & SS_TYPEMASK) == SS_BITMAP)
        return TRUE;
    std::wstring text = TextOf(child);
    if (!text.empty())
        texts->texts.push_back(text);
    return TRUE;
}

// Depth-first: each folder is appended with a trailing backslash, size 0 and a zero time, and its
// contents follow it. A folder that cannot be listed adds nothing.
void SnapshotInto(const std::wstring &folder, std::vector<FileState> &out)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = data.cFileName;
        // Without this skip, the recursion would re-enter the same folder or its parent forever.
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The trailing backslash keeps a folder's entry apart from a file of the same name
            // when Differences matches paths.
            out.push_back({path + L"\\", 0, {0, 0}});
            SnapshotInto(path, out);
        } else {
            // The two 32-bit halves make one size: high 1 and low 5 give 4294967301.
            ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            out.push_back({path, size, data.ftLastWriteTime});
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

} // namespace

// Two passes: the first call, with no buffer, returns the number of UTF-16 units needed, and the
// second fills a string of exactly that length. Empty input returns at once, so the conversion
// calls never get a zero length.
std::wstring Widen(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

// Same two-pass scheme as Widen, in the other direction.
std::string Narrow(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

// Each line ends with a bare "\n", with no "\r".
void Print(const std::wstring &text) { WriteOut(Narrow(text) + "\n"); }

void Fail(const std::wstring &text) { Print(L"FAIL: " + text); }

// Only a leading '/' triggers the mapping onto Wine's Z: drive, so a relative path such as "a/b"
// keeps its forward slashes.
std::wstring WindowsPath(const std::wstring &path)
{
    if (path.empty() || path[0] != L'/')
        return path;
    std::wstring out = L"Z:" + path;
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

// For "a,,b," split at ',', the pieces are "a", "", "b" and "". The last find returns npos, and
// substr(from, npos) takes the rest. Empty text gives one empty piece.
std::vector<std::wstring> Split(const std::wstring &text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::wstring::npos ? at : at - from));
        if (at == std::wstring::npos)
            return parts;
        from = at + 1;
    }
}

// Reads 4 KB chunks until ReadFile fails or returns no bytes, and converts whatever was read. With
// FILE_SHARE_READ only, the open fails while another handle has the file open for writing, so a
// poller sees the file only after its writer closes it.
bool ReadUtf8File(const std::wstring &path, std::wstring *text)
{
    HANDLE file = CreateFileW(WindowsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
        bytes.append(buffer, got);
    CloseHandle(file);
    *text = Widen(bytes);
    return true;
}

// A backslash takes the next character: 'n' and 't' become newline and tab, and any other
// character is kept, so a doubled backslash gives one. A lone backslash at the end is kept as it
// is.
std::wstring Unescape(const std::wstring &text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size()) {
            wchar_t next = text[++i];
            out += next == L'n' ? L'\n' : next == L't' ? L'\t' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Quotes and backslashes inside the text are not escaped, so the result is meant for reading and
// does not round-trip through Unescape.
std::wstring Quote(const std::wstring &text)
{
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else if (c == L'\t')
            out += L"\\t";
        else
            out += c;
    }
    return out + L"\"";
}

Process::~Process() { Terminate(); }

// The installer's current folder is the part of the path before its last backslash. The command
// line holds only the quoted path, with no arguments.
bool Process::Start(const std::wstring &program)
{
    std::wstring path = WindowsPath(program);
    std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    std::wstring commandLine = L"\"" + path + L"\"";

    // Only the NUL handles below may pass to the installer, never the driver's own output.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    // bInheritHandle is TRUE so that the NUL handle can pass to the child, which CreateProcessW
    // allows because its bInheritHandles argument is TRUE.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into its command-line buffer, so a mutable &commandLine[0] is
    // passed rather than c_str().
    BOOL ok = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                             folder.c_str(), &startup, &info);
    // The driver's copy of NUL is no longer needed once the child holds its inherited copy.
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (!ok) {
        Fail(L"cannot start " + path + L" (error " + std::to_wstring(GetLastError()) + L")");
        return false;
    }
    // Only the process handle is kept, for waits, exit codes and termination.
    CloseHandle(info.hThread);
    handle_ = info.hProcess;
    id_ = info.dwProcessId;
    return true;
}

bool Process::Running() const
{
    // A zero-length wait that times out means the process has not ended yet. A null handle counts
    // as not running.
    return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

bool Process::WaitExit(DWORD milliseconds, DWORD *code)
{
    // On a time-out, or with no process, *code is left untouched.
    if (!handle_ || WaitForSingleObject(handle_, milliseconds) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(handle_, code);
    return true;
}

// Exit code 99 marks a forced end, and the wait of up to 5 s lets the process finish dying before
// its handle is closed. Clearing handle_ makes any later call return at once, though id_ keeps its
// old value.
void Process::Terminate()
{
    if (!handle_)
        return;
    if (Running()) {
        TerminateProcess(handle_, 99);
        WaitForSingleObject(handle_, 5000);
    }
    CloseHandle(handle_);
    handle_ = nullptr;
}

std::vector<HWND> TopWindows(DWORD process, const wchar_t *className, bool visibleOnly)
{
    FindData find = {process, className, visibleOnly, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Polls every 50 ms for a visible window of the dialog class "#32770". Windows are checked before
// the time-out and exit tests, so a dialog already on screen is returned even with a zero
// time-out. The unsigned tick difference stays correct across a GetTickCount wrap.
HWND WaitDialog(const Process &process, DWORD milliseconds, HWND previous)
{
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND window : TopWindows(process.Id(), L"#32770", true))
            if (window != previous)
                return window;
        if (!process.Running() || GetTickCount() - start > milliseconds)
            return nullptr;
        Sleep(50);
    }
}

// A destroyed window and a hidden one both count as gone.
bool WaitGone(HWND window, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start > milliseconds)
            return false;
        Sleep(50);
    }
    return true;
}

// Each try waits up to kMessageTimeout for WM_NULL to be answered, so the total wait can run past
// milliseconds by up to one try plus one sleep. A destroyed window ends the wait with false.
bool WaitResponsive(HWND window, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    for (;;) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeout, &result))
            return true;
        if (!IsWindow(window) || GetTickCount() - start > milliseconds)
            return false;
        Sleep(50); // a hung window fails at once
    }
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = L"";
    // Class names longer than 255 characters are cut short.
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[4096] = L"";
    DWORD_PTR length = 0;
    // WM_GETTEXT answers with the number of characters copied, not counting the terminator.
    // Capping it at 4095 keeps the string inside the buffer.
    if (SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, kMessageTimeout, &length))
        return std::wstring(text, std::min<DWORD_PTR>(length, 4095));
    // Busy: the text the window manager keeps for every window (captions, buttons, statics).
    GetWindowTextW(window, text, 4096);
    return text;
}

HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

std::wstring ControlText(HWND dialog, int id)
{
    HWND control = Control(dialog, id);
    return control ? TextOf(control) : std::wstring();
}

bool Usable(HWND control)
{
    return control && IsWindowVisible(control) && IsWindowEnabled(control);
}

// Uses a 5 s time-out, ten times kMessageTimeout.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// LB_GETTEXTLEN counts characters without the terminator, so a length below 600 leaves room for
// it. LB_ERR, a time-out (-1) and an empty item all fail the test and give empty text.
std::wstring ItemText(HWND list, int item)
{
    wchar_t text[600] = L"";
    const LRESULT length = SendWithTimeout(list, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length > 0 && length < 600)
        SendWithTimeout(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
}

// For the name "Arrow", both "Arrow" and "Arrow animated" match, but "Arrows" does not, because
// its first six characters are not "Arrow ".
bool ItemNames(const std::wstring &text, const std::wstring &name)
{
    return text == name || text.compare(0, name.size() + 1, name + L" ") == 0;
}

// True only when the control exists, answers in time, and WM_SETTEXT reports success with a
// nonzero result.
bool SetText(HWND dialog, int id, const std::wstring &text)
{
    HWND control = Control(dialog, id);
    DWORD_PTR result = 0;
    return control && SendMessageTimeoutW(control, WM_SETTEXT, 0,
                                          reinterpret_cast<LPARAM>(text.c_str()),
                                          SMTO_ABORTIFHUNG, kMessageTimeout, &result) &&
           result;
}

// Returns as soon as the click is queued. True does not mean the click has been handled, and a
// hidden or disabled button is refused before any message is posted.
bool Click(HWND dialog, int id)
{
    HWND button = Control(dialog, id);
    if (!Usable(button))
        return false;
    return PostMessageW(button, BM_CLICK, 0, 0) != 0;
}

// EnumChildWindows also visits descendants of children. With no text static, or with several, the
// result is empty.
std::wstring MessageBoxText(HWND box)
{
    ChildTexts texts;
    EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
    return texts.texts.size() == 1 ? texts.texts[0] : std::wstring();
}

COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    COLORREF pixel = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

// The pixels come from the screen DC at the window's screen rectangle, so anything covering the
// window is captured with it. The file path is used as given, without WindowsPath.
bool CaptureBmp(HWND window, const std::wstring &file)
{
    RECT area;
    if (window) {
        if (!GetWindowRect(window, &area))
            return false;
    } else {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return false;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a BMP file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (section) {
        HGDIOBJ old = SelectObject(memory, section);
        ok = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY) != 0;
        // Pending GDI work into the section is flushed before its bits are read.
        GdiFlush();
        SelectObject(memory, old);
    }
    // BMP rows are padded to 4 bytes: a width of 5 gives 15 bytes of pixels and a stride of 16.
    DWORD stride = ((width * 3) + 3) & ~3u;
    DWORD imageSize = stride * height;
    if (ok) {
        BITMAPFILEHEADER header = {};
        header.bfType = 0x4d42; // "BM"
        // A 24-bit BI_RGB bitmap has no colour table, so the pixels start right after the 14-byte
        // file header and the 40-byte info header, at offset 54.
        header.bfOffBits = sizeof header + sizeof info.bmiHeader;
        header.bfSize = header.bfOffBits + imageSize;
        HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ok = out != INVALID_HANDLE_VALUE;
        if (ok) {
            DWORD written = 0;
            ok = WriteFile(out, &header, sizeof header, &written, nullptr) &&
                 WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
                 WriteFile(out, bits, imageSize, &written, nullptr);
            CloseHandle(out);
        }
    }
    if (section)
        DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

std::vector<FileState> Snapshot(const std::wstring &folder)
{
    std::vector<FileState> out;
    SnapshotInto(folder, out);
    return out;
}

// Paths are looked up in a map of before. Each path also present in after is erased, so what
// remains afterwards is the removed set. New and changed entries come in after's order, then
// removed ones in sorted path order. Folder entries have size 0 and a zero time, so they show only
// as new or removed.
std::vector<std::wstring> Differences(const std::vector<FileState> &before,
                                      const std::vector<FileState> &after)
{
    std::map<std::wstring, const FileState *> old;
    for (const FileState &file : before)
        old[file.path] = &file;
    std::vector<std::wstring> out;
    for (const FileState &file : after) {
        auto found = old.find(file.path);
        if (found == old.end()) {
            out.push_back(L"new: " + file.path);
            continue;
        }
        const FileState &was = *found->second;
        if (was.size != file.size || CompareFileTime(&was.written, &file.written) != 0)
            out.push_back(L"changed: " + file.path);
        old.erase(found);
    }
    for (const auto &gone : old)
        out.push_back(L"removed: " + gone.first);
    return out;
}

std::wstring UserProfileFolder()
{
    wchar_t path[MAX_PATH] = L"";
    // The buffer starts empty, so an unset variable yields an empty folder.
    GetEnvironmentVariableW(L"USERPROFILE", path, MAX_PATH);
    return path;
}

} // namespace driver
