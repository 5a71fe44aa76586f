// The completion page: offers the package's website and, on Finish (or Escape, or the close
// box), opens the destination folder in the shell's file browser. It always ends with 0.
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"
#include "pages/web_address.h"

#include <shellapi.h>

// Long enough for any address a browser takes.
enum { WEB_ADDRESS_SIZE = 2084 };

static void OpenWithShell(const char *target)
{
    // What the shell starts runs on its own; its outcome is not the installer's concern.
    ShellExecuteA(NULL, "open", target, NULL, NULL, SW_SHOWNORMAL);
}

static INT_PTR OpenDonePage(HWND page)
{
    BeginPageOpening(page);
    if (!Package.website[0]) {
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
        case IDCANCEL:
            OpenWithShell(DestinationFolder);
            EndDialog(page, RESULT_CANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
