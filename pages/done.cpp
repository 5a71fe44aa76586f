// The completion page: its button 2 is Finish. Opening the folder and the website are still to come.
#include "core/wizard.h"
#include "pages/chrome.h"


INT_PTR CALLBACK DonePageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        BeginPageOpening(page);
        return EndPageOpening(page, false);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: case IDCANCEL: EndDialog(page, RESULT_CANCEL); return TRUE;
        }
        break;
    }
    return FALSE;
}
