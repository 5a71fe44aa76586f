// fit-probe.dll: loaded into the installer through the driver's window procedure hook, so
// that every control's text is measured inside the installer, with the very font the control
// draws with (a font handle means nothing in another process).
//
// The driver sends the registered message "FernholdFitProbe" to a page; the hook measures
// that page and writes %TEMP%\fernhold-fit-HWND.txt (HWND in hex), one line a control:
//   fits|CLIPPED <tab> id <tab> class <tab> needed WxH <tab> room WxH <tab> text
// The copy page answers no sent message while it copies, so it is measured unasked when it
// shows its first file name (all of its fonts are set by then).
//
// The registered message "FernholdSetColours" changes the system colours from inside the
// installer, as the control panel would (Wine keeps each process's colours apart, so a change
// made by the driver would reach the installer only as a message): wParam 1 sets the usual
// scheme's window, text, face and grey colours, 2 puts back those the installer had before.
#include <windows.h>

#include <string>

namespace {

int Dpi = 96;

int Scale(int pixels)
{
    return MulDiv(pixels, Dpi, 96);
}

// The text's extent in the control's font: one line, or wrapped at width when width > 0.
SIZE Extent(HWND control, const std::wstring &text, UINT format, int width)
{
    HDC dc = GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    RECT rect = {0, 0, width > 0 ? width : 1, 0};
    DrawTextW(dc, text.c_str(), -1, &rect, format | DT_CALCRECT | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

int LineHeight(HWND control)
{
    return Extent(control, L"Ag", 0, 0).cy;
}

struct Report {
    std::wstring lines;
    void Add(HWND control, const std::wstring &text, SIZE need, SIZE room)
    {
        const bool fits = need.cx <= room.cx && need.cy <= room.cy;
        wchar_t head[200];
        wchar_t className[64] = L"";
        GetClassNameW(control, className, 64);
        wsprintfW(head, L"%s\t%d\t%s\t%dx%d\t%dx%d\t", fits ? L"fits" : L"CLIPPED",
                  GetDlgCtrlID(control) & 0xFFFF, className, need.cx, need.cy, room.cx, room.cy);
        std::wstring shown = text;
        for (wchar_t &c : shown)
            if (c == L'\r' || c == L'\n' || c == L'\t')
                c = L' ';
        lines += head + shown + L"\n";
    }
};

// Each rule asks for the room the control's own drawing needs besides the text: a push
// button's edges, a check box's box and gap, a group box's indent before its title.
void MeasureStatic(HWND control, LONG style, const std::wstring &text, SIZE room, Report *report)
{
    const LONG type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP &&
        type != SS_SIMPLE)
        return;
    const UINT format = DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    const bool ellipsis = (style & SS_ELLIPSISMASK) != 0;
    const bool oneLine = type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE || ellipsis;
    SIZE need = Extent(control, text, format, oneLine ? 0 : room.cx);
    if (ellipsis && need.cx > room.cx)
        need.cx = room.cx;  // shortened by design
    report->Add(control, text, need, room);
}

void MeasureButton(HWND control, LONG style, const std::wstring &text, SIZE room, Report *report)
{
    const LONG type = style & BS_TYPEMASK;
    const bool multiLine = (style & BS_MULTILINE) != 0;
    SIZE need;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        const int edge = Scale(3);
        need = Extent(control, text, 0, multiLine ? room.cx - 2 * edge : 0);
        need.cx += 2 * edge;
        need.cy += 2 * Scale(2);
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
               type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
        const int box = Scale(13) + Scale(4);
        need = Extent(control, text, 0, multiLine ? room.cx - box : 0);
        need.cx += box;
    } else if (type == BS_GROUPBOX) {
        need = Extent(control, text, 0, 0);
        need.cx += 2 * Scale(8);
        need.cy = 0;  // the title sits on the frame, whatever the box's height
    } else {
        return;
    }
    report->Add(control, text, need, room);
}

// The welcome page's cells: spare height under them inside the list, and room in each cell
// for the picture box and two lines of the small font (the credit line's), the kind texts
// in its width.
void MeasurePreviewList(HWND list, Report *report)
{
    RECT client, cell;
    GetClientRect(list, &client);
    if (SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)) == LB_ERR)
        return;
    const SIZE cellSize = {cell.right - cell.left, cell.bottom - cell.top};
    // Measured as if the list scrolled, whatever the number of cursors: a library with more
    // cursors than the list's width shows the scroll bar under the cells.
    int room = client.bottom;
    if (!(GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL))
        room -= GetSystemMetrics(SM_CYHSCROLL);
    report->Add(list, L"(cells and the spare height below them, over a scroll bar)",
                {cellSize.cx, cell.bottom + Scale(2)}, {client.right, room});
    HWND credit = GetDlgItem(GetParent(list), 10007);
    if (!credit)
        return;
    const int lines = Scale(60) + 2 * LineHeight(credit);
    report->Add(list, L"(picture box and two lines of text)", {cellSize.cx, lines}, cellSize);
    for (UINT id : {515u, 516u}) {
        wchar_t kind[64] = L"";
        LoadStringW(GetModuleHandleW(nullptr), id, kind, 64);
        SIZE need = Extent(credit, kind, DT_NOPREFIX, 0);
        need.cx += 2 * Scale(2) + 1;
        report->Add(list, kind, need, {cellSize.cx, LineHeight(credit)});
    }
}

BOOL CALLBACK MeasureChild(HWND control, LPARAM data)
{
    Report *report = reinterpret_cast<Report *>(data);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    // The page itself may still be hidden; a control it hides is not measured.
    if (!(style & WS_VISIBLE))
        return TRUE;
    wchar_t className[64] = L"";
    GetClassNameW(control, className, 64);
    RECT client;
    GetClientRect(control, &client);
    const SIZE room = {client.right, client.bottom};
    if (lstrcmpiW(className, L"ListBox") == 0 && (style & LBS_OWNERDRAWFIXED)) {
        MeasurePreviewList(control, report);
        return TRUE;
    }
    const int length = GetWindowTextLengthW(control);
    if (length <= 0)
        return TRUE;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, &text[0], length + 1)));
    if (lstrcmpiW(className, L"Static") == 0)
        MeasureStatic(control, style, text, room, report);
    else if (lstrcmpiW(className, L"Button") == 0)
        MeasureButton(control, style, text, room, report);
    return TRUE;
}

void MeasurePage(HWND page)
{
    HDC screen = GetDC(nullptr);
    Dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    Report report;
    EnumChildWindows(page, MeasureChild, reinterpret_cast<LPARAM>(&report));
    wchar_t folder[MAX_PATH], name[MAX_PATH + 64], temporary[MAX_PATH + 64];
    GetTempPathW(MAX_PATH, folder);
    wsprintfW(name, L"%sfernhold-fit-%lx.txt", folder, static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(page)));
    wsprintfW(temporary, L"%s.part", name);
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, report.lines.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, report.lines.c_str(), -1, &utf8[0], static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.pop_back();
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    // Whole or not at all: the driver waits for the final name.
    MoveFileExW(temporary, name, MOVEFILE_REPLACE_EXISTING);
}

HWND MeasuredCopyPage = nullptr;

void SetColours(WPARAM scheme)
{
    static const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT,
                                   COLOR_GRAYTEXT};
    static const COLORREF usual[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(240, 240, 240),
                                     RGB(0, 0, 0), RGB(109, 109, 109)};
    static COLORREF saved[5];
    static bool haveSaved = false;
    if (scheme == 1) {
        for (int i = 0; i < 5; ++i)
            saved[i] = GetSysColor(elements[i]);
        haveSaved = true;
        SetSysColors(5, elements, usual);
    } else if (scheme == 2 && haveSaved) {
        SetSysColors(5, elements, saved);
    }
}

} // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK FitProbeHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT probe = RegisterWindowMessageW(L"FernholdFitProbe");
    static const UINT colours = RegisterWindowMessageW(L"FernholdSetColours");
    if (code == HC_ACTION && lParam) {
        const CWPSTRUCT *call = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (call->message == probe) {
            MeasurePage(call->hwnd);
        } else if (call->message == colours) {
            SetColours(call->wParam);
        } else if (call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == 10017 && call->lParam &&
                   *reinterpret_cast<const char *>(call->lParam)) {
            HWND page = GetParent(call->hwnd);
            if (page != MeasuredCopyPage && GetDlgItem(page, 10016)) {
                MeasuredCopyPage = page;
                MeasurePage(page);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
