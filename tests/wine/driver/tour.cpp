#include "tour.h"

#include "pages.h"

#include <shlobj.h>

#include <algorithm>
#include <map>
#include <utility>

namespace driver {

namespace {

// What make-packages.sh puts into the installers of the tour.
const wchar_t kTourTitle[] = L"Tour Library";
const wchar_t kPlainTitle[] = L"Test Library";
const int kCursorCount = 3;
const int kTextLines = 40;

std::wstring PackageText(const wchar_t *kind)
{
    std::wstring text;
    for (int line = 1; line <= kTextLines; ++line)
        text += std::wstring(kind) + L" line " + std::to_wstring(line) + L"\r\n";
    return text;
}

struct PageTexts {
    std::wstring caption;
    std::vector<std::pair<int, std::wstring>> controls;
};

// The rows of the table for one template suffix, by page name without the suffix.
std::map<std::wstring, PageTexts> ReadPageTexts(const std::wstring &table, const std::wstring &suffix)
{
    std::map<std::wstring, PageTexts> pages;
    std::wstring all;
    ReadUtf8File(table, &all);
    for (const std::wstring &line : Split(all, L'\n')) {
        if (line.empty() || line[0] == L'#')
            continue;
        size_t tab1 = line.find(L'\t'), tab2 = line.find(L'\t', tab1 + 1);
        size_t open = line.find(L'"', tab2), close = line.rfind(L'"');
        if (tab2 == std::wstring::npos || open == std::wstring::npos || close <= open)
            continue;
        std::wstring name = line.substr(0, tab1), id = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::wstring text = line.substr(open + 1, close - open - 1);
        for (const wchar_t *page : {L"INFORMATION", L"AGREEMENT", L"CHOOSEFOLDER", L"INSTALLDONE",
                                    L"INSTALLERROR"}) {
            if (name != page + (suffix == L"-" ? std::wstring() : suffix))
                continue;
            if (id == L"caption")
                pages[page].caption = text;
            else
                pages[page].controls.push_back({_wtoi(id.c_str()), text});
        }
    }
    return pages;
}

struct ChildList {
    std::vector<std::pair<int, std::wstring>> shown;
};

// The controls that show a text of the template: not the edit boxes (their texts are the
// package's and the user's) nor the completion page's folder, not the picture, not empty ones. A control without an id (-1 in
// the template) comes back as 0xFFFF.
BOOL CALLBACK CollectShownText(HWND child, LPARAM data)
{
    std::wstring name = ClassOf(child);
    if (_wcsicmp(name.c_str(), L"Edit") == 0)
        return TRUE;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(name.c_str(), L"Static") == 0 &&
        ((style & SS_TYPEMASK) == SS_BITMAP || (style & SS_TYPEMASK) == SS_ICON))
        return TRUE;
    std::wstring text = TextOf(child);
    int id = GetDlgCtrlID(child);
    // The completion page's folder is the user's.
    if (text.empty() || id == 10034)
        return TRUE;
    reinterpret_cast<ChildList *>(data)->shown.push_back({(id & 0xFFFF) == 0xFFFF ? -1 : id, text});
    return TRUE;
}

std::wstring Describe(const std::vector<std::pair<int, std::wstring>> &controls)
{
    std::wstring out;
    for (const auto &control : controls)
        out += L"\n    " + std::to_wstring(control.first) + L" " + Quote(control.second);
    return out;
}

// The shell's handlers of web addresses, pointed at the stand-in for the time of the tour and
// put back afterwards.
class WebStandIn {
public:
    WebStandIn(const std::wstring &log) : log_(log)
    {
        wchar_t self[MAX_PATH] = L"";
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" record-open \"" + log + L"\" \"%1\"";
        for (const wchar_t *scheme : {L"http", L"https"}) {
            std::wstring key = std::wstring(scheme) + L"\\shell\\open\\command";
            saved_.push_back({key, Read(key)});
            Write(key, command);
        }
        DeleteFileW(log_.c_str());
    }
    ~WebStandIn()
    {
        for (const auto &entry : saved_)
            Write(entry.first, entry.second);
    }
    // What the stand-in was asked to open since the last call, one target a line.
    std::vector<std::wstring> Opened()
    {
        std::vector<std::wstring> lines;
        std::wstring all;
        ReadUtf8File(log_, &all);
        // Only whole lines: the stand-in may be writing the last one.
        lines = Split(all, L'\n');
        lines.pop_back();
        DeleteFileW(log_.c_str());
        return lines;
    }

private:
    static std::wstring Read(const std::wstring &key)
    {
        wchar_t value[1024] = L"";
        DWORD size = sizeof value;
        RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
        return value;
    }
    static void Write(const std::wstring &key, const std::wstring &value)
    {
        HKEY handle;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    std::wstring log_;
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

std::vector<HWND> FolderWindows()
{
    std::vector<HWND> windows = TopWindows(0, L"ExplorerWClass", true);
    for (HWND window : TopWindows(0, L"CabinetWClass", true))
        windows.push_back(window);
    return windows;
}

// One run of an installer through a fixed path of pages.
class Tour {
public:
    Tour(const std::map<std::wstring, PageTexts> &texts, WebStandIn &web)
        : texts_(texts), web_(web) {}

    bool ok = true;

    Process &Installer() { return process_; }

    bool Start(const std::wstring &installer, const wchar_t *title)
    {
        title_ = title;
        folders_ = FolderWindows();
        Print(L"-- " + installer);
        return process_.Start(installer);
    }

    // Waits for the next page, which must be `kind`, and checks its chrome and texts.
    HWND Page(const wchar_t *kind)
    {
        HWND page = FirstDialog(process_);
        if (!page)
            return Abort();
        bool copying = Control(page, 10016) != nullptr;
        if (!copying)
            WaitResponsive(page, kPageTimeout);
        std::wstring seen = PageKind(page);
        Print(L"page " + seen + L" " + Quote(TextOf(page)));
        if (!Expect(L"page", seen, kind))
            return Abort();
        if (!copying) {
            ok &= CheckChrome(page);
            CheckTexts(page, kind);
            Capture(page, kind);
        }
        return page;
    }

    // Clicks a button that ends the page, and waits until it is gone.
    bool Leave(HWND page, int id)
    {
        if (!page)
            return false;
        // A button may wait to be enabled by the click before (the acceptance box).
        for (int wait = 0; wait < 100 && !Usable(Control(page, id)); ++wait)
            Sleep(50);
        if (!Click(page, id)) {
            Fail(L"cannot click " + std::to_wstring(id));
            return Abort() != nullptr;
        }
        return Gone(page);
    }

    bool Gone(HWND page)
    {
        if (WaitGone(page, kCopyTimeout))
            return true;
        Fail(L"the page stays");
        return Abort() != nullptr;
    }

    // Clicks a control that leaves the page open.
    void Press(HWND page, int id)
    {
        if (!page)
            return;
        if (!Click(page, id)) {
            Fail(L"cannot click " + std::to_wstring(id));
            ok = false;
        }
        // The click is posted: a message sent after it can be answered first.
        Sleep(200);
        WaitResponsive(page, kPageTimeout);
    }

    // A copy into a folder that cannot be made fails at once: its page may be gone before
    // it is seen. Waits for the page after the copy, which must be `kind`.
    HWND PageAfterCopy(const wchar_t *kind)
    {
        HWND page = FirstDialog(process_);
        if (page && Control(page, 10016)) {
            Print(L"page COPYPROGRESS");
            if (!Gone(page))
                return nullptr;
        }
        return Page(kind);
    }

    void ExpectText(HWND page, int id, const std::wstring &wanted)
    {
        if (page)
            ok &= Expect((L"text of " + std::to_wstring(id)).c_str(), ControlText(page, id), wanted);
    }

    void Type(HWND page, int id, const std::wstring &text)
    {
        if (page && !SetText(page, id, text)) {
            Fail(L"cannot set the text of " + std::to_wstring(id));
            ok = false;
        }
    }

    void ExpectState(HWND page, bool ticked)
    {
        if (!page)
            return;
        DWORD_PTR check = 0;
        SendMessageTimeoutW(Control(page, 10012), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &check);
        if ((check == BST_CHECKED) != ticked || (IsWindowEnabled(Control(page, 1)) != FALSE) != ticked) {
            Fail(std::wstring(L"the acceptance box should be ") + (ticked ? L"ticked" : L"clear") +
                 L" and Next " + (ticked ? L"enabled" : L"disabled") + L": box " +
                 std::to_wstring(check) + L", Next enabled " +
                 std::to_wstring(IsWindowEnabled(Control(page, 1))));
            ok = false;
        }
    }

    void ExpectFocus(HWND page, int id)
    {
        if (page && FocusOf(page) != Control(page, id)) {
            Fail(L"the focus is not on " + std::to_wstring(id));
            ok = false;
        }
    }

    // Alt and the access key of control `id` (the letter after the "&" of its text, or of the
    // text of the control before it when that is a label or group box: id -1 there), as the
    // page's loop gets it; the key comes from the control, so the check holds in every language.
    bool AltKey(HWND page, int id, HWND labelOf = nullptr)
    {
        if (!page)
            return false;
        HWND control = labelOf ? GetWindow(labelOf, GW_HWNDPREV) : Control(page, id);
        const std::wstring text = TextOf(control);
        const size_t mark = text.find(L'&');
        if (mark == std::wstring::npos || mark + 1 >= text.size()) {
            Fail(L"no access key in " + Quote(text));
            ok = false;
            return false;
        }
        HWND focus = FocusOf(page);
        // Bit 29: Alt is down.
        PostMessageW(focus ? focus : page, WM_SYSCHAR, text[mark + 1], 0x20000001);
        Sleep(300);
        WaitResponsive(page, kPageTimeout);
        return true;
    }

    // Alt and an access key that ends the page.
    void LeaveByKey(HWND page, int id)
    {
        if (AltKey(page, id))
            Gone(page);
        else
            Abort();
    }

    // The completion page's website frame, invitation and button: shown only with a website
    // that the page opens.
    void ExpectWebsiteOffer(HWND page, bool shown)
    {
        for (int id : {10026, 10027, 10020})
            if (page && IsWindowVisible(Control(page, id)) != shown) {
                Fail(L"control " + std::to_wstring(id) + (shown ? L" is hidden although the website is opened"
                                                                : L" is shown without a website it opens"));
                ok = false;
            }
    }

    // The page must still be there after something that should not end it.
    void ExpectStays(HWND page, const wchar_t *after)
    {
        Sleep(300);
        if (page && !(IsWindow(page) && IsWindowVisible(page))) {
            Fail(std::wstring(L"the page ended after ") + after);
            ok = false;
        }
    }

    void ExpectOpened(const std::vector<std::wstring> &wanted)
    {
        std::vector<std::wstring> opened;
        for (int wait = 0; wait < 50; ++wait) {  // the stand-in starts in a process of its own
            opened = web_.Opened();
            if (opened.size() >= wanted.size() && !(wanted.empty() && wait < 10))
                break;
            Sleep(100);
        }
        std::wstring got, expected;
        for (const std::wstring &line : opened)
            got += Quote(line) + L" ";
        for (const std::wstring &line : wanted)
            expected += Quote(line) + L" ";
        ok &= Expect(L"opened by the shell", got, expected);
    }

    // The end: exit code 0, and the folder opened in a file browser window (closed again).
    void Finish(const std::wstring &openedFolder)
    {
        ok &= ExpectExit(process_, kExitTimeout);
        std::vector<std::wstring> captions;
        DWORD start = GetTickCount();
        do {
            for (HWND window : FolderWindows()) {
                bool old = false;
                for (HWND before : folders_)
                    old |= before == window;
                if (old)
                    continue;
                captions.push_back(TextOf(window));
                PostMessageW(window, WM_CLOSE, 0, 0);
                WaitGone(window, 5000);
            }
            if (!captions.empty() || openedFolder.empty())
                break;
            Sleep(100);
        } while (GetTickCount() - start < 10000);
        std::wstring name = openedFolder.substr(openedFolder.find_last_of(L'\\') + 1);
        std::wstring got;
        for (const std::wstring &caption : captions)
            got += Quote(caption) + L" ";
        ok &= Expect(L"folder windows", got, openedFolder.empty() ? L"" : Quote(name) + L" ");
    }

    // Browse... (clicked, or by its access key), then the folder browser ended with its button
    // `button`.
    void Browse(HWND page, int button, bool byKey = false)
    {
        if (!page)
            return;
        HWND browser = nullptr;
        if (byKey)
            AltKey(page, 10015);
        if (byKey || Click(page, 10015))
            browser = WaitDialog(process_, kPageTimeout, page);
        if (!browser) {
            Fail(L"no folder browser appeared");
            ok = false;
            return;
        }
        WaitResponsive(browser, kPageTimeout);
        Sleep(300);
        Print(L"folder browser " + Quote(TextOf(browser)));
        if (!Click(browser, button)) {
            Fail(L"cannot click " + std::to_wstring(button) + L" in the folder browser");
            ok = false;
        }
        WaitGone(browser, kPageTimeout);
        WaitResponsive(page, kPageTimeout);
    }

    // The path the browser chose is selected whole and has the focus, so typing replaces it.
    void ExpectChosen(HWND page)
    {
        if (!page)
            return;
        HWND edit = Control(page, 10014);
        DWORD_PTR selection = 0;
        SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection);
        size_t length = TextOf(edit).size();
        if (LOWORD(selection) != 0 || HIWORD(selection) != length) {
            Fail(L"the chosen path is not selected whole: " + std::to_wstring(LOWORD(selection)) +
                 L".." + std::to_wstring(HIWORD(selection)) + L" of " + std::to_wstring(length));
            ok = false;
        }
        ExpectFocus(page, 10014);
    }

    // Where the first sight of every page is saved as a BMP picture; empty for none.
    static std::wstring shots;

private:
    void Capture(HWND page, const std::wstring &kind)
    {
        static std::vector<std::wstring> seen;
        if (shots.empty() || std::find(seen.begin(), seen.end(), kind) != seen.end())
            return;
        seen.push_back(kind);
        Sleep(200);  // let the page finish painting
        std::wstring file = shots + L"\\" + kind + L".bmp";
        if (!CaptureBmp(page, file)) {
            Fail(L"cannot capture " + file);
            ok = false;
        }
    }

    HWND Abort()
    {
        ok = false;
        process_.Terminate();
        return nullptr;
    }

    void CheckTexts(HWND page, const std::wstring &kind)
    {
        auto found = texts_.find(kind);
        if (found == texts_.end())
            return;
        std::wstring caption = found->second.caption;
        size_t mark = caption.find(L"%s");
        if (mark != std::wstring::npos)
            caption.replace(mark, 2, title_);
        ok &= Expect(L"caption", TextOf(page), caption);
        ChildList children;
        EnumChildWindows(page, CollectShownText, reinterpret_cast<LPARAM>(&children));
        if (children.shown != found->second.controls) {
            Fail(L"the controls of " + kind + L" show" + Describe(children.shown) + L"\n  expected" +
                 Describe(found->second.controls));
            ok = false;
        }
    }

    const std::map<std::wstring, PageTexts> &texts_;
    WebStandIn &web_;
    Process process_;
    std::wstring title_;
    std::vector<HWND> folders_;
};

// Every new file or folder in the user folder must be one of the installations' own.
bool CheckWrites(const std::vector<FileState> &before, const std::wstring &profile,
                 const std::vector<std::wstring> &installed)
{
    bool ok = true;
    std::map<std::wstring, int> counts;
    for (const std::wstring &change : Differences(before, Snapshot(profile))) {
        bool ours = false;
        for (const std::wstring &folder : installed) {
            if (change == L"new: " + folder + L"\\") {
                ours = true;
            } else if (change.rfind(L"new: " + folder + L"\\", 0) == 0) {
                ours = true;
                counts[folder]++;
            }
        }
        if (!ours) {
            Fail(L"written in the user folder: " + change);
            ok = false;
        }
    }
    for (const std::wstring &folder : installed) {
        if (counts[folder] != kCursorCount) {
            Fail(std::to_wstring(counts[folder]) + L" files in " + folder + L", expected " +
                 std::to_wstring(kCursorCount));
            ok = false;
        }
    }
    return ok;
}

std::wstring Tour::shots;

} // namespace

int RecordOpen(const std::vector<std::wstring> &arguments)
{
    if (arguments.size() != 2)
        return 2;
    HANDLE log = CreateFileW(arguments[0].c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                             OPEN_ALWAYS, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return 1;
    std::string line = Narrow(arguments[1]) + "\n";
    DWORD written = 0;
    WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(log);
    return 0;
}

int TourScenario(const std::vector<std::wstring> &arguments)
{
    if (arguments.size() != 3 && arguments.size() != 4)
        return 2;
    if (arguments.size() == 4) {
        Tour::shots = WindowsPath(arguments[3]);
        SHCreateDirectoryExW(nullptr, Tour::shots.c_str(), nullptr);
    }
    const std::wstring packages = WindowsPath(arguments[0]), suffix = arguments[2];
    std::map<std::wstring, PageTexts> texts = ReadPageTexts(arguments[1], suffix);
    if (texts.size() != 5) {
        Fail(L"no texts for " + suffix + L" in " + arguments[1]);
        return 1;
    }
    const std::wstring textsExe = packages + L"\\texts.exe", infoExe = packages + L"\\info.exe",
                       agreementExe = packages + L"\\agreement.exe", plainExe = packages + L"\\plain.exe";

    // The installations go to folders of their own; a file where a folder of the path should
    // be makes the copy fail.
    const std::wstring profile = UserProfileFolder();
    const std::wstring root = profile + L"\\Documents\\Tour" + (suffix == L"-" ? L"" : suffix) + L"-" +
                              std::to_wstring(GetTickCount());
    CreateDirectoryW((profile + L"\\Documents").c_str(), nullptr);
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring blocker = root + L"\\blocker";
    HANDLE file = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(file);
    const std::wstring failing = blocker + L"\\cursors";
    std::vector<std::wstring> installed;
    const std::vector<FileState> before = Snapshot(profile);

    WebStandIn web(packages + L"\\opened" + (suffix == L"-" ? L"" : suffix) + L".log");
    const std::map<std::wstring, PageTexts> &t = texts;
    bool ok = true;

    // Both texts and a website: Back and forth between the welcome, information, agreement
    // and folder pages, Next refused until accepted, the browser, a failed copy and Try Again,
    // then the website twice and Finish.
    {
        Tour tour(t, web);
        if (tour.Start(textsExe, kTourTitle)) {
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            HWND page = tour.Page(L"INFORMATION");
            tour.ExpectText(page, 10010, PackageText(L"Information"));
            if (page) {
                LONG style = GetWindowLongW(Control(page, 10010), GWL_STYLE);
                DWORD_PTR lines = 0;
                SendMessageTimeoutW(Control(page, 10010), EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &lines);
                if (!(style & WS_VSCROLL) || !(style & ES_READONLY) || lines < (DWORD_PTR)kTextLines) {
                    Fail(L"the information text is not a read-only box of " + std::to_wstring(kTextLines) +
                         L" lines with a scroll bar (" + std::to_wstring(lines) + L" lines)");
                    tour.ok = false;
                }
            }
            // The text starts at its top, not selected and scrolled to its end by the focus.
            tour.ExpectFocus(page, 1);
            if (page) {
                DWORD_PTR first = 1;
                SendMessageTimeoutW(Control(page, 10010), EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 2000, &first);
                if (first != 0) {
                    Fail(L"the information text shows line " + std::to_wstring(first + 1) + L" first");
                    tour.ok = false;
                }
            }
            tour.Leave(page, 3);
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            tour.Leave(tour.Page(L"INFORMATION"), 1);
            page = tour.Page(L"AGREEMENT");
            tour.ExpectText(page, 10010, PackageText(L"Licence"));
            tour.ExpectState(page, false);
            tour.ExpectFocus(page, 10012);
            PressKey(page, VK_RETURN);
            tour.ExpectStays(page, L"Enter with the box clear");
            PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            tour.ExpectStays(page, L"a Next command with the box clear");
            tour.Press(page, 10012);
            tour.ExpectState(page, true);
            tour.Press(page, 10012);
            tour.ExpectState(page, false);
            tour.Leave(page, 3);
            tour.Leave(tour.Page(L"INFORMATION"), 1);
            page = tour.Page(L"AGREEMENT");
            tour.ExpectState(page, false);
            tour.Press(page, 10012);
            tour.Leave(page, 3);
            tour.Leave(tour.Page(L"INFORMATION"), 1);
            page = tour.Page(L"AGREEMENT");
            tour.ExpectState(page, true);
            tour.Leave(page, 1);

            page = tour.Page(L"CHOOSEFOLDER");
            // The browser opens on the folder in the edit box: OK at once takes that folder.
            tour.Type(page, 10014, root);
            tour.Browse(page, IDOK);
            tour.ExpectText(page, 10014, root);
            tour.ExpectChosen(page);
            tour.Type(page, 10014, root + L"\\missing");
            tour.Browse(page, IDCANCEL);
            tour.ExpectText(page, 10014, root + L"\\missing");
            tour.Type(page, 10014, root + L"\\typed");
            tour.Leave(page, 3);
            page = tour.Page(L"AGREEMENT");
            tour.ExpectState(page, true);
            tour.Leave(page, 1);
            page = tour.Page(L"CHOOSEFOLDER");
            tour.ExpectText(page, 10014, root + L"\\typed");
            tour.Type(page, 10014, failing);
            tour.Leave(page, 1);
            tour.Leave(tour.PageAfterCopy(L"INSTALLERROR"), 3);
            page = tour.Page(L"CHOOSEFOLDER");
            tour.ExpectText(page, 10014, failing);
            const std::wstring done = root + L"\\texts";
            tour.Type(page, 10014, done);
            tour.Leave(page, 1);
            page = tour.Page(L"COPYPROGRESS");
            tour.ExpectText(page, 10018, done);
            tour.Gone(page);
            installed.push_back(done);
            page = tour.Page(L"INSTALLDONE");
            tour.ExpectWebsiteOffer(page, true);
            tour.Press(page, 10020);
            tour.Press(page, 10020);
            tour.ExpectStays(page, L"Visit our Website");
            tour.ExpectOpened({L"https://example.org/fernhold", L"https://example.org/fernhold"});
            tour.Leave(page, 2);
            tour.Finish(done);
        }
        ok &= tour.ok;
    }

    // No texts and no website: the welcome page leads to the folder page and back; the
    // completion page has no website frame and is closed with its close box.
    {
        Tour tour(t, web);
        if (tour.Start(plainExe, kPlainTitle)) {
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            tour.Leave(tour.Page(L"CHOOSEFOLDER"), 3);
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            HWND page = tour.Page(L"CHOOSEFOLDER");
            const std::wstring done = root + L"\\plain";
            tour.Type(page, 10014, done);
            tour.Leave(page, 1);
            tour.Gone(tour.Page(L"COPYPROGRESS"));
            installed.push_back(done);
            page = tour.Page(L"INSTALLDONE");
            tour.ExpectWebsiteOffer(page, false);
            if (page)
                PostMessageW(page, WM_SYSCOMMAND, SC_CLOSE, 0);
            tour.Gone(page);
            tour.ExpectOpened({});
            tour.Finish(done);
        }
        ok &= tour.ok;
    }

    // Only an information text, and a bare "www." website: the information page leads to the
    // folder page and back; the completion page is left with Escape.
    {
        Tour tour(t, web);
        if (tour.Start(infoExe, kTourTitle)) {
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            tour.Leave(tour.Page(L"INFORMATION"), 1);
            tour.Leave(tour.Page(L"CHOOSEFOLDER"), 3);
            tour.Leave(tour.Page(L"INFORMATION"), 1);
            HWND page = tour.Page(L"CHOOSEFOLDER");
            const std::wstring done = root + L"\\info";
            tour.Type(page, 10014, done);
            tour.Leave(page, 1);
            tour.Gone(tour.Page(L"COPYPROGRESS"));
            installed.push_back(done);
            page = tour.Page(L"INSTALLDONE");
            tour.AltKey(page, 10020);
            tour.ExpectStays(page, L"Alt and the website key");
            tour.ExpectOpened({L"http://www.example.org/cursors"});
            if (page)
                PressKey(page, VK_ESCAPE);
            tour.Gone(page);
            tour.Finish(done);
        }
        ok &= tour.ok;
    }

    // Only an agreement text, and a website that is a program's path: the agreement page
    // leads back to the welcome page; the completion page offers no website, and a click
    // that reaches the hidden button anyway opens nothing.
    {
        Tour tour(t, web);
        if (tour.Start(agreementExe, kTourTitle)) {
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            HWND page = tour.Page(L"AGREEMENT");
            tour.ExpectState(page, false);
            tour.Leave(page, 3);
            tour.Leave(tour.Page(L"MAINDLG"), 1);
            page = tour.Page(L"AGREEMENT");
            tour.Press(page, 10012);
            tour.Leave(page, 1);
            page = tour.Page(L"CHOOSEFOLDER");
            const std::wstring done = root + L"\\agreement";
            tour.Type(page, 10014, done);
            tour.Leave(page, 1);
            tour.Gone(tour.Page(L"COPYPROGRESS"));
            installed.push_back(done);
            page = tour.Page(L"INSTALLDONE");
            tour.ExpectWebsiteOffer(page, false);
            if (page)
                PostMessageW(page, WM_COMMAND, MAKEWPARAM(10020, BN_CLICKED), 0);
            tour.ExpectStays(page, L"a hidden Visit our Website");
            tour.ExpectOpened({});
            tour.LeaveByKey(page, 2);
            tour.Finish(done);
        }
        ok &= tour.ok;
    }

    // The keyboard alone: every access key of the pages reaches its control (a button is
    // pressed, the acceptance box ticked, the folder group's key puts the focus in the folder
    // box), Try Again and Next by their keys, and Enter on the completion page is Finish.
    {
        Tour tour(t, web);
        if (tour.Start(textsExe, kTourTitle)) {
            HWND page = tour.Page(L"MAINDLG");
            tour.AltKey(page, 10029);
            HWND about = page ? WaitDialog(tour.Installer(), kPageTimeout, page) : nullptr;
            if (!about || PageKind(about) != L"ABOUTBOX") {
                Fail(L"Alt and the about key opened no about box");
                tour.ok = false;
            } else {
                WaitResponsive(about, kPageTimeout);
                PressKey(about, VK_ESCAPE);
                WaitGone(about, kPageTimeout);
            }
            tour.LeaveByKey(page, 1);
            tour.LeaveByKey(tour.Page(L"INFORMATION"), 3);
            tour.LeaveByKey(tour.Page(L"MAINDLG"), 1);
            tour.LeaveByKey(tour.Page(L"INFORMATION"), 1);
            page = tour.Page(L"AGREEMENT");
            tour.AltKey(page, 10012);
            tour.ExpectState(page, true);
            tour.ExpectFocus(page, 10012);
            tour.LeaveByKey(page, 3);
            tour.LeaveByKey(tour.Page(L"INFORMATION"), 1);
            page = tour.Page(L"AGREEMENT");
            tour.ExpectState(page, true);
            // Accepted before, the agreement page gives Next the first focus.
            tour.ExpectFocus(page, 1);
            tour.LeaveByKey(page, 1);
            page = tour.Page(L"CHOOSEFOLDER");
            tour.Browse(page, IDCANCEL, true);
            // The group's key puts the focus in the folder box, whose name the group gives.
            tour.AltKey(page, -1, Control(page, 10014));
            tour.ExpectFocus(page, 10014);
            tour.Type(page, 10014, failing);
            tour.LeaveByKey(page, 1);
            tour.LeaveByKey(tour.PageAfterCopy(L"INSTALLERROR"), 3);
            tour.LeaveByKey(tour.Page(L"CHOOSEFOLDER"), 3);
            tour.LeaveByKey(tour.Page(L"AGREEMENT"), 1);
            page = tour.Page(L"CHOOSEFOLDER");
            const std::wstring done = root + L"\\keys";
            tour.Type(page, 10014, done);
            tour.LeaveByKey(page, 1);
            tour.Gone(tour.Page(L"COPYPROGRESS"));
            installed.push_back(done);
            page = tour.Page(L"INSTALLDONE");
            // Finish has the first focus: Enter finishes rather than opening the website.
            tour.ExpectFocus(page, 2);
            if (page)
                PressKey(page, VK_RETURN);
            tour.Gone(page);
            tour.ExpectOpened({});
            tour.Finish(done);
        }
        ok &= tour.ok;
    }

    // Cancel on every page that has one, each in a run of its own.
    struct CancelRun {
        const wchar_t *last;
        std::vector<std::pair<const wchar_t *, int>> before;
    };
    const CancelRun cancels[] = {
        {L"MAINDLG", {}},
        {L"INFORMATION", {{L"MAINDLG", 1}}},
        {L"AGREEMENT", {{L"MAINDLG", 1}, {L"INFORMATION", 1}}},
        {L"CHOOSEFOLDER", {{L"MAINDLG", 1}, {L"INFORMATION", 1}, {L"AGREEMENT", 10012}, {L"AGREEMENT", 1}}},
        {L"INSTALLERROR", {{L"MAINDLG", 1}, {L"INFORMATION", 1}, {L"AGREEMENT", 10012}, {L"AGREEMENT", 1},
                           {L"CHOOSEFOLDER", 0}}},
    };
    for (const CancelRun &run : cancels) {
        Tour tour(t, web);
        if (!tour.Start(textsExe, kTourTitle)) {
            ok = false;
            continue;
        }
        HWND page = nullptr;
        for (const auto &step : run.before) {
            if (!page || PageKind(page) != step.first)
                page = tour.Page(step.first);
            if (step.second == 10012) {
                tour.Press(page, 10012);
            } else if (step.second == 0 && std::wstring(step.first) == L"CHOOSEFOLDER") {
                tour.Type(page, 10014, failing);
                tour.Leave(page, 1);
                page = nullptr;
            } else {
                tour.Leave(page, step.second);
                page = nullptr;
            }
        }
        tour.Leave(std::wstring(run.last) == L"INSTALLERROR" ? tour.PageAfterCopy(run.last)
                                                             : tour.Page(run.last), 2);
        tour.Finish(L"");
        ok &= tour.ok;
    }

    ok &= CheckWrites(before, profile, installed);
    return ok ? 0 : 1;
}

} // namespace driver
