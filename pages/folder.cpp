// The destination folder page: shows DestinationFolder, lets the user type a path or pick one
// with the shell's folder browser, and stores what the user leaves in the edit box on Next
// and Back.
#include "core/wizard.h"
#include "core/language.h"
#include "package/package.h"
#include "pages/chrome.h"

#include <objbase.h>
#include <shlobj.h>

// The edit box holds at most what DestinationFolder does, so what the page shows is what it
// stores; Cancel stores nothing.
static void StoreFolder(HWND page)
{
    GetWindowTextA(GetDlgItem(page, IDC_FOLDER_EDIT), DestinationFolder, DESTINATION_FOLDER_SIZE);
}

// A path typed without a drive would be made under whatever folder the installer runs in,
// and could later be taken for a program's name: Next goes on only with a full path, which
// the following pages show. False (nothing stored) when it has none or it does not fit.
static bool StoreFullFolder(HWND page)
{
    char typed[DESTINATION_FOLDER_SIZE];
    GetWindowTextA(GetDlgItem(page, IDC_FOLDER_EDIT), typed, sizeof typed);
    const DWORD length = GetFullPathNameA(typed, DESTINATION_FOLDER_SIZE, DestinationFolder, NULL);
    return length && length < DESTINATION_FOLDER_SIZE;
}

// Opens the browser on the current path; a path that does not exist selects nothing.
static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

static void BrowseForFolder(HWND page)
{
    StoreFolder(page);
    // LocalizedString's buffer is shared, and the browser may outlive its next use.
    char title[260];
    lstrcpynA(title, LocalizedString(IDS_BROWSE_TITLE), sizeof title);
    BROWSEINFOA browse;
    ZeroMemory(&browse, sizeof browse);
    browse.hwndOwner = page;
    browse.pszDisplayName = DestinationFolder;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = BrowseCallback;
    browse.lParam = (LPARAM)DestinationFolder;
    // The browser is built on the shell's COM objects, which need the thread initialised.
    HRESULT com = CoInitialize(NULL);
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    if (item) {
        bool chosen = SHGetPathFromIDListA(item, DestinationFolder) != FALSE;
        CoTaskMemFree(item);
        if (chosen) {
            HWND edit = GetDlgItem(page, IDC_FOLDER_EDIT);
            SetWindowTextA(edit, DestinationFolder);
            SendMessageA(edit, EM_SETSEL, 0, -1);
            SetFocus(edit);
        }
    }
    if (SUCCEEDED(com))
        CoUninitialize();
}

static INT_PTR FolderCommand(HWND page, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        if (StoreFullFolder(page))
            EndDialog(page, RESULT_NEXT);
        else
            MessageBeep(MB_ICONWARNING);
        return TRUE;
    case RESULT_BACK:
        StoreFolder(page);
        EndDialog(page, RESULT_BACK);
        return TRUE;
    case IDCANCEL:
        EndDialog(page, RESULT_CANCEL);
        return TRUE;
    case IDC_BROWSE:
        BrowseForFolder(page);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        BeginPageOpening(page);
        SendDlgItemMessageA(page, IDC_FOLDER_EDIT, EM_LIMITTEXT, DESTINATION_FOLDER_SIZE - 1, 0);
        SetDlgItemTextA(page, IDC_FOLDER_EDIT, DestinationFolder);
        return EndPageOpening(page, false);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        return FolderCommand(page, wParam);
    }
    return FALSE;
}
