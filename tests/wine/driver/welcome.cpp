#include "welcome.h"

#include "pages.h"

#include <cstdio>
#include <oleacc.h>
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
    int animation = -1;  // the list item showing `artgen steps`
    int top = 0;         // the item scrolled to the list's left edge first
    int measure = 0;     // milliseconds to watch the page sit, then scroll the list
    bool resources = false;
    std::wstring cellPicture;  // a binary PPM of the first cell's top left corner
    std::wstring firstName;    // the first cursor's name: what the list tells screen readers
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
        } else if (name == L"--first-name" && more) {
            options->firstName = arguments[++i];
        } else if (name == L"--cell-picture" && more) {
            options->cellPicture = WindowsPath(arguments[++i]);
        } else if (name == L"--count" && more) {
            options->count = arguments[++i];
        } else if (name == L"--size" && more) {
            options->size = arguments[++i];
        } else if (name == L"--measure" && more) {
            options->measure = _wtoi(arguments[++i].c_str());
        } else if (name == L"--top" && more) {
            options->top = _wtoi(arguments[++i].c_str());
        } else if (name == L"--animation" && more) {
            options->animation = _wtoi(arguments[++i].c_str());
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
// round it and the separator in the scheme's shadow colour at the cell's right edge (2 pixels
// at 96 DPI from its top and bottom, scaled as the cell is).
bool CheckProbeCell(HWND list, const ProbeImage &probe)
{
    // The first cell in view: the list may have been scrolled.
    RECT cell = {};
    const LRESULT first = SendWithTimeout(list, LB_GETTOPINDEX, 0, 0);
    SendWithTimeout(list, LB_GETITEMRECT, static_cast<WPARAM>(first < 0 ? 0 : first),
                    reinterpret_cast<LPARAM>(&cell));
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
        expected.push_back({cell.right - 1, y, GetSysColor(COLOR_BTNSHADOW)});
    return CheckCellPixels(list, expected);
}

// What a screen reader reads of the list: each item's text is the cursor's name and kind, and
// the list has a name. Wine's accessibility layer names a window by its text; Windows' takes
// the label before it, so that must be the group box with its title.
bool CheckListForScreenReaders(HWND list, const std::wstring &firstName)
{
    bool ok = true;
    const std::wstring text = ItemText(list, 0);
    Print(L"first item's text " + Quote(text));
    // The kind follows the name where the language has kind texts (Chinese has none).
    if (!ItemNames(text, firstName) || (text != firstName && text.size() < firstName.size() + 3)) {
        Fail(L"the first item's text is not the cursor's name and kind: " + Quote(text));
        ok = false;
    }
    const std::wstring label = TextOf(GetWindow(list, GW_HWNDPREV));
    if (label.find_first_not_of(L' ') == std::wstring::npos) {
        Fail(L"no label before the list");
        ok = false;
    }
    CoInitialize(nullptr);
    IAccessible *accessible = nullptr;
    BSTR name = nullptr;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    if (FAILED(AccessibleObjectFromWindow(list, OBJID_CLIENT, IID_IAccessible,
                                          reinterpret_cast<void **>(&accessible))) ||
        !accessible || accessible->get_accName(self, &name) != S_OK || !name || !*name) {
        Fail(L"the list has no accessible name");
        ok = false;
    } else {
        Print(L"list's accessible name " + Quote(name) + L", label " + Quote(label));
    }
    if (name)
        SysFreeString(name);
    if (accessible)
        accessible->Release();
    CoUninitialize();
    return ok;
}

// How many pixels of the first cell's row just inside its top edge differ from the window
// colour: the focus rectangle's dots, where there is one, and nothing else.
int FocusDots(HWND list)
{
    RECT cell = {};
    SendWithTimeout(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    int dots = 0;
    for (int x = cell.left + 2; x < cell.right - 3; ++x) {
        POINT at = {x, cell.top + 1};
        ClientToScreen(list, &at);
        dots += ScreenPixel(at.x, at.y) != window;
    }
    return dots;
}

// The list is the page's first stop for Tab: it shows where its caret is with a focus
// rectangle once the keyboard is used, and none when the focus moves on. Tab goes round the
// page's four stops (the list, About, Install, Cancel) and back.
bool CheckListFocus(HWND page, HWND list)
{
    bool ok = true;
    PressKey(page, VK_TAB);
    if (FocusOf(page) == list)
        PressKey(page, VK_TAB);
    Sleep(200);
    const int without = FocusDots(list);
    for (int n = 0; n < 3 && FocusOf(page) != list; ++n)
        PressKey(page, VK_TAB);
    if (FocusOf(page) != list) {
        Fail(L"Tab does not come back to the list");
        return false;
    }
    Sleep(200);
    const int with = FocusDots(list);
    Print(L"focus rectangle: " + std::to_wstring(with) + L" dots with the focus, " +
          std::to_wstring(without) + L" without");
    if (without != 0) {
        Fail(L"the list draws a focus rectangle without the focus");
        ok = false;
    }
    if (with < 10) {
        Fail(L"the list draws no focus rectangle with the focus");
        ok = false;
    }
    return ok;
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

// The colours of `artgen steps`, in step order; its first step shows for 500 ms, the
// others for 100 ms.
const COLORREF StepColours[] = {RGB(0xDC, 0x28, 0x28), RGB(0x28, 0xB4, 0x3C), RGB(0x28, 0x50, 0xDC),
                                RGB(0xE6, 0xC8, 0x1E), RGB(0xC8, 0x32, 0xC8), RGB(0x28, 0xC8, 0xC8),
                                RGB(0xF0, 0x82, 0x14), RGB(0x3C, 0x3C, 0x3C)};
const int STEP_COUNT = 8;

int StepOf(COLORREF colour)
{
    for (int step = 0; step < STEP_COUNT; ++step)
        if (StepColours[step] == colour)
            return step;
    return -1;
}

// What a cell showed while it was watched: each run of one step, with its length.
struct Run {
    int step;
    DWORD milliseconds;
};

struct Watch {
    std::vector<Run> runs;
    bool foreign = false;   // a colour no step has
    bool stillMoved = false;
    bool leftOver = false;  // a corner of a large step's picture seen around a small one
    DWORD longestBlank = 0; // the cell showed no picture (between erasing it and drawing)
};

// Samples the centre of the animated cell (the `item`th cell from the list's left edge) and
// three pixels of the probe's still cell (the first from the left) for `milliseconds`. Only the changes are kept, so the
// bounds below do not depend on how fast the samples come.
Watch WatchCells(HWND list, int item, DWORD milliseconds)
{
    // The centre of the picture box, and a pixel the 32-pixel steps cover (from (16, 14))
    // but the 20-pixel ones (from (22, 20)) do not.
    POINT animated = {item * 67 + 31, 29}, corner = {item * 67 + 17, 15};
    ClientToScreen(list, &corner);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    POINT still[] = {{16, 14}, {31, 29}, {47, 45}};
    COLORREF stillColours[3];
    ClientToScreen(list, &animated);
    for (int n = 0; n < 3; ++n) {
        const POINT at = still[n];
        stillColours[n] = RGB(200, 4 * (at.y - 14) + 2, 4 * (at.x - 16) + 1);
        ClientToScreen(list, &still[n]);
    }
    Watch watch;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG runStart = start, now = start, blankStart = 0;
    int current = -2;
    while ((now = GetTickCount64()) - start < milliseconds) {
        const COLORREF seen = ScreenPixel(animated.x, animated.y);
        const int step = StepOf(seen);
        // A repainted cell is erased before it is drawn: a moment of window colour between
        // two steps is no step of its own.
        if (seen == window) {
            blankStart = blankStart ? blankStart : now;
            const DWORD blank = static_cast<DWORD>(now - blankStart);
            watch.longestBlank = blank > watch.longestBlank ? blank : watch.longestBlank;
            Sleep(1);
            continue;
        }
        blankStart = 0;
        watch.foreign |= step < 0;
        // Only when the centre still shows the same step: the two reads are not one instant.
        const COLORREF edge = ScreenPixel(corner.x, corner.y);
        if (step >= 0 && step % 2 && StepOf(ScreenPixel(animated.x, animated.y)) == step)
            watch.leftOver |= edge != window;
        if (step != current) {
            if (current != -2)
                watch.runs.push_back({current, static_cast<DWORD>(now - runStart)});
            current = step;
            runStart = now;
        }
        for (int n = 0; n < 3; ++n)
            watch.stillMoved |= ScreenPixel(still[n].x, still[n].y) != stillColours[n];
        Sleep(5);
    }
    watch.runs.push_back({current, static_cast<DWORD>(now - runStart)});
    return watch;
}

std::wstring Describe(const Watch &watch)
{
    std::wstring text;
    for (const Run &run : watch.runs)
        text += L" " + std::to_wstring(run.step) + L":" + std::to_wstring(run.milliseconds);
    return text;
}

// The steps play in order at their own pace and the still cell never changes. The bounds
// are loose on purpose: a slow machine may stretch a step or skip one, but never run the
// loop at the shortest step time, stall it, or shuffle it.
bool CheckAnimationPace(HWND list, int item)
{
    const Watch watch = WatchCells(list, item, 3600);
    Print(L"animated cell:" + Describe(watch));
    bool ok = true;
    if (watch.foreign) {
        Fail(L"the animated cell showed a colour none of its steps has");
        ok = false;
    }
    if (watch.stillMoved) {
        Fail(L"the still cursor's cell changed");
        ok = false;
    }
    if (watch.longestBlank > 50) {
        Fail(L"the animated cell showed no picture for " + std::to_wstring(watch.longestBlank) +
             L" ms");
        ok = false;
    }
    if (watch.leftOver) {
        Fail(L"a small step's picture showed over what was left of the larger one before it");
        ok = false;
    }
    bool seen[STEP_COUNT] = {};
    DWORD longestFirst = 0, longestOther = 0;
    int backwards = 0;
    for (size_t n = 0; n < watch.runs.size(); ++n) {
        const Run &run = watch.runs[n];
        if (run.step < 0)
            continue;
        seen[run.step] = true;
        // The first and last runs were cut by the watch.
        if (n > 0 && n + 1 < watch.runs.size()) {
            DWORD &longest = run.step == 0 ? longestFirst : longestOther;
            longest = run.milliseconds > longest ? run.milliseconds : longest;
        }
        if (n > 0) {
            const int ahead = (run.step - watch.runs[n - 1].step + STEP_COUNT) % STEP_COUNT;
            backwards += ahead < 1 || ahead > 2;
        }
    }
    int distinct = 0;
    for (bool step : seen)
        distinct += step;
    const size_t changes = watch.runs.size() - 1;
    // Three loops of 1.2 s: 24 changes; at 17 ms a step there would be over 200.
    if (distinct < 6 || changes < 10 || changes > 40 || backwards > 0) {
        Fail(L"the animation did not play its steps in order at its pace: " +
             std::to_wstring(distinct) + L" steps seen, " + std::to_wstring(changes) +
             L" changes, " + std::to_wstring(backwards) + L" out of order");
        ok = false;
    }
    // The first step's own rate (500 ms) against the display rate of the others (100 ms).
    if (longestFirst < 300 || longestOther > 300) {
        Fail(L"the steps' own times were not kept: longest first step " +
             std::to_wstring(longestFirst) + L" ms, longest other " +
             std::to_wstring(longestOther) + L" ms");
        ok = false;
    }
    return ok;
}

// Clicks "About..." and waits until the box answers; null (after saying why) when it does not
// open.
HWND OpenAboutBox(Process &process, HWND page)
{
    if (!Click(page, 10029)) {
        Fail(L"cannot click About...");
        return nullptr;
    }
    HWND box = WaitDialog(process, kPageTimeout, page);
    if (!box || PageKind(box) != L"ABOUTBOX") {
        Fail(L"the about box did not open");
        return nullptr;
    }
    WaitResponsive(box, kPageTimeout);
    return box;
}

// While the about box is open the cell stands still; once it is closed the steps go on.
bool CheckAnimationPausedByAbout(Process &process, HWND page, HWND list, int item)
{
    HWND box = OpenAboutBox(process, page);
    if (!box)
        return false;
    // Out of the list's way, so that the cell stays in sight.
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT boxRect;
    GetWindowRect(box, &boxRect);
    SetWindowPos(box, nullptr, area.right - (boxRect.right - boxRect.left),
                 area.bottom - (boxRect.bottom - boxRect.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(300);
    const Watch paused = WatchCells(list, item, 1500);
    Print(L"animated cell behind the about box:" + Describe(paused));
    bool ok = true;
    if (paused.runs.size() != 1) {
        Fail(L"the animated cell changed while the about box was open");
        ok = false;
    }
    if (!Click(box, 2) || !WaitGone(box, kPageTimeout)) {
        Fail(L"the about box did not close with OK");
        return false;
    }
    const Watch resumed = WatchCells(list, item, 1500);
    Print(L"animated cell after the about box:" + Describe(resumed));
    if (resumed.runs.size() < 3) {
        Fail(L"the animation did not go on after the about box closed");
        ok = false;
    }
    return ok;
}

std::wstring Kilobytes(SIZE_T bytes)
{
    return std::to_wstring(bytes >> 10) + L" KB";
}

// Figures to read, not to judge: the page's GDI and USER objects and its memory after it sat
// for a while, and after the list was scrolled from end to end and back. Wine's
// GetGuiResources and GetProcessTimes give 0 for another process: tools/measure-animation.sh
// reads the processor time from /proc and counts GDI objects from Wine's trace, by the
// process id printed here.
void MeasurePage(const Process &process, HWND list, int milliseconds)
{
    HANDLE handle = process.Handle();
    wchar_t id[16];
    wsprintfW(id, L"%04x", process.Id());
    Print(std::wstring(L"measure: installer process ") + id + L", sitting for " +
          std::to_wstring(milliseconds) + L" ms");
    Sleep(milliseconds);
    auto objects = [&](const wchar_t *when) {
        PROCESS_MEMORY_COUNTERS memory = {};
        memory.cb = sizeof memory;
        K32GetProcessMemoryInfo(handle, &memory, sizeof memory);
        Print(std::wstring(L"measure: ") + when + L": " +
              std::to_wstring(GetGuiResources(handle, GR_GDIOBJECTS)) + L" GDI objects, " +
              std::to_wstring(GetGuiResources(handle, GR_USEROBJECTS)) + L" USER objects, " +
              L"working set " + Kilobytes(memory.WorkingSetSize) + L", peak " +
              Kilobytes(memory.PeakWorkingSetSize) + L", private " +
              Kilobytes(memory.PagefileUsage));
    };
    objects(L"sitting");
    const LRESULT count = SendWithTimeout(list, LB_GETCOUNT, 0, 0);
    DWORD maxGdi = 0;
    for (LRESULT top = 0; top < count; top += 2) {
        SendWithTimeout(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        Sleep(40);
        const DWORD gdi = GetGuiResources(handle, GR_GDIOBJECTS);
        maxGdi = gdi > maxGdi ? gdi : maxGdi;
    }
    Print(L"measure: at most " + std::to_wstring(maxGdi) + L" GDI objects while scrolling");
    objects(L"scrolled to the end");
    SendWithTimeout(list, LB_SETTOPINDEX, 0, 0);
    Sleep(500);
    objects(L"back at the start");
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
        HWND box = OpenAboutBox(process, page);
        if (!box)
            return false;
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
             L"[--probe SIZE RED LEFT TOP] [--cell-picture FILE.ppm] [--first-name NAME] [--resources] "
             L"[--animation ITEM] [--top ITEM] [--measure MS] "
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
    if (options.top > 0) {
        // Scrolled so: the cells that come into view are drawn, and their animations start.
        SendWithTimeout(list, LB_SETTOPINDEX, static_cast<WPARAM>(options.top), 0);
        Sleep(300);
        ok &= Expect(L"first item in view",
                     std::to_wstring(SendWithTimeout(list, LB_GETTOPINDEX, 0, 0)),
                     std::to_wstring(options.top));
    }
    if (options.items >= 0)
        ok &= Expect(L"list items", std::to_wstring(SendWithTimeout(list, LB_GETCOUNT, 0, 0)),
                     std::to_wstring(options.items));
    if (options.probe.size > 0)
        ok &= CheckProbeCell(list, options.probe);
    if (!options.firstName.empty()) {
        ok &= CheckListForScreenReaders(list, options.firstName);
        ok &= CheckListFocus(page, list);
    }
    if (!options.cellPicture.empty()) {
        // The list has the first focus and shows it round its first cell, which the picture
        // it is compared with has not: the focus moves on first.
        if (FocusOf(page) == list)
            PressKey(page, VK_TAB);
        ok &= CheckCellPicture(list, options.cellPicture);
    }
    if (options.resources) {
        // The first cells drawn, as a person would see them.
        Sleep(500);
        PrintResources(process);
    }
    if (options.measure > 0)
        MeasurePage(process, list, options.measure);
    if (options.animation > 0) {
        const int cell = options.animation - options.top;
        ok &= CheckAnimationPace(list, cell);
        ok &= CheckAnimationPausedByAbout(process, page, list, cell);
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
