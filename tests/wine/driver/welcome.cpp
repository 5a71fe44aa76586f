#include "welcome.h"

#include "pages.h"

#include <cstdio>
#include <psapi.h>

namespace driver {

namespace {

// Where the first cell must show an image of `artgen probe` unscaled: its size, red value,
// and top left corner in the cell.
struct ProbeImage {
    int size = 0, red = 0, left = 0, top = 0;
};

struct WelcomeOptions {
    std::wstring installer, count, size, shots;
    int items = -1;
    ProbeImage probe;
    bool resources = false;
    std::wstring cellPicture;  // a binary PPM of the first cell's top left corner
    std::vector<std::wstring> about;  // caption, title, subtitle, author, website, text
};

bool ParseWelcome(const std::vector<std::wstring> &arguments, WelcomeOptions *options)
{
    if (arguments.empty())
        return false;
    options->installer = arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::wstring &name = arguments[i];
        const bool more = i + 1 < arguments.size();
        if (name == L"--cell") {
            options->probe = {32, 200, 16, 14};
        } else if (name == L"--probe" && i + 4 < arguments.size()) {
            options->probe = {_wtoi(arguments[i + 1].c_str()), _wtoi(arguments[i + 2].c_str()),
                              _wtoi(arguments[i + 3].c_str()), _wtoi(arguments[i + 4].c_str())};
            i += 4;
        } else if (name == L"--resources") {
            options->resources = true;
        } else if (name == L"--cell-picture" && more) {
            options->cellPicture = WindowsPath(arguments[++i]);
        } else if (name == L"--count" && more) {
            options->count = arguments[++i];
        } else if (name == L"--size" && more) {
            options->size = arguments[++i];
        } else if (name == L"--items" && more) {
            options->items = _wtoi(arguments[++i].c_str());
        } else if (name == L"--shots" && more) {
            options->shots = WindowsPath(arguments[++i]);
        } else if (name == L"--about" && i + 6 < arguments.size()) {
            options->about.assign(arguments.begin() + long(i) + 1, arguments.begin() + long(i) + 7);
            i += 6;
        } else {
            return false;
        }
    }
    return true;
}

LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

std::wstring Colour(COLORREF c)
{
    return std::to_wstring(GetRValue(c)) + L"," + std::to_wstring(GetGValue(c)) + L"," +
           std::to_wstring(GetBValue(c));
}

struct Expected {
    int x, y;
    COLORREF colour;
};

// Compares pixels of the list (client coordinates) on the screen, giving the page a moment to
// paint.
bool CheckCellPixels(HWND list, const std::vector<Expected> &expected)
{
    for (int attempt = 0;; ++attempt) {
        const Expected *wrong = nullptr;
        COLORREF seen = 0;
        for (const Expected &e : expected) {
            POINT at = {e.x, e.y};
            ClientToScreen(list, &at);
            seen = ScreenPixel(at.x, at.y);
            if (seen != e.colour) {
                wrong = &e;
                break;
            }
        }
        if (!wrong) {
            Print(L"first cell: " + std::to_wstring(expected.size()) + L" pixels as expected");
            return true;
        }
        if (attempt == 20) {
            Fail(L"cell pixel (" + std::to_wstring(wrong->x) + L"," + std::to_wstring(wrong->y) +
                 L") is " + Colour(seen) + L", expected " + Colour(wrong->colour));
            return false;
        }
        Sleep(100);
    }
}

// The first cell's picture box as a binary PPM ("P6", width, height, 255, then red, green and
// blue a pixel), e.g. cut from the authoring tool's preview of the same installer.
bool CheckCellPicture(HWND list, const std::wstring &file)
{
    FILE *in = _wfopen(file.c_str(), L"rb");
    int width = 0, height = 0, maximum = 0;
    if (!in || fscanf(in, "P6 %d %d %d", &width, &height, &maximum) != 3 || maximum != 255 ||
        fgetc(in) == EOF) {
        if (in)
            fclose(in);
        Fail(L"cannot read the picture " + file);
        return false;
    }
    std::vector<unsigned char> rgb(3u * width * height);
    const size_t read = fread(rgb.data(), 1, rgb.size(), in);
    fclose(in);
    if (read != rgb.size()) {
        Fail(L"the picture " + file + L" is cut short");
        return false;
    }
    std::vector<Expected> expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = &rgb[3u * (y * width + x)];
            expected.push_back({x, y, RGB(p[0], p[1], p[2])});
        }
    return CheckCellPixels(list, expected);
}

// The first cell shows the probe image unscaled where it should be, with the window colour
// round it and the grey separator at the cell's right edge (2 pixels at 96 DPI from its top
// and bottom, scaled as the cell is).
bool CheckProbeCell(HWND list, const ProbeImage &probe)
{
    RECT cell = {};
    SendMessageTimeoutW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&cell), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int step = probe.size >= 128 ? 1 : 128 / probe.size, margin = MulDiv(2, dpi, 96);
    const int left = probe.left, top = probe.top, right = left + probe.size, bottom = top + probe.size;
    std::vector<Expected> expected;
    for (int y = 0; y < probe.size; ++y)
        for (int x = 0; x < probe.size; ++x)
            expected.push_back({left + x, top + y, RGB(probe.red, step * y + 2, step * x + 1)});
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (int y = top; y < bottom; ++y)
        expected.push_back({left - 1, y, window}), expected.push_back({right, y, window});
    for (int x = left; x < right; ++x)
        expected.push_back({x, top - 1, window}), expected.push_back({x, bottom, window});
    for (int y = cell.top + margin; y < cell.bottom - margin; ++y)
        expected.push_back({cell.right - 1, y, RGB(192, 192, 192)});
    return CheckCellPixels(list, expected);
}

// What the installer holds once its welcome page shows, for the benchmark: peak memory and
// GDI objects. Wine's GetGuiResources may answer 0 (not implemented); the benchmark then
// counts the objects from Wine's own trace, for which it needs the process id.
void PrintResources(const Process &process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (K32GetProcessMemoryInfo(process.Handle(), &counters, sizeof counters))
        Print(L"peak working set: " + std::to_wstring(counters.PeakWorkingSetSize >> 10) +
              L" KB, peak pagefile: " + std::to_wstring(counters.PeakPagefileUsage >> 10) + L" KB");
    else
        Print(L"peak working set: unknown (error " + std::to_wstring(GetLastError()) + L")");
    Print(L"GDI objects (GetGuiResources): " +
          std::to_wstring(GetGuiResources(process.Handle(), GR_GDIOBJECTS)));
    wchar_t id[16];
    swprintf(id, 16, L"%04lx", process.Id());
    Print(L"installer process id: " + std::wstring(id));
}

// The four ways a user closes the about box.
enum CloseWay { CLOSE_OK, CLOSE_ESCAPE, CLOSE_ENTER, CLOSE_BOX };

bool CloseAbout(HWND box, CloseWay way)
{
    if (way == CLOSE_OK)
        return Click(box, 2);
    if (way == CLOSE_BOX)
        return PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread) || !thread.hwndFocus)
        return false;
    const WPARAM key = way == CLOSE_ESCAPE ? VK_ESCAPE : VK_RETURN;
    return PostMessageW(thread.hwndFocus, WM_KEYDOWN, key, 0) &&
           PostMessageW(thread.hwndFocus, WM_KEYUP, key, 0xC0000000);
}

bool CheckAboutBox(Process &process, HWND page, const WelcomeOptions &options)
{
    static const wchar_t *const ways[] = {L"OK", L"Escape", L"Enter", L"the close box"};
    // The box is centred on the work area wherever the welcome page stands.
    SetWindowPos(page, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT before;
    GetWindowRect(page, &before);
    const std::wstring count = ControlText(page, 10004), size = ControlText(page, 10005);
    bool ok = true;
    for (int way = CLOSE_OK; way <= CLOSE_BOX; ++way) {
        if (!Click(page, 10029)) {
            Fail(L"cannot click About...");
            return false;
        }
        HWND box = WaitDialog(process, kPageTimeout, page);
        if (!box || PageKind(box) != L"ABOUTBOX") {
            Fail(L"the about box did not open");
            return false;
        }
        WaitResponsive(box, kPageTimeout);
        ok &= CheckCentred(box);
        const int ids[] = {0, 10006, 10013, 10031, 10030, 10032};
        const wchar_t *names[] = {L"about caption", L"about title", L"about subtitle",
                                  L"about author", L"about website", L"about text"};
        for (int i = 0; i < 6; ++i)
            ok &= Expect(names[i], i ? ControlText(box, ids[i]) : TextOf(box), options.about[i]);
        if (way == CLOSE_OK && !options.shots.empty()) {
            Sleep(200);
            ok &= CaptureBmp(box, options.shots + L"\\about.bmp");
        }
        if (!CloseAbout(box, static_cast<CloseWay>(way)) || !WaitGone(box, kPageTimeout)) {
            Fail(std::wstring(L"the about box did not close with ") + ways[way]);
            return false;
        }
        Print(std::wstring(L"about box closed with ") + ways[way]);
        RECT after;
        GetWindowRect(page, &after);
        if (!IsWindowVisible(page) || after.left != before.left || after.top != before.top) {
            Fail(L"the welcome page moved or went away behind the about box");
            ok = false;
        }
        ok &= Expect(L"count after the about box", ControlText(page, 10004), count);
        ok &= Expect(L"size after the about box", ControlText(page, 10005), size);
    }
    return ok;
}

} // namespace

int WelcomeScenario(const std::vector<std::wstring> &arguments)
{
    WelcomeOptions options;
    if (!ParseWelcome(arguments, &options)) {
        Fail(L"usage: welcome INSTALLER [--count TEXT] [--size TEXT] [--items N] [--cell] "
             L"[--probe SIZE RED LEFT TOP] [--cell-picture FILE.ppm] [--resources] "
             L"[--about CAPTION TITLE SUBTITLE AUTHOR WEBSITE TEXT] [--shots DIR]");
        return 2;
    }
    Process process;
    const ULONGLONG started = GetTickCount64();
    if (!process.Start(options.installer))
        return 1;
    HWND page = FirstDialog(process);
    if (!page)
        return 1;
    WaitResponsive(page, kPageTimeout);
    Print(L"welcome page visible after " + std::to_wstring(GetTickCount64() - started) + L" ms");
    if (!Expect(L"page", PageKind(page), L"MAINDLG"))
        return 1;
    bool ok = CheckChrome(page);
    Print(L"count " + Quote(ControlText(page, 10004)) + L", size " + Quote(ControlText(page, 10005)));
    if (!options.count.empty())
        ok &= Expect(L"count", ControlText(page, 10004), options.count);
    if (!options.size.empty())
        ok &= Expect(L"size", ControlText(page, 10005), options.size);
    HWND list = Control(page, 10002);
    if (options.items >= 0)
        ok &= Expect(L"list items", std::to_wstring(SendWithTimeout(list, LB_GETCOUNT, 0, 0)),
                     std::to_wstring(options.items));
    if (options.probe.size > 0)
        ok &= CheckProbeCell(list, options.probe);
    if (!options.cellPicture.empty())
        ok &= CheckCellPicture(list, options.cellPicture);
    if (options.resources) {
        // The first cells drawn, as a person would see them.
        Sleep(500);
        PrintResources(process);
    }
    if (!options.shots.empty()) {
        CreateDirectoryW(options.shots.c_str(), nullptr);
        Sleep(200);
        ok &= CaptureBmp(page, options.shots + L"\\welcome.bmp");
    }
    if (!options.about.empty())
        ok &= CheckAboutBox(process, page, options);
    if (!Click(page, 2)) {
        Fail(L"cannot click Cancel");
        return 1;
    }
    ok &= ExpectExit(process, kExitTimeout);
    return ok ? 0 : 1;
}

} // namespace driver
