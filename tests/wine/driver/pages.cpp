/*
 * Implements the checks the installer scenarios share, each printing a FAIL line and returning
 * false when it does not hold. FirstDialog and ExpectExit follow the installer process. PageKind
 * names a dialog by the control ids only that page carries. CheckCentred and CheckChrome judge a
 * page's position and its painted colours. PressKey posts keys through the page's message loop and
 * waits until the page answers again. Because these read live windows and the screen, they wait or
 * retry before judging.
 */
#include "pages.h"

namespace driver {

bool Expect(const wchar_t *what, const std::wstring &got, const std::wstring &wanted)
{
    if (got == wanted)
        return true;
    Fail(std::wstring(what) + L": got " + Quote(got) + L", expected " + Quote(wanted));
    return false;
}

bool ExpectExit(Process &process, DWORD milliseconds)
{
    DWORD code = 0;
    if (!process.WaitExit(milliseconds, &code)) {
        Fail(L"the installer did not end");
        return false;
    }
    if (code != 0) {
        Fail(L"exit code " + std::to_wstring(code) + L", expected 0");
        return false;
    }
    Print(L"exit code 0");
    return true;
}

HWND FirstDialog(Process &process)
{
    HWND dialog = WaitDialog(process, kPageTimeout);
    if (!dialog)
        Fail(process.Running() ? L"no dialog appeared" : L"the installer ended without a dialog");
    return dialog;
}

// Which page a dialog is, told by the controls only that page carries.
std::wstring PageKind(HWND page)
{
    // The first match wins, so the order of these tests decides between pages that share controls.
    if (Control(page, 10002))
        return L"MAINDLG";
    if (Control(page, 10032))
        return L"ABOUTBOX";
    if (Control(page, 10012))
        return L"AGREEMENT";
    if (Control(page, 10010))
        return L"INFORMATION";
    if (Control(page, 10014))
        return L"CHOOSEFOLDER";
    if (Control(page, 10016))
        return L"COPYPROGRESS";
    if (Control(page, 10020) || Control(page, 10024))
        return L"INSTALLDONE";
    // An error page has 10013 and control 3 but no Next (control 1).
    if (Control(page, 10013) && Control(page, 3) && !Control(page, 1))
        return L"INSTALLERROR";
    return std::wstring();
}

// Every wizard page sits in the middle of the work area (the left or top edge wins when it
// does not fit) and shows a white banner above a body in the button-face colour. The pixels
// are read from the screen, so the page is given a moment to paint.
bool CheckCentred(HWND page)
{
    RECT window, area;
    GetWindowRect(page, &window);
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int width = window.right - window.left, height = window.bottom - window.top;
    // Example: a work area of 0..1024 and a width of 500 give x = 262. A width of 1100 gives -38,
    // which is clamped to the left edge, 0.
    int x = area.left + ((area.right - area.left) - width) / 2;
    x = x < area.left ? area.left : x + width > area.right ? area.right - width : x;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    y = y < area.top ? area.top : y + height > area.bottom ? area.bottom - height : y;
    if (window.left == x && window.top == y)
        return true;
    Fail(L"the window is at " + std::to_wstring(window.left) + L"," + std::to_wstring(window.top) +
         L", not centred at " + std::to_wstring(x) + L"," + std::to_wstring(y));
    return false;
}

bool CheckChrome(HWND page)
{
    bool ok = CheckCentred(page);
    HWND line = Control(page, 10008);
    if (!line) {
        Fail(L"the page has no banner line 10008");
        return false;
    }
    RECT lineRect;
    GetWindowRect(line, &lineRect);
    // The banner is sampled 3 pixels into the client area. The body is sampled 4 pixels below the
    // banner line, at the same x.
    POINT banner = {3, 3}, body = {3, 0};
    ClientToScreen(page, &banner);
    body.y = lineRect.bottom + 4;
    body.x = banner.x;
    const COLORREF window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE);
    COLORREF seenBanner = 0, seenBody = 0;
    // Up to 40 reads 50 ms apart, about 2 seconds, for the page to paint. The centring result is
    // kept either way.
    for (int wait = 0; wait < 40; ++wait) {
        seenBanner = ScreenPixel(banner.x, banner.y);
        seenBody = ScreenPixel(body.x, body.y);
        if (seenBanner == window && seenBody == face)
            return ok;
        Sleep(50);
    }
    if (seenBanner != window)
        Fail(L"the banner is not the window colour: " + std::to_wstring(seenBanner));
    if (seenBody != face)
        Fail(L"the body is not the button face colour: " + std::to_wstring(seenBody));
    return false;
}

// A file name made of the caption: letters and digits, runs of anything else as one '-'.
std::wstring FileNameOf(const std::wstring &caption)
{
    std::wstring out;
    // Leading separators are dropped while out is empty. Example: "Setup - Test Library" gives
    // "Setup-Test-Library".
    for (wchar_t c : caption) {
        if (iswalnum(c))
            out += c;
        else if (!out.empty() && out.back() != L'-')
            out += L'-';
    }
    while (!out.empty() && out.back() == L'-')
        out.pop_back();
    // An empty result becomes "page", and longer names are cut to 60 characters.
    return out.empty() ? L"page" : out.substr(0, 60);
}

HWND FocusOf(HWND page)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // If the call fails, the zeroed info leaves hwndFocus null, so callers fall back to the page.
    GetGUIThreadInfo(GetWindowThreadProcessId(page, nullptr), &info);
    return info.hwndFocus;
}

void PressKey(HWND page, WPARAM key)
{
    HWND focus = FocusOf(page);
    // lParam 1 is a repeat count of one; 0xC0000001 adds the previous-state and transition bits of
    // a key release.
    PostMessageW(focus ? focus : page, WM_KEYDOWN, key, 1);
    PostMessageW(focus ? focus : page, WM_KEYUP, key, 0xC0000001);
    Sleep(300);
    WaitResponsive(page, kPageTimeout);
}

} // namespace driver
