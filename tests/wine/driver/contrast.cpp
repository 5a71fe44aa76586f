#include "contrast.h"

#include "fit.h"
#include "pages.h"

#include <cstdlib>
#include <initializer_list>

namespace driver {

namespace {

// Close enough to be that colour: text may be drawn smoothed at its edges.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b)) < 48;
}

// Counts the pixels of a window's client rectangle (client coordinates) near a colour.
int CountNear(HWND window, RECT area, COLORREF colour)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            POINT at = {x, y};
            ClientToScreen(window, &at);
            count += Near(ScreenPixel(at.x, at.y), colour);
        }
    return count;
}

COLORREF Inverse(COLORREF c)
{
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

// The banner: filled with the window colour, the title and subtitle in the window text colour.
bool CheckBannerIn(HWND page, COLORREF window, COLORREF text)
{
    RECT line;
    GetWindowRect(Control(page, 10008), &line);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&line), 2);
    RECT banner;
    GetClientRect(page, &banner);
    banner.bottom = line.top;
    banner.right = banner.right * 3 / 4;  // the text, not the picture at the right
    const int background = CountNear(page, banner, window), letters = CountNear(page, banner, text);
    const int all = (banner.right - banner.left) * (banner.bottom - banner.top);
    Print(L"banner: " + std::to_wstring(background) + L" pixels of the window colour, " +
          std::to_wstring(letters) + L" of the text colour, of " + std::to_wstring(all));
    bool ok = true;
    if (background < all / 2) {
        Fail(L"the banner is not filled with the window colour");
        ok = false;
    }
    if (letters < 100) {
        Fail(L"the banner shows no text in the window text colour");
        ok = false;
    }
    return ok;
}

bool CheckBanner(HWND page)
{
    return CheckBannerIn(page, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
}

RECT ItemRect(HWND list, int item)
{
    RECT cell = {};
    SendWithTimeout(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
    return cell;
}

// The first cell's name line holds text in the window text colour.
bool CheckNames(HWND list)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT band = ItemRect(list, static_cast<int>(SendWithTimeout(list, LB_GETTOPINDEX, 0, 0)));
    band.top += MulDiv(60, dpi, 96);
    band.bottom = band.top + MulDiv(11, dpi, 96);
    const int letters = CountNear(list, band, GetSysColor(COLOR_WINDOWTEXT));
    Print(L"first cell's name line: " + std::to_wstring(letters) + L" pixels of the text colour");
    if (letters < 8) {
        Fail(L"the first cell's name is not drawn in the window text colour");
        return false;
    }
    return true;
}

int FindItem(HWND list, const std::wstring &name)
{
    const LRESULT count = SendWithTimeout(list, LB_GETCOUNT, 0, 0);
    for (int item = 0; item < count; ++item) {
        if (ItemNames(ItemText(list, item), name))
            return item;
    }
    return -1;
}

// The inverting cursor's picture box holds pixels of the inverse of the window colour: black
// on white, light on a dark window, where the real pointer would show them so.
bool CheckInvertingOver(HWND list, int item, COLORREF window, const wchar_t *when)
{
    RECT box = ItemRect(list, item);
    box.right -= 1;
    box.bottom = box.top + (box.bottom - box.top) / 2;
    const int area = (box.right - box.left) * (box.bottom - box.top);
    int inverse = 0, background = 0;
    for (int wait = 0; wait < 20; ++wait) {
        inverse = CountNear(list, box, Inverse(window));
        background = CountNear(list, box, window);
        if (inverse >= 10 && background >= area / 2)
            break;
        Sleep(100);
    }
    Print(std::wstring(L"inverting cursor ") + when + L": " + std::to_wstring(inverse) +
          L" pixels of the inverse of the window colour, " + std::to_wstring(background) +
          L" of the window colour, of " + std::to_wstring(area));
    bool ok = true;
    if (inverse < 10) {
        Fail(std::wstring(L"the inverting cursor's pixels are not the inverse of the window colour ") + when);
        ok = false;
    }
    // A picture made over another window colour would bring that colour with it.
    if (background < area / 2) {
        Fail(std::wstring(L"the inverting cursor's cell is not in the window colour ") + when);
        ok = false;
    }
    return ok;
}

// Changes the system colours while the page is open, as the user would in the control panel,
// and puts them back. Wine keeps each process's colours apart, so the change is made inside
// the installer, by fit-probe.dll hooked into its thread.
bool CheckColourSwitch(HWND page, HWND list, int item)
{
    const FitProbe probe = LoadFitProbe();
    HHOOK hook = HookFitProbe(probe, page);
    if (!hook) {
        Fail(L"cannot hook " + probe.path + L" into the installer");
        return false;
    }
    const UINT message = RegisterWindowMessageW(L"FernholdSetColours");
    bool ok = true;
    for (WPARAM scheme = 1; scheme <= 2; ++scheme) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(page, message, scheme, 0, SMTO_ABORTIFHUNG, kPageTimeout, &result);
        Sleep(500);
        WaitResponsive(page, kPageTimeout);
        const wchar_t *when = scheme == 1 ? L"after the switch" : L"after switching back";
        ok &= CheckBannerIn(page, scheme == 1 ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOW),
                            scheme == 1 ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        ok &= CheckInvertingOver(list, item, scheme == 1 ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOW),
                                 when);
    }
    UnhookWindowsHookEx(hook);
    return ok;
}

} // namespace

int ContrastScenario(const std::vector<std::wstring> &arguments)
{
    if (arguments.size() < 2)
        return 2;
    const std::wstring installer = arguments[0], inverting = arguments[1];
    bool colourSwitch = false;
    for (size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == L"--switch")
            colourSwitch = true;
        else
            return 2;
    }
    Print(L"window colour " + std::to_wstring(GetSysColor(COLOR_WINDOW)) + L", text colour " +
          std::to_wstring(GetSysColor(COLOR_WINDOWTEXT)));
    Process process;
    if (!process.Start(installer))
        return 1;
    HWND page = FirstDialog(process);
    if (!page || !Expect(L"page", PageKind(page), L"MAINDLG"))
        return 1;
    WaitResponsive(page, kPageTimeout);
    Sleep(300);
    bool ok = CheckChrome(page) && CheckBanner(page);
    HWND list = Control(page, 10002);
    ok &= CheckNames(list);
    const int item = FindItem(list, inverting);
    if (item < 0) {
        Fail(L"no cursor " + Quote(inverting) + L" in the list");
        return 1;
    }
    SendWithTimeout(list, LB_SETTOPINDEX, static_cast<WPARAM>(item), 0);
    Sleep(300);
    ok &= CheckInvertingOver(list, item, GetSysColor(COLOR_WINDOW), L"at the start");
    if (colourSwitch)
        ok &= CheckColourSwitch(page, list, item);
    if (!Click(page, 2)) {
        Fail(L"cannot click Cancel");
        return 1;
    }
    ok &= ExpectExit(process, kExitTimeout);
    return ok ? 0 : 1;
}

} // namespace driver
