// The agreement page: the package's licence text, and Next only once the acceptance box is
// ticked. The box's state outlives the page, so that going Back and coming forward again (or
// coming back by way of the error page) shows it as the user left it.
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"

static bool AgreementAccepted;

static void ShowAcceptance(HWND page)
{
    CheckDlgButton(page, IDC_ACCEPT, AgreementAccepted ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(page, IDOK), AgreementAccepted);
}

static INT_PTR OpenAgreementPage(HWND page)
{
    BeginPageOpening(page);
    SetDlgItemTextA(page, IDC_PAGE_TEXT, Package.agreementText);
    ShowAcceptance(page);
    // Tab follows the layout (text, box, Back, Next, Cancel). Not yet accepted, the focus goes
    // to the box the user must tick, not to the text; accepted, to Next.
    SetFocus(GetDlgItem(page, AgreementAccepted ? IDOK : IDC_ACCEPT));
    return EndPageOpening(page, true);
}

static INT_PTR AgreementCommand(HWND page, WPARAM wParam)
{
    if (HIWORD(wParam) != 0)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_ACCEPT:
        AgreementAccepted = IsDlgButtonChecked(page, IDC_ACCEPT) != BST_UNCHECKED;
        EnableWindow(GetDlgItem(page, IDOK), AgreementAccepted);
        return FALSE;
    case IDOK:
        // Next may arrive while the box is clear (from the keyboard or otherwise): refused.
        if (AgreementAccepted)
            EndDialog(page, RESULT_NEXT);
        return TRUE;
    case RESULT_BACK:
        EndDialog(page, RESULT_BACK);
        return TRUE;
    case IDCANCEL:
        EndDialog(page, RESULT_CANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK AgreementPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OpenAgreementPage(page);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        return AgreementCommand(page, wParam);
    }
    return FALSE;
}
