// The completion page: shows where the cursors are and offers the system's pointer settings,
// where the user puts them to use (the installer itself changes no setting), and the package's
// website; on Finish (or Escape, or the close box) it opens the destination folder in the
// shell's file browser. It always ends with 0.
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"
#include "pages/web_address.h"

#include <shellapi.h>
#include <shlobj.h>


static void OpenWithShell(const char *target)
{
    // What the shell starts runs on its own; its outcome is not the installer's concern.
    ShellExecuteA(NULL, "open", target, NULL, NULL, SW_SHOWNORMAL);
}

// The shell would take a bare name such as "calc" for a program and look it up as one: the
// folder is handed over as the shell's item for exactly that path, and only when it is a
// folder, so that nothing but a folder window can come of it.
static void OpenDestinationFolder()
{
    const DWORD attributes = GetFileAttributesA(DestinationFolder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    LPITEMIDLIST item = ILCreateFromPathA(DestinationFolder);
    if (!item)
        return;
    SHELLEXECUTEINFOA open;
    ZeroMemory(&open, sizeof open);
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_IDLIST;
    open.lpIDList = item;
    open.nShow = SW_SHOWNORMAL;
    ShellExecuteExA(&open);
    ILFree(item);
}

// Mouse Properties at its Pointers tab, as often as the user likes; the wizard stays. The
// control panel is started from System32 by its full path, never looked up on the search path.
static void OpenPointerSettings(HWND page)
{
    char path[MAX_PATH];
    if (!SystemFilePath(path, "control.exe"))
        return;
    ShellExecuteA(page, "open", path, "main.cpl,,1", NULL, SW_SHOWNORMAL);
}

static INT_PTR OpenDonePage(HWND page)
{
    BeginPageOpening(page);
    SendDlgItemMessageA(page, IDC_DONE_FOLDER, WM_SETFONT, (WPARAM)HeadingFont, 0);
    SetDlgItemTextA(page, IDC_DONE_FOLDER, DestinationFolder);
    char address[WEB_ADDRESS_SIZE];
    // An address the page would not open is not offered: its button would do nothing.
    if (!ComposeWebAddress(Package.website, address, sizeof address)) {
        ShowWindow(GetDlgItem(page, IDC_WEBSITE_FRAME), SW_HIDE);
        ShowWindow(GetDlgItem(page, IDC_WEBSITE_INVITATION), SW_HIDE);
        ShowWindow(GetDlgItem(page, IDC_VISIT_WEBSITE), SW_HIDE);
    }
    return EndPageOpening(page, false);
}

static void VisitWebsite()
{
    char address[WEB_ADDRESS_SIZE];
    if (ComposeWebAddress(Package.website, address, sizeof address))
        OpenWithShell(address);
}

INT_PTR CALLBACK DonePageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OpenDonePage(page);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_VISIT_WEBSITE:
            VisitWebsite();
            return TRUE;
        case IDC_POINTER_SETTINGS:
            OpenPointerSettings(page);
            return TRUE;
        case IDCANCEL:
            OpenDestinationFolder();
            EndDialog(page, RESULT_CANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
