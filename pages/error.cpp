// The error page: "< Try Again" returns to the folder page with the folder as the user left
// it; Cancel ends the wizard.
#include "core/wizard.h"
#include "pages/chrome.h"

INT_PTR CALLBACK ErrorPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        BeginPageOpening(page);
        return EndPageOpening(page, false);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case RESULT_BACK: EndDialog(page, RESULT_BACK); return TRUE;
        case IDCANCEL: EndDialog(page, RESULT_CANCEL); return TRUE;
        }
        break;
    }
    return FALSE;
}
