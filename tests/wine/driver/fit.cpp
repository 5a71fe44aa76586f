/*
 * Runs the fit scenario: it starts fit.exe and walks it through a fixed path of pages. The path
 * covers the main page and its about box, the information and agreement pages, a folder choice
 * that fails and its error page, a good folder, the copy and the end page. A hook from
 * fit-probe.dll is set on the installer's thread, and each page gets a registered message, after
 * which a report file in the temp folder, named after the page's handle, is polled for and judged.
 * FitRun holds the process, the hook and the shot counter, and every failure clears ok. Abort also
 * kills the installer, after which each later Page finds no page and fails.
 */
#include "fit.h"

#include "pages.h"

#include <shlobj.h>

namespace driver {

// The DLL is looked for next to the driver's own executable. The path is kept even when loading
// fails, so that the error can name it, and procedure stays null when the DLL or its export is
// missing.
FitProbe LoadFitProbe()
{
    FitProbe probe;
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    probe.path = self;
    probe.path = probe.path.substr(0, probe.path.find_last_of(L'\\') + 1) + L"fit-probe.dll";
    probe.module = LoadLibraryW(probe.path.c_str());
    if (probe.module)
        probe.procedure = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void *>(GetProcAddress(probe.module, "FitProbeHook")));
    return probe;
}

// A hook procedure used on another process's thread must live in a DLL, hence the module handle.
// The thread is the one that owns the page.
HHOOK HookFitProbe(const FitProbe &probe, HWND page)
{
    if (!probe.procedure)
        return nullptr;
    return SetWindowsHookExW(WH_CALLWNDPROC, probe.procedure, probe.module,
                             GetWindowThreadProcessId(page, nullptr));
}

namespace {

class FitRun {
public:
    bool ok = true;

    bool Start(const std::wstring &installer, const std::wstring &shots)
    {
        shots_ = shots;
        // The probe is loaded before fit.exe starts, so a missing probe fails without starting the
        // installer.
        probe_ = LoadFitProbe();
        if (!probe_.procedure) {
            Fail(L"cannot load " + probe_.path);
            return false;
        }
        return process_.Start(installer);
    }

    // process_ is destroyed after this body, so the hook is removed before the installer is
    // terminated.
    ~FitRun()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
    }

    // Waits for the next page, which must be `kind` (after `previous` when that stays open),
    // and measures it.
    HWND Page(const wchar_t *kind, HWND previous = nullptr)
    {
        HWND page = WaitDialog(process_, kPageTimeout, previous);
        std::wstring seen = page ? PageKind(page) : L"";
        // A copy that fails at once shows its page only for a moment: it may even be going
        // while it is read (hidden first, then its controls destroyed), and reads as no page.
        for (int tries = 0; page && tries < 5 && std::wstring(kind) != L"COPYPROGRESS" &&
                            (seen == L"COPYPROGRESS" || (seen.empty() && !(IsWindow(page) && IsWindowVisible(page))));
             ++tries) {
            // Waits for the unwanted page to go, then takes the next dialog instead, for at most
            // five rounds.
            WaitGone(page, kCopyTimeout);
            page = WaitDialog(process_, kPageTimeout, previous);
            seen = page ? PageKind(page) : L"";
        }
        if (!page || seen != kind) {
            Fail(std::wstring(L"expected the page ") + kind + L", saw " +
                 (page ? L"\"" + seen + L"\"" : L"none"));
            return Abort();
        }
        WaitResponsive(page, kPageTimeout);
        Hook(page);
        DWORD_PTR result = 0;
        // The old report is deleted before the registered message is sent, so Judge reads only a
        // report written after this page was asked. RegisterWindowMessageW gives the same number
        // in both processes for the same name.
        DeleteFileW(ReportName(page).c_str());
        SendMessageTimeoutW(page, RegisterWindowMessageW(L"FernholdFitProbe"), 0, 0, SMTO_ABORTIFHUNG,
                            kPageTimeout, &result);
        Judge(page, kind);
        Capture(page, kind);
        return page;
    }

    // The copy page measures itself when it shows its first file.
    void CopyPage()
    {
        HWND page = WaitDialog(process_, kPageTimeout);
        if (!page || PageKind(page) != L"COPYPROGRESS") {
            Fail(L"expected the copy page");
            Abort();
            return;
        }
        Judge(page, L"COPYPROGRESS");
        Capture(page, L"COPYPROGRESS");
        WaitGone(page, kCopyTimeout);
    }

    // Allows up to 100 × 50 ms = 5 s for the button to become usable, then requires the page to go
    // within kCopyTimeout.
    bool Leave(HWND page, int id)
    {
        if (!page)
            return false;
        for (int wait = 0; wait < 100 && !Usable(Control(page, id)); ++wait)
            Sleep(50);
        if (!Click(page, id) || !WaitGone(page, kCopyTimeout)) {
            Fail(L"cannot leave the page with " + std::to_wstring(id));
            // Abort returns null, so a failure here makes Leave return false.
            return Abort() != nullptr;
        }
        return true;
    }

    void Press(HWND page, int id)
    {
        if (page && !Click(page, id)) {
            Fail(L"cannot click " + std::to_wstring(id));
            ok = false;
        }
        // Gives the page's thread time to take the posted click before waiting for it to answer
        // again.
        Sleep(200);
        if (page)
            WaitResponsive(page, kPageTimeout);
    }

    void Type(HWND page, int id, const std::wstring &text)
    {
        if (page && !SetText(page, id, text)) {
            Fail(L"cannot set the text of " + std::to_wstring(id));
            ok = false;
        }
    }

    void End() { process_.Terminate(); }

private:
    void Hook(HWND page)
    {
        // One hook serves every later page, because the hook is tied to the thread and not to a
        // window.
        if (hook_)
            return;
        hook_ = HookFitProbe(probe_, page);
        if (!hook_) {
            Fail(L"cannot hook the installer's thread: error " + std::to_wstring(GetLastError()));
            ok = false;
        }
    }

    static std::wstring ReportName(HWND page)
    {
        wchar_t folder[MAX_PATH], name[64];
        GetTempPathW(MAX_PATH, folder);
        // The handle is written in hex: a page of 0x1a2b gives "fernhold-fit-1a2b.txt" in the temp
        // folder.
        wsprintfW(name, L"fernhold-fit-%lx.txt", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(page)));
        return folder + std::wstring(name);
    }

    void Judge(HWND page, const std::wstring &kind)
    {
        const std::wstring name = ReportName(page);
        std::wstring report;
        // Polls for up to 200 × 50 ms = 10 s. A missing file and an empty one both count as no
        // measurements.
        for (int wait = 0; wait < 200 && !ReadUtf8File(name, &report); ++wait)
            Sleep(50);
        DeleteFileW(name.c_str());
        if (report.empty()) {
            Fail(kind + L": no measurements came back");
            ok = false;
            return;
        }
        int measured = 0;
        for (const std::wstring &line : Split(report, L'\n')) {
            if (line.empty())
                continue;
            ++measured;
            // A line that begins with "CLIPPED" fails the page. Every other non-empty line is
            // printed, indented, and counted.
            if (line.rfind(L"CLIPPED", 0) == 0) {
                Fail(kind + L" " + line);
                ok = false;
            } else {
                Print(L"  " + line);
            }
        }
        Print(L"page " + kind + L": " + std::to_wstring(measured) + L" texts measured");
    }

    void Capture(HWND page, const std::wstring &kind)
    {
        if (shots_.empty())
            return;
        // Let the page finish painting: at 200% a long list takes a while, and the copy page
        // paints itself between its files.
        if (kind != L"COPYPROGRESS")
            WaitResponsive(page, kPageTimeout);
        Sleep(500);
        wchar_t number[8];
        // Two-digit numbers keep the files in the order taken: the first is "01-MAINDLG.bmp".
        wsprintfW(number, L"%02d-", ++shotCount_);
        const std::wstring file = shots_ + L"\\" + number + kind + L".bmp";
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

    Process process_;
    FitProbe probe_;
    HHOOK hook_ = nullptr;
    std::wstring shots_;
    int shotCount_ = 0;
};

} // namespace

// Argument 0 is the folder holding fit.exe and optional argument 1 is the folder for screenshots.
// The result is 2 for a wrong argument count, 1 for any failure and 0 when every check passed.
int FitScenario(const std::vector<std::wstring> &arguments)
{
    if (arguments.size() != 1 && arguments.size() != 2)
        return 2;
    std::wstring shots;
    if (arguments.size() == 2) {
        shots = WindowsPath(arguments[1]);
        SHCreateDirectoryExW(nullptr, shots.c_str(), nullptr);
    }
    HDC screen = GetDC(nullptr);
    Print(L"display " + std::to_wstring(GetDeviceCaps(screen, LOGPIXELSY)) + L" DPI");
    ReleaseDC(nullptr, screen);

    // A file where a folder of the path should be makes the first copy fail.
    const std::wstring root = UserProfileFolder() + L"\\Documents\\Fit-" + std::to_wstring(GetTickCount());
    SHCreateDirectoryExW(nullptr, root.c_str(), nullptr);
    const std::wstring blocker = root + L"\\blocker";
    // The blocker is created as an empty file, so no folder can be made below it.
    CloseHandle(CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));

    FitRun run;
    if (!run.Start(WindowsPath(arguments[0]) + L"\\fit.exe", shots))
        return 1;
    HWND page = run.Page(L"MAINDLG");
    if (page) {
        run.Press(page, 10029);
        HWND about = run.Page(L"ABOUTBOX", page);
        run.Leave(about, IDCANCEL);  // its OK button is id 2
    }
    run.Leave(page, IDOK);
    run.Leave(run.Page(L"INFORMATION"), IDOK);
    page = run.Page(L"AGREEMENT");
    run.Press(page, 10012);
    run.Leave(page, IDOK);
    page = run.Page(L"CHOOSEFOLDER");
    run.Type(page, 10014, blocker + L"\\cursors");
    run.Leave(page, IDOK);
    run.Leave(run.Page(L"INSTALLERROR"), 3);
    // After the error page, the folder page shows again and gets a path that can be created.
    page = run.Page(L"CHOOSEFOLDER");
    run.Type(page, 10014, root + L"\\cursors");
    run.Leave(page, IDOK);
    run.CopyPage();
    run.Page(L"INSTALLDONE");
    run.End();
    return run.ok ? 0 : 1;
}

} // namespace driver
