// The about box: the library's own credits, opened from the welcome page. Not a wizard step:
// it has the plain dialog background and its caption as the template has it.
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"

static void SetText(HWND box, int id, HFONT font, const char *text)
{
    if (font)
        SendDlgItemMessageA(box, id, WM_SETFONT, (WPARAM)font, 0);
    SetDlgItemTextA(box, id, text);
}

static INT_PTR OpenAboutBox(HWND box)
{
    ShowWindow(box, SW_HIDE);
    CenterOnWorkArea(box);
    SetText(box, IDC_ABOUT_TITLE, BannerTitleFont, Package.title);
    SetText(box, IDC_HEADING, HeadingFont, Package.subtitle);
    SetText(box, IDC_ABOUT_AUTHOR, HeadingFont, Package.author);
    // Shown as text only: nothing here opens it.
    SetText(box, IDC_ABOUT_WEBSITE, HeadingFont, Package.website);
    SetText(box, IDC_ABOUT_TEXT, 0, Package.aboutText);
    ShowWindow(box, SW_SHOW);
    // The description gets the focus, so that the arrow keys bring a long one into view,
    // but with the caret at its start rather than all of it highlighted.
    HWND text = GetDlgItem(box, IDC_ABOUT_TEXT);
    SetFocus(text);
    SendMessageA(text, EM_SETSEL, 0, 0);
    return FALSE;
}

static INT_PTR CALLBACK AboutBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OpenAboutBox(box);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(box, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void ShowAboutBox(HWND owner)
{
    ShowDialog("ABOUTBOX", owner, AboutBoxProc);
}
