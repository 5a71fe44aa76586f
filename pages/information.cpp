// The information page: the package's information text, filtered for the UI language, in a
// read-only box.
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"

INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        BeginPageOpening(page);
        SetDlgItemTextA(page, IDC_PAGE_TEXT, Package.informationText);
        // Tab follows the layout (text, Back, Next, Cancel), but Next keeps the first focus.
        SetFocus(GetDlgItem(page, IDOK));
        return EndPageOpening(page, true);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: EndDialog(page, RESULT_NEXT); return TRUE;
        case IDCANCEL: EndDialog(page, RESULT_CANCEL); return TRUE;
        case RESULT_BACK: EndDialog(page, RESULT_BACK); return TRUE;
        }
        break;
    }
    return FALSE;
}
