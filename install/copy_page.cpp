// The copy page. Writing the files is still to come: for now it goes straight on.
#include "core/wizard.h"
#include "pages/chrome.h"

// Posted to itself while opening, so that the page is on screen before the work starts.
enum { IDC_START_COPY = 10028 };

INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        BeginPageOpening(page);
        PostMessageA(page, WM_COMMAND, IDC_START_COPY, 0);
        return EndPageOpening(page, false);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_START_COPY: EndDialog(page, RESULT_NEXT); return TRUE;
        }
        break;
    }
    return FALSE;
}
