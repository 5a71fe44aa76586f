// The welcome page: every cursor of the library with its picture, name and kind, their
// number and the package's size, and the way to the about box.
#include "core/language.h"
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"

// The cell at 96 DPI: the 64 x 60 picture box, below it the name and kind lines 11 pixels
// high, 12 apart, kept 2 pixels off the cell's sides; room for 4 more below.
enum { NAME_LINE_TOP = 60, LINE_HEIGHT = 11, LINE_GAP = 1, LINE_INSET = 2, CELL_SPARE = 4 };

static const COLORREF KindTextColour = RGB(140, 140, 140);

// The cell as the display's scale makes it; a font that rounds up taller than the scaled
// line gets the line it needs, and the cell grows with it.
struct CellLayout {
    int width, height, nameTop, lineHeight, lineStep;
};
static CellLayout Cell;

static void GetFontMetrics(HFONT font, TEXTMETRICA *metrics)
{
    HDC dc = GetDC(NULL);
    HGDIOBJ previous = SelectObject(dc, font);
    metrics->tmHeight = metrics->tmAscent = 0;
    GetTextMetricsA(dc, metrics);
    SelectObject(dc, previous);
    ReleaseDC(NULL, dc);
}

// Comes before the page's WM_INITDIALOG: the list asks for its item size as it is made.
static void MeasureCell(MEASUREITEMSTRUCT *measure)
{
    TEXTMETRICA metrics;
    GetFontMetrics(SmallFont, &metrics);
    Cell.lineHeight = ScalePixels(LINE_HEIGHT);
    if (Cell.lineHeight < metrics.tmHeight)
        Cell.lineHeight = metrics.tmHeight;
    Cell.lineStep = Cell.lineHeight + ScalePixels(LINE_GAP);
    Cell.nameTop = ScalePixels(NAME_LINE_TOP);
    Cell.width = ScalePixels(PREVIEW_CELL_WIDTH);
    Cell.height = Cell.nameTop + 2 * Cell.lineStep + ScalePixels(CELL_SPARE);
    measure->itemWidth = Cell.width;
    measure->itemHeight = Cell.height;
}

// Count and size are in the heading font beside labels in the page's font: each value's
// template top is its label's, and it moves up so that both share a baseline.
static void AlignValuesWithLabels(HWND page)
{
    TEXTMETRICA heading, dialog;
    GetFontMetrics(HeadingFont, &heading);
    GetFontMetrics((HFONT)SendMessageA(page, WM_GETFONT, 0, 0), &dialog);
    static const int values[] = {IDC_FILE_NAME, IDC_CURSOR_COUNT, IDC_TOTAL_SIZE};
    for (int id : values) {
        HWND value = GetDlgItem(page, id);
        RECT place;
        if (!GetWindowRect(value, &place))
            continue;
        MapWindowPoints(NULL, page, (POINT *)&place, 1);
        SetWindowPos(value, NULL, place.left, place.top - (heading.tmAscent - dialog.tmAscent), 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

static void SetFont(HWND page, int id, HFONT font)
{
    SendDlgItemMessageA(page, id, WM_SETFONT, (WPARAM)font, 0);
}

static INT_PTR OpenWelcomePage(HWND page)
{
    BeginPageOpening(page);
    SetFont(page, IDC_FILE_NAME, HeadingFont);
    SetFont(page, IDC_CURSOR_COUNT, HeadingFont);
    SetFont(page, IDC_TOTAL_SIZE, HeadingFont);
    SetFont(page, IDC_CREDIT_LINE, SmallFont);
    AlignValuesWithLabels(page);
    char text[64];
    wsprintfA(text, "%d", Package.entryCount);
    SetDlgItemTextA(page, IDC_CURSOR_COUNT, text);
    wsprintfA(text, LocalizedString(IDS_SIZE_FORMAT), Package.totalSize >> 10);
    SetDlgItemTextA(page, IDC_TOTAL_SIZE, text);
    HWND list = GetDlgItem(page, IDC_PREVIEW_LIST);
    // A multi-column list takes its column width from this alone; the default would let
    // cells overlap.
    SendMessageA(list, LB_SETCOLUMNWIDTH, Cell.width, 0);
    for (CursorEntry *entry = Package.entries; entry; entry = entry->next)
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)entry);
    return EndPageOpening(page, false);
}

// The bitmap is made at the drawn size when the cell is first drawn, so painting stays one
// plain blit and only the cells in view hold bitmaps.
static void DrawPicture(HDC dc, const RECT *cell, const PreviewImage *image)
{
    PicturePlacement place;
    if (!image || !PlacePreviewPictureAt(image->width, image->height, ScalePixels(96), &place))
        return;
    HBITMAP bitmap = (HBITMAP)CachedDisplayBitmap(image, place.width, place.height);
    if (!bitmap)
        return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, bitmap);
    BitBlt(dc, cell->left + place.left, cell->top + place.top, place.width, place.height, source,
           0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

// Draws the whole cell for every kind of request, and never its background: the list's own
// window colour is what the pictures were composited over.
static void DrawCell(const DRAWITEMSTRUCT *item)
{
    const CursorEntry *entry = (const CursorEntry *)item->itemData;
    if ((int)item->itemID < 0 || !entry || item->itemData == (ULONG_PTR)-1)
        return;
    HDC dc = item->hDC;
    const RECT *cell = &item->rcItem;
    DrawPicture(dc, cell, PickPreviewImageNear(entry->images, ScalePixels(48), PREVIEW_COLOUR_CLASS));
    const int margin = ScalePixels(2);
    RECT separator = {cell->right - 1, cell->top + margin, cell->right, cell->bottom - margin};
    FillRect(dc, &separator, (HBRUSH)GetStockObject(LTGRAY_BRUSH));

    const COLORREF previousColour = SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ previousFont = SelectObject(dc, SmallFont);
    char name[ENTRY_NAME_SIZE];
    lstrcpynA(name, entry->name[0] ? entry->name : LocalizedString(IDS_UNTITLED), sizeof name);
    const int inset = ScalePixels(LINE_INSET);
    RECT line = {cell->left + inset, cell->top + Cell.nameTop, cell->right - 1 - inset,
                 cell->top + Cell.nameTop + Cell.lineHeight};
    // A name longer than the cell ends in an ellipsis rather than losing both its ends.
    const UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS;
    DrawTextA(dc, name, -1, &line, format);
    OffsetRect(&line, 0, Cell.lineStep);
    SetTextColor(dc, KindTextColour);
    DrawTextA(dc, LocalizedString(entry->animated == 1 ? IDS_KIND_ANIMATED : IDS_KIND_STATIC), -1,
              &line, format);
    SetTextColor(dc, previousColour);
    SelectObject(dc, previousFont);
}

static INT_PTR HandleWelcomeCommand(HWND page, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        EndDialog(page, RESULT_NEXT);
        return TRUE;
    case IDCANCEL:
        EndDialog(page, RESULT_CANCEL);
        return TRUE;
    case IDC_ABOUT:
        ShowAboutBox(page);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OpenWelcomePage(page);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_MEASUREITEM:
        if (wParam == IDC_PREVIEW_LIST && lParam)
            MeasureCell((MEASUREITEMSTRUCT *)lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_PREVIEW_LIST && lParam)
            DrawCell((const DRAWITEMSTRUCT *)lParam);
        return TRUE;
    case WM_COMMAND:
        return HandleWelcomeCommand(page, wParam);
    case WM_DESTROY:
        ReleasePictureCache();
        return FALSE;
    }
    return FALSE;
}
