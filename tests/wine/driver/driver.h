// Drives the installer from a second process in the same Wine prefix: starts it, finds its
// windows, reads and clicks their controls, captures them, and waits for the exit code.
//
// Everything that talks to the installer's windows uses SendMessageTimeout or posted
// messages: the copy page sleeps on the installer's only thread, and a plain SendMessage to
// it would block the driver until the copy is over.
#ifndef FERNHOLD_TESTS_DRIVER_H
#define FERNHOLD_TESTS_DRIVER_H

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

// Console output in UTF-8, whatever the code page of the locale under test.
void Print(const std::wstring &text);
void Fail(const std::wstring &text); // prints "FAIL: text"

std::wstring Widen(const std::string &utf8);
std::string Narrow(const std::wstring &text);

// The pieces of text between separators (an empty piece where two meet or at an end).
std::vector<std::wstring> Split(const std::wstring &text, wchar_t separator);

// A UTF-8 file's text; false when it cannot be opened.
bool ReadUtf8File(const std::wstring &path, std::wstring *text);

// "/work/x/y.exe" → "Z:\work\x\y.exe"; Windows paths pass unchanged.
std::wstring WindowsPath(const std::wstring &path);

// Turns the escapes "\n", "\t" and "\\" of a test table into their characters.
std::wstring Unescape(const std::wstring &text);

// Shows control characters and the ends of a text, for messages about a mismatch.
std::wstring Quote(const std::wstring &text);

class Process {
public:
    Process() = default;
    ~Process(); // terminates the program if it is still running
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // Starts the program with its own folder as the current folder and with standard handles
    // on NUL, so that nothing it starts can hold the test's output open.
    bool Start(const std::wstring &program);
    bool Running() const;
    // Waits for the end; false on time-out. The exit code is stored in *code.
    bool WaitExit(DWORD milliseconds, DWORD *code);
    void Terminate();
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Top-level windows of a process (0: of every process) with the given class (null: of any
// class); visible ones only when asked.
std::vector<HWND> TopWindows(DWORD process, const wchar_t *className, bool visibleOnly);

// Waits until the process shows a visible dialog ("#32770") other than `previous`, or until
// it exits. Returns null on time-out or exit.
HWND WaitDialog(const Process &process, DWORD milliseconds, HWND previous = nullptr);

// Waits until the window is gone or hidden; false on time-out.
bool WaitGone(HWND window, DWORD milliseconds);

// Waits until the window's thread answers messages again (it may be inside Sleep).
bool WaitResponsive(HWND window, DWORD milliseconds);

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);        // WM_GETTEXT with a time-out, else the stored text
std::wstring ControlText(HWND dialog, int id);
HWND Control(HWND dialog, int id);       // null when the dialog has no such control
bool Usable(HWND control);               // visible and enabled

// A message sent with a time-out: its answer, or -1 when the window does not answer.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The text of a list box's item; empty when it does not answer or the text is too long.
std::wstring ItemText(HWND list, int item);
// A welcome list item's text is the cursor's name alone, or the name, a space and its kind.
bool ItemNames(const std::wstring &text, const std::wstring &name);

// Replaces a control's text (WM_SETTEXT), as typing it would.
bool SetText(HWND dialog, int id, const std::wstring &text);

// Clicks a button the way the user would (BM_CLICK, posted: the click is handled when the
// page's thread gets to it).
bool Click(HWND dialog, int id);

// The text of a message box: its one static control that has text.
std::wstring MessageBoxText(HWND box);

// The colour of one pixel of the screen.
COLORREF ScreenPixel(int x, int y);

// Captures a window (null: the whole screen) into a 24-bit BMP file.
bool CaptureBmp(HWND window, const std::wstring &file);

// Every file below a folder, with its size and write time, for spotting new or changed files.
struct FileState {
    std::wstring path;
    ULONGLONG size;
    FILETIME written;
};
std::vector<FileState> Snapshot(const std::wstring &folder);
// Describes what differs between two snapshots; empty when nothing does.
std::vector<std::wstring> Differences(const std::vector<FileState> &before,
                                      const std::vector<FileState> &after);

std::wstring UserProfileFolder();

} // namespace driver

#endif
