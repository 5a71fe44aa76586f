// fernhold-driver: runs one scenario against an installer and exits 0 when it went as
// expected, 1 when it did not (with FAIL lines saying why), 2 on a usage error.
//
//   fernhold-driver msgbox   INSTALLER TABLE LOCALE   load failure box of the locale's language
//   fernhold-driver cancel   INSTALLER [--no-writes]  first page, Cancel, nothing written
//   fernhold-driver language INSTALLER TABLE LOCALE   host caption and first page of the language
//   fernhold-driver walk     INSTALLER [--shots DIR] [--screen] [--expect-pages A,B,...]
//                            [--expect-open-folder] [--browse]
//                                                     Next through every page to the end (with
//                                                     --browse, the folder browser opened and
//                                                     cancelled on the way)
//   fernhold-driver steps    INSTALLER STEP... [--no-writes]
//                                                     a scripted path: STEP is PAGE>ACTION[,...]
//                                                     (expect PAGE; ACTION: ID clicks, ID=TEXT
//                                                     sets a text, ID?TEXT expects one,
//                                                     rmdir:PATH removes a folder) or exit
//   fernhold-driver welcome  INSTALLER [options]       the welcome page and the about box
//                                                     (welcome.h)
//   fernhold-driver tour     PACKAGES TEXTS SUFFIX      every row of the step table, every text
//                                                     of the later pages (tour.h)
//   fernhold-driver copywatch INSTALLER FOLDER COUNT  installs COUNT cursors into FOLDER, sampling
//                                                     the copy page: every sample answered within
//                                                     200 ms, the bar only at the positions of
//                                                     COUNT files, ending at 99; prints the labels
//   fernhold-driver close    INSTALLER welcome|copy|quit [FOLDER COUNT]
//                                                     what another program may send the host
//                                                     window at any time: a step command and a
//                                                     close on the welcome page, a close or a
//                                                     WM_QUIT during a copy of COUNT cursors into
//                                                     FOLDER (all written, exit code 0)
//   fernhold-driver pointers INSTALLER FOLDER LOG      the completion page's pointer settings button
//                                                     (run as control.exe: records its start in
//                                                     %FERNHOLD_RECORD_LOG%)
//   fernhold-driver fit      PACKAGES [SHOTS]          every page's texts against their controls
//                                                     at the display's DPI (fit.h)
//   fernhold-driver contrast INSTALLER NAME [--switch]
//                                                     the welcome page in the system's colours
//                                                     (contrast.h)
//   fernhold-driver windows                           list the visible top-level windows
//
// TABLE is the UTF-8 language table (languages.txt); paths may be Linux paths.
#include "driver.h"
#include "pages.h"
#include "welcome.h"
#include "tour.h"
#include "fit.h"
#include "contrast.h"

#include <algorithm>
#include <set>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

using namespace driver;

namespace {

struct LanguageRow {
    std::wstring locale, suffix, hostCaption, cancel, loadFailure;
};

bool ReadLanguageRow(const std::wstring &table, const std::wstring &locale, LanguageRow *row)
{
    std::wstring text;
    if (!ReadUtf8File(table, &text)) {
        Fail(L"cannot open " + table);
        return false;
    }
    for (std::wstring line : Split(text, L'\n')) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty() || line[0] == L'#')
            continue;
        // Columns may be lined up with several tabs; quotes keep a text's blanks at its ends.
        std::vector<std::wstring> fields;
        for (const std::wstring &field : Split(line, L'\t')) {
            if (field.size() >= 2 && field.front() == L'"' && field.back() == L'"')
                fields.push_back(field.substr(1, field.size() - 2));
            else if (!field.empty())
                fields.push_back(field);
        }
        if (fields.size() < 5 || fields[0] != locale)
            continue;
        *row = {fields[0], fields[1], Unescape(fields[2]), Unescape(fields[3]), Unescape(fields[4])};
        return true;
    }
    Fail(L"no row for " + locale + L" in " + table);
    return false;
}

int MessageBoxScenario(const std::wstring &installer, const LanguageRow &row)
{
    Process process;
    if (!process.Start(installer))
        return 1;
    HWND box = FirstDialog(process);
    if (!box)
        return 1;
    bool ok = WaitResponsive(box, kPageTimeout);
    std::wstring caption = TextOf(box), text = MessageBoxText(box);
    Print(L"message box " + Quote(caption) + L": " + Quote(text));
    ok &= Expect(L"caption", caption, L"Installation");
    ok &= Expect(L"text", text, row.loadFailure);
    if (!TopWindows(process.Id(), L"Wendmoor", false).empty()) {
        Fail(L"a host window exists although the package could not be loaded");
        ok = false;
    }
    if (!Click(box, IDOK)) {
        Fail(L"the message box has no OK button");
        return 1;
    }
    return ExpectExit(process, kExitTimeout) && ok ? 0 : 1;
}

int CancelScenario(const std::wstring &installer, bool checkNoWrites)
{
    std::wstring profile = UserProfileFolder();
    std::vector<FileState> before = Snapshot(profile);
    Process process;
    if (!process.Start(installer))
        return 1;
    HWND page = FirstDialog(process);
    if (!page)
        return 1;
    bool ok = WaitResponsive(page, kPageTimeout);
    Print(L"first page " + Quote(TextOf(page)) + L" (" + PageKind(page) + L")");
    for (int id : {1, 2}) {
        if (!Control(page, id)) {
            Fail(L"the first page has no button " + std::to_wstring(id));
            ok = false;
        }
    }
    if (!Click(page, 2)) {
        Fail(L"cannot click Cancel");
        return 1;
    }
    ok &= ExpectExit(process, kExitTimeout);
    if (checkNoWrites) {
        for (const std::wstring &change : Differences(before, Snapshot(profile))) {
            Fail(L"written in the user folder: " + change);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

int LanguageScenario(const std::wstring &installer, const LanguageRow &row)
{
    Process process;
    if (!process.Start(installer))
        return 1;
    HWND page = FirstDialog(process);
    if (!page)
        return 1;
    bool ok = WaitResponsive(page, kPageTimeout);
    std::vector<HWND> hosts = TopWindows(process.Id(), L"Wendmoor", false);
    if (hosts.size() != 1) {
        Fail(std::to_wstring(hosts.size()) + L" host windows, expected 1");
        ok = false;
    } else {
        std::wstring caption = TextOf(hosts[0]);
        Print(L"host window " + Quote(caption));
        ok &= Expect(L"host window caption", caption, row.hostCaption);
    }
    std::wstring cancel = ControlText(page, 2);
    Print(L"first page " + Quote(TextOf(page)) + L", Cancel " + Quote(cancel));
    ok &= Expect(L"Cancel button", cancel, row.cancel);
    if (!Click(page, 2)) {
        Fail(L"cannot click Cancel");
        return 1;
    }
    return ExpectExit(process, kExitTimeout) && ok ? 0 : 1;
}

struct WalkOptions {
    std::wstring shots;   // folder for the BMP captures, empty for none
    bool wholeScreen = false;
    std::wstring expectPages; // "MAINDLG,CHOOSEFOLDER,..." or empty
    bool expectOpenFolder = false;
    bool browse = false;  // open the folder browser on the folder page and cancel it
};

std::vector<HWND> FolderWindows()
{
    std::vector<HWND> windows = TopWindows(0, L"ExplorerWClass", true);
    for (HWND window : TopWindows(0, L"CabinetWClass", true))
        windows.push_back(window);
    return windows;
}

// Finish hands the destination folder to the shell, which opens a file browser window of
// its own process. Finds the windows that came up since `before`, says what they show and
// closes them, so that they do not stand in front of the next test's pages.
std::vector<std::wstring> CloseNewFolderWindows(const std::vector<HWND> &before, DWORD wait)
{
    std::vector<std::wstring> captions;
    DWORD start = GetTickCount();
    do {
        for (HWND window : FolderWindows()) {
            if (std::find(before.begin(), before.end(), window) != before.end())
                continue;
            captions.push_back(TextOf(window));
            PostMessageW(window, WM_CLOSE, 0, 0);
            WaitGone(window, 5000);
        }
        if (!captions.empty())
            break;
        Sleep(100);
    } while (GetTickCount() - start < wait);
    return captions;
}

// Moves the page on the way the user would with the default settings: tick the acceptance
// box when Next waits for it, Next where there is one, nothing on the copy page (it ends by
// itself), else the button with id 2 (Finish on the completion page).
bool MoveOn(HWND page)
{
    HWND next = Control(page, 1);
    if (next && IsWindowVisible(next)) {
        if (!IsWindowEnabled(next) && Control(page, 10012)) {
            Click(page, 10012);
            for (int i = 0; i < 100 && !IsWindowEnabled(next); ++i)
                Sleep(50);
        }
        if (Click(page, 1))
            return true;
        Fail(L"Next is disabled");
        return false;
    }
    if (Control(page, 10016))
        return true;
    if (Click(page, 2))
        return true;
    Fail(L"the page has neither Next nor a usable button 2");
    return false;
}

int WalkScenario(const std::wstring &installer, const WalkOptions &options)
{
    std::vector<HWND> browsers = FolderWindows();
    std::wstring destination;
    if (!options.shots.empty())
        CreateDirectoryW(WindowsPath(options.shots).c_str(), nullptr); // its parent must exist
    Process process;
    if (!process.Start(installer))
        return 1;
    std::wstring pages;
    int count = 0;
    bool ok = true;
    for (;;) {
        HWND page = WaitDialog(process, kPageTimeout);
        if (!page) {
            if (process.Running()) {
                Fail(L"no further page appeared");
                return 1;
            }
            break;
        }
        ++count;
        bool copying = Control(page, 10016) != nullptr;
        // The copy page sleeps while it copies; it is read from the window manager's texts.
        if (!copying)
            WaitResponsive(page, kPageTimeout);
        std::wstring kind = PageKind(page), caption = TextOf(page);
        Print(L"page " + std::to_wstring(count) + L": " + (kind.empty() ? L"?" : kind) + L" " +
              Quote(caption));
        pages += (pages.empty() ? L"" : L",") + (kind.empty() ? L"?" : kind);
        if (!copying)
            ok &= CheckChrome(page);
        if (kind == L"CHOOSEFOLDER" && options.browse) {
            HWND browser = Click(page, 10015) ? WaitDialog(process, kPageTimeout, page) : nullptr;
            if (!browser) {
                Fail(L"no folder browser appeared");
                return 1;
            }
            WaitResponsive(browser, kPageTimeout);
            Sleep(300);
            Print(L"folder browser " + Quote(TextOf(browser)));
            if (!Click(browser, IDCANCEL) || !WaitGone(browser, kPageTimeout)) {
                Fail(L"the folder browser does not close");
                return 1;
            }
            WaitResponsive(page, kPageTimeout);
        }
        if (kind == L"CHOOSEFOLDER") {
            destination = ControlText(page, 10014);
            Print(L"destination: " + destination);
        }
        if (!options.shots.empty()) {
            Sleep(copying ? 300 : 200); // let the page finish painting
            wchar_t number[8];
            wsprintfW(number, L"%02d", count);
            std::wstring file = WindowsPath(options.shots) + L"\\" + number + L"-" +
                                FileNameOf(kind.empty() ? caption : kind) + L".bmp";
            if (!CaptureBmp(options.wholeScreen ? nullptr : page, file)) {
                Fail(L"cannot capture " + file);
                ok = false;
            }
        }
        if (count > 40) {
            Fail(L"more than 40 pages: the wizard goes round in circles");
            return 1;
        }
        if (!MoveOn(page))
            return 1;
        if (!WaitGone(page, copying ? kCopyTimeout : kPageTimeout)) {
            Fail(L"the page " + Quote(caption) + L" stays after its button was clicked");
            return 1;
        }
    }
    Print(L"pages: " + pages);
    ok &= ExpectExit(process, kExitTimeout);
    if (!options.expectPages.empty())
        ok &= Expect(L"pages", pages, options.expectPages);
    std::vector<std::wstring> opened =
        CloseNewFolderWindows(browsers, options.expectOpenFolder ? 10000 : 2000);
    for (const std::wstring &caption : opened)
        Print(L"folder window " + Quote(caption));
    if (options.expectOpenFolder) {
        std::wstring name = destination.substr(destination.find_last_of(L'\\') + 1);
        if (opened.size() != 1) {
            Fail(std::to_wstring(opened.size()) + L" folder windows opened, expected 1");
            ok = false;
        } else if (destination.empty()) {
            Fail(L"no destination folder page was seen");
            ok = false;
        } else {
            ok &= Expect(L"folder window", opened[0], name);
        }
    }
    return ok ? 0 : 1;
}

// Goes through the wizard by a script of steps "PAGE>ID[,ID...]": expect the page PAGE ("?"
// for any page), then click the controls in turn (the last one should end the page); an
// ID=TEXT sets a control's text and an ID?TEXT expects it (taken as written; ID 0 is the
// page's caption), rmdir:PATH removes an empty folder, and %DOCUMENTS% stands for the user's
// documents folder; "exit"
// at the end expects the program to have ended with 0. A control that is disabled is waited
// for, since a page may enable it in answer to the click before.
int StepsScenario(const std::wstring &installer, const std::vector<std::wstring> &steps,
                  bool checkNoWrites)
{
    std::wstring profile = UserProfileFolder();
    std::vector<FileState> before = Snapshot(profile);
    // Finish opens the destination folder in a window of its own, which would cover the
    // pages of the next run: closed at the end.
    std::vector<HWND> folders = FolderWindows();
    bool finished = false;
    Process process;
    if (!process.Start(installer))
        return 1;
    bool ok = true;
    wchar_t documents[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
    for (size_t i = 0; i < steps.size(); ++i) {
        std::wstring step = steps[i];
        for (size_t at; (at = step.find(L"%DOCUMENTS%")) != std::wstring::npos;)
            step.replace(at, 11, documents);
        if (step == L"exit") {
            if (i + 1 != steps.size()) {
                Fail(L"\"exit\" must be the last step");
                return 2;
            }
            ok &= ExpectExit(process, kExitTimeout);
            break;
        }
        size_t arrow = step.find(L'>');
        if (arrow == std::wstring::npos) {
            Fail(L"a step is PAGE>ID[,ID...] or exit, not " + Quote(step));
            return 2;
        }
        HWND page = FirstDialog(process);
        if (!page)
            return 1;
        // The copy page sleeps while it copies and is gone when its thread answers again:
        // it is read at once, from the window manager's texts.
        if (!Control(page, 10016))
            WaitResponsive(page, kPageTimeout);
        std::wstring kind = PageKind(page);
        Print(L"step " + std::to_wstring(i + 1) + L": " + (kind.empty() ? L"?" : kind) + L" " +
              Quote(TextOf(page)));
        std::wstring wanted = step.substr(0, arrow);
        if (wanted != L"?" && !Expect(L"page", kind, wanted))
            return 1;
        finished |= kind == L"INSTALLDONE";
        if (kind != L"COPYPROGRESS")
            ok &= CheckChrome(page);
        for (const std::wstring &id : Split(step.substr(arrow + 1), L',')) {
            if (id.empty())  // "PAGE>": only wait for the page to end by itself
                continue;
            if (id.rfind(L"rmdir:", 0) == 0) {
                // Takes an obstacle away while the page is open, as the user would.
                if (!RemoveDirectoryW(WindowsPath(id.substr(6)).c_str())) {
                    Fail(L"cannot remove the folder " + id.substr(6));
                    return 1;
                }
                continue;
            }
            size_t mark = id.find_first_of(L"=?");
            if (mark != std::wstring::npos) {
                int number = _wtoi(id.c_str());
                std::wstring text = id.substr(mark + 1);
                if (id[mark] == L'?') {
                    std::wstring seen = number ? ControlText(page, number) : TextOf(page);
                    if (!Expect((L"text of " + id.substr(0, mark)).c_str(), seen, text))
                        return 1;
                } else if (!SetText(page, number, text)) {
                    Fail(L"cannot set the text of " + id.substr(0, mark) + L" on " + kind);
                    return 1;
                }
                continue;
            }
            HWND control = Control(page, _wtoi(id.c_str()));
            for (int wait = 0; wait < 100 && control && !Usable(control); ++wait)
                Sleep(50);
            if (!Click(page, _wtoi(id.c_str()))) {
                Fail(L"cannot click " + id + L" on " + kind);
                return 1;
            }
            WaitResponsive(page, kPageTimeout);
        }
        if (!WaitGone(page, kCopyTimeout)) {
            Fail(L"the page " + kind + L" stays after " + step);
            return 1;
        }
    }
    if (checkNoWrites) {
        for (const std::wstring &change : Differences(before, Snapshot(profile))) {
            Fail(L"written in the user folder: " + change);
            ok = false;
        }
    }
    for (const std::wstring &caption : CloseNewFolderWindows(folders, finished ? 10000 : 0))
        Print(L"folder window " + Quote(caption));
    return ok ? 0 : 1;
}

// The bar's positions while COUNT files are copied: 0 at the start, 100·k / COUNT after file k,
// and 99 at the end.
std::set<int> CopyPositions(int count)
{
    std::set<int> positions = {0, 99};
    for (int k = 1; k <= count; ++k)
        positions.insert(100 * k / count);
    return positions;
}

// Waits for the next page after `previous` and checks its kind.
HWND NextPage(Process &process, HWND previous, const wchar_t *kind)
{
    HWND page = WaitDialog(process, kPageTimeout, previous);
    if (!page) {
        Fail(std::wstring(L"no page after the previous one, expected ") + kind);
        return nullptr;
    }
    if (Control(page, 10016) == nullptr)
        WaitResponsive(page, kPageTimeout);
    return Expect(L"page", PageKind(page), kind) ? page : nullptr;
}

// Starts an installer of a package without texts and goes from its welcome page to the copy
// into folder: the copy page, or null.
HWND StartCopy(Process &process, const std::wstring &installer, const std::wstring &folder)
{
    if (!process.Start(installer))
        return nullptr;
    HWND page = FirstDialog(process);
    if (!page || !WaitResponsive(page, kPageTimeout) || !Click(page, 1))
        return nullptr;
    HWND choose = NextPage(process, page, L"CHOOSEFOLDER");
    if (!choose || !SetText(choose, 10014, WindowsPath(folder)) || !Click(choose, 1))
        return nullptr;
    return NextPage(process, choose, L"COPYPROGRESS");
}

int CountFiles(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    int count = 0;
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do
        count += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// Every other pixel of the row through the middle of a page's heading (10013) on the screen:
// it changes when the next page has painted its own heading.
std::vector<COLORREF> HeadingRow(HWND page)
{
    RECT heading;
    GetWindowRect(Control(page, 10013), &heading);
    std::vector<COLORREF> pixels;
    for (int x = heading.left; x < heading.right; x += 2)
        pixels.push_back(ScreenPixel(x, (heading.top + heading.bottom) / 2));
    return pixels;
}

// What another program may send the host window at any time: a step command while a page is
// open (no second page may open inside it), a close on the welcome page with the about box
// open (both go, the program ends with 0), and a close or a WM_QUIT in the middle of a copy
// (the copy finishes, every file is written, the program ends with 0).
int CloseScenario(const std::wstring &installer, const std::wstring &when, const std::wstring &folder,
                  int count)
{
    Process process;
    if (!process.Start(installer))
        return 1;
    HWND page = FirstDialog(process);
    if (!page || !WaitResponsive(page, kPageTimeout))
        return 1;
    std::vector<HWND> hosts = TopWindows(process.Id(), L"Wendmoor", false);
    if (hosts.size() != 1) {
        Fail(L"no host window");
        return 1;
    }
    HWND host = hosts[0];
    bool ok = true;
    if (when == L"welcome") {
        PostMessageW(host, WM_COMMAND, 40001, 0);  // the first step again
        Sleep(500);
        const size_t pages = TopWindows(process.Id(), L"#32770", true).size();
        if (pages != 1) {
            Fail(std::to_wstring(pages) + L" pages open after a step command during the welcome page");
            ok = false;
        }
        HWND about = Click(page, 10029) ? WaitDialog(process, kPageTimeout, page) : nullptr;
        if (!about || PageKind(about) != L"ABOUTBOX") {
            Fail(L"the about box did not open");
            return 1;
        }
        PostMessageW(host, WM_CLOSE, 0, 0);
        Print(L"closed the host window over the about box");
        return ExpectExit(process, kExitTimeout) && ok ? 0 : 1;
    }
    if (!Click(page, 1))
        return 1;
    HWND choose = NextPage(process, page, L"CHOOSEFOLDER");
    if (!choose || !SetText(choose, 10014, WindowsPath(folder)))
        return 1;
    const std::vector<COLORREF> before = HeadingRow(choose);
    const ULONGLONG next = GetTickCount64();
    if (!Click(choose, 1))
        return 1;
    HWND copy = NextPage(process, choose, L"COPYPROGRESS");
    if (!copy)
        return 1;
    Print(L"copy page shown " + std::to_wstring(GetTickCount64() - next) + L" ms after Next");
    while (HeadingRow(copy) == before && GetTickCount64() - next < 10000)
        Sleep(5);
    Print(L"copy page painted " + std::to_wstring(GetTickCount64() - next) + L" ms after Next");
    Sleep(150);
    PostMessageW(host, when == L"quit" ? WM_QUIT : WM_CLOSE, 0, 0);
    Print(when == L"quit" ? L"posted WM_QUIT during the copy" : L"closed the host window during the copy");
    ok &= ExpectExit(process, kCopyTimeout);
    const int written = CountFiles(WindowsPath(folder));
    Print(std::to_wstring(written) + L" files written");
    if (written != count) {
        Fail(std::to_wstring(written) + L" files written, expected " + std::to_wstring(count));
        ok = false;
    }
    return ok ? 0 : 1;
}

// Run as control.exe (copied over System32's in a prefix of the test's own): writes its own
// path and command line, a line each run, to the file FERNHOLD_RECORD_LOG names.
int RecordProgramStart()
{
    wchar_t log[MAX_PATH] = L"", self[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"FERNHOLD_RECORD_LOG", log, MAX_PATH))
        return 1;
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const std::string line = Narrow(std::wstring(self) + L"\t" + GetCommandLineW()) + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}

// The completion page's offer of the pointer settings: the folder where the cursors went, a
// button second in tab order after Finish that starts System32's control.exe on the Pointers
// tab of Mouse Properties (recorded by the stand-in above), twice, with the page staying.
int PointersScenario(const std::wstring &installer, const std::wstring &folder, const std::wstring &log)
{
    SetEnvironmentVariableW(L"FERNHOLD_RECORD_LOG", WindowsPath(log).c_str());
    DeleteFileW(WindowsPath(log).c_str());
    Process process;
    HWND copy = StartCopy(process, installer, folder);
    if (!copy || !WaitGone(copy, kCopyTimeout))
        return 1;
    HWND done = NextPage(process, copy, L"INSTALLDONE");
    if (!done)
        return 1;
    bool ok = Expect(L"folder shown", ControlText(done, 10034), WindowsPath(folder));
    if (FocusOf(done) != Control(done, 2)) {
        Fail(L"Finish does not have the first focus");
        ok = false;
    }
    PressKey(done, VK_TAB);
    if (FocusOf(done) != Control(done, 10035)) {
        Fail(L"the pointer settings button is not second in tab order");
        ok = false;
    }
    for (int press = 0; press < 2; ++press) {
        if (!Click(done, 10035)) {
            Fail(L"cannot press the pointer settings button");
            return 1;
        }
        Sleep(1500);
        WaitResponsive(done, kPageTimeout);
        if (!IsWindow(done) || !IsWindowVisible(done)) {
            Fail(L"the completion page went away after the pointer settings button");
            return 1;
        }
    }
    std::wstring started;
    ReadUtf8File(WindowsPath(log), &started);
    std::vector<std::wstring> lines = Split(started, L'\n');
    lines.pop_back();
    Print(L"started: " + Quote(started));
    if (lines.size() != 2) {
        Fail(std::to_wstring(lines.size()) + L" programs started, expected 2");
        ok = false;
    }
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    for (const std::wstring &line : lines) {
        const std::wstring path = line.substr(0, line.find(L'\t'));
        const std::wstring command = line.substr(line.find(L'\t') + 1);
        if (_wcsicmp(path.c_str(), (std::wstring(system) + L"\\control.exe").c_str()) != 0) {
            Fail(L"started " + Quote(path) + L", not System32's control.exe");
            ok = false;
        }
        if (command.size() < 12 || command.compare(command.size() - 11, 11, L"main.cpl,,1") != 0) {
            Fail(L"control.exe started without main.cpl,,1: " + Quote(command));
            ok = false;
        }
    }
    if (!Click(done, 2))
        return 1;
    return ExpectExit(process, kExitTimeout) && ok ? 0 : 1;
}

int CopyWatchScenario(const std::wstring &installer, const std::wstring &folder, int count)
{
    Process process;
    HWND copy = StartCopy(process, installer, folder);
    if (!copy)
        return 1;
    HWND bar = Control(copy, 10016), label = Control(copy, 10017);
    const std::set<int> allowed = CopyPositions(count);
    std::vector<int> positions;
    std::set<std::wstring> labels;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double slowest = 0;
    int samples = 0;
    bool ok = true;
    while (IsWindow(copy) && IsWindowVisible(copy)) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        DWORD_PTR answer = 0;
        const bool answered =
            SendMessageTimeoutW(copy, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) != 0;
        QueryPerformanceCounter(&end);
        if (!answered && !IsWindow(copy))
            break;
        const double took = 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
        slowest = std::max(slowest, took);
        if (!answered || took > 200) {
            Fail(L"the copy page took " + std::to_wstring(static_cast<int>(took)) +
                 L" ms to answer a message");
            ok = false;
        }
        DWORD_PTR position = 0;
        wchar_t text[300] = L"";
        if (SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 5000, &position) &&
            (positions.empty() || positions.back() != static_cast<int>(position)))
            positions.push_back(static_cast<int>(position));
        if (SendMessageTimeoutW(label, WM_GETTEXT, 300, reinterpret_cast<LPARAM>(text),
                                SMTO_NORMAL, 5000, &answer) && text[0])
            labels.insert(text);
        ++samples;
        Sleep(20);
    }
    Print(std::to_wstring(samples) + L" samples, slowest answer " +
          std::to_wstring(static_cast<int>(slowest)) + L" ms");
    std::wstring seen;
    for (int position : positions)
        seen += std::to_wstring(position) + L" ";
    Print(L"bar positions: " + seen);
    for (const std::wstring &text : labels)
        Print(L"label: " + text);
    if (samples < 20) {
        Fail(L"too few samples of the copy page: " + std::to_wstring(samples));
        ok = false;
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        const bool last = i + 1 == positions.size();
        if (!allowed.count(positions[i]) ||
            (i > 0 && positions[i] < positions[i - 1] && !(last && positions[i] == 99))) {
            Fail(L"the bar stood at " + std::to_wstring(positions[i]) + L" out of turn");
            ok = false;
        }
    }
    if (positions.empty() || positions.back() != 99) {
        Fail(L"the bar did not end at 99");
        ok = false;
    }
    HWND done = NextPage(process, copy, L"INSTALLDONE");
    std::vector<HWND> folders = FolderWindows();
    if (!done || !Click(done, 2))
        return 1;
    ok &= ExpectExit(process, kExitTimeout);
    CloseNewFolderWindows(folders, 10000);
    return ok ? 0 : 1;
}

// Lists every visible top-level window, for finding out what a program shows.
int ListWindows()
{
    for (HWND window : TopWindows(0, nullptr, true)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        Print(L"process " + std::to_wstring(process) + L" class " + Quote(ClassOf(window)) +
              L" caption " + Quote(TextOf(window)));
    }
    return 0;
}

int Usage()
{
    Print(L"usage: fernhold-driver msgbox|language INSTALLER TABLE LOCALE\n"
          L"       fernhold-driver cancel INSTALLER [--no-writes]\n"
          L"       fernhold-driver walk INSTALLER [--shots DIR] [--screen] [--expect-pages A,B]\n"
          L"                                 [--expect-open-folder]\n"
          L"       fernhold-driver steps INSTALLER PAGE>ID[,ID...]... [exit] [--no-writes]\n"
          L"       fernhold-driver welcome INSTALLER [--count T] [--size T] [--items N] [--cell]\n"
          L"                               [--probe SIZE RED LEFT TOP]\n"
          L"                               [--top ITEM] [--animation ITEM] [--measure MS]\n"
          L"                               [--about CAPTION TITLE SUBTITLE AUTHOR WEBSITE TEXT]\n"
          L"                               [--shots DIR]\n"
          L"       fernhold-driver copywatch INSTALLER FOLDER COUNT\n"
          L"       fernhold-driver fit PACKAGES [SHOTS]\n"
          L"       fernhold-driver windows");
    return 2;
}

} // namespace

int main()
{
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wchar_t *name = wcsrchr(self, L'\\');
    if (name && _wcsicmp(name + 1, L"control.exe") == 0)
        return RecordProgramStart();
    // The C runtime's argv would be in the locale's ANSI code page; the tests pass UTF-8 paths.
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 2 && std::wstring(argv[1]) == L"windows")
        return ListWindows();
    if (!argv || argc < 3)
        return Usage();
    std::wstring scenario = argv[1], installer = argv[2];
    std::vector<std::wstring> rest(argv + 3, argv + argc);
    LocalFree(argv);

    if (scenario == L"msgbox" || scenario == L"language") {
        LanguageRow row;
        if (rest.size() != 2)
            return Usage();
        if (!ReadLanguageRow(rest[0], rest[1], &row))
            return 1;
        return scenario == L"msgbox" ? MessageBoxScenario(installer, row)
                                     : LanguageScenario(installer, row);
    }
    if (scenario == L"cancel") {
        if (rest.size() > 1 || (rest.size() == 1 && rest[0] != L"--no-writes"))
            return Usage();
        return CancelScenario(installer, rest.size() == 1);
    }
    if (scenario == L"tour" || scenario == L"record-open") {
        rest.insert(rest.begin(), installer);
        return scenario == L"tour" ? TourScenario(rest) : RecordOpen(rest);
    }
    if (scenario == L"fit") {
        rest.insert(rest.begin(), installer);
        return FitScenario(rest);
    }
    if (scenario == L"contrast") {
        rest.insert(rest.begin(), installer);
        return ContrastScenario(rest);
    }
    if (scenario == L"welcome") {
        rest.insert(rest.begin(), installer);
        return WelcomeScenario(rest);
    }
    if (scenario == L"steps") {
        bool noWrites = !rest.empty() && rest.back() == L"--no-writes";
        if (noWrites)
            rest.pop_back();
        if (rest.empty())
            return Usage();
        return StepsScenario(installer, rest, noWrites);
    }
    if (scenario == L"close") {
        if (rest.size() == 1 && rest[0] == L"welcome")
            return CloseScenario(installer, rest[0], L"", 0);
        if (rest.size() != 3 || (rest[0] != L"copy" && rest[0] != L"quit"))
            return Usage();
        return CloseScenario(installer, rest[0], rest[1], _wtoi(rest[2].c_str()));
    }
    if (scenario == L"pointers") {
        if (rest.size() != 2)
            return Usage();
        return PointersScenario(installer, rest[0], rest[1]);
    }
    if (scenario == L"copywatch") {
        if (rest.size() != 2)
            return Usage();
        return CopyWatchScenario(installer, rest[0], _wtoi(rest[1].c_str()));
    }
    if (scenario == L"walk") {
        WalkOptions options;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == L"--shots" && i + 1 < rest.size())
                options.shots = rest[++i];
            else if (rest[i] == L"--screen")
                options.wholeScreen = true;
            else if (rest[i] == L"--expect-pages" && i + 1 < rest.size())
                options.expectPages = rest[++i];
            else if (rest[i] == L"--expect-open-folder")
                options.expectOpenFolder = true;
            else if (rest[i] == L"--browse")
                options.browse = true;
            else
                return Usage();
        }
        return WalkScenario(installer, options);
    }
    return Usage();
}
