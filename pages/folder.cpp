// The destination folder page: shows DestinationFolder and stores what the user leaves in
// the edit box on Next and Back. Browsing for a folder is still to come.
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"

enum { IDC_FOLDER_EDIT = 10014 };

// At most 255 characters come back from the edit box; Cancel stores nothing.
static void StoreFolder(HWND page)
{
    GetWindowTextA(GetDlgItem(page, IDC_FOLDER_EDIT), DestinationFolder, 256);
}

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        BeginPageOpening(page);
        SetDlgItemTextA(page, IDC_FOLDER_EDIT, DestinationFolder);
        return EndPageOpening(page, false);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: StoreFolder(page); EndDialog(page, RESULT_NEXT); return TRUE;
        case IDCANCEL: EndDialog(page, RESULT_CANCEL); return TRUE;
        case RESULT_BACK: StoreFolder(page); EndDialog(page, RESULT_BACK); return TRUE;
        }
        break;
    }
    return FALSE;
}
