// The welcome page: every cursor of the library with its picture, name and kind, their
// number and the package's size, and the way to the about box.
#include "core/language.h"
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"

// The cell's text lines, relative to its top; the picture box above them is 64 x 60.
enum { NAME_LINE_TOP = 60, NAME_LINE_BOTTOM = 71, KIND_LINE_OFFSET = 12 };

static const COLORREF KindTextColour = RGB(140, 140, 140);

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
    char text[64];
    wsprintfA(text, "%d", Package.entryCount);
    SetDlgItemTextA(page, IDC_CURSOR_COUNT, text);
    wsprintfA(text, LocalizedString(IDS_SIZE_FORMAT), Package.totalSize >> 10);
    SetDlgItemTextA(page, IDC_TOTAL_SIZE, text);
    HWND list = GetDlgItem(page, IDC_PREVIEW_LIST);
    // A multi-column list takes its column width from this alone; the default would let
    // cells overlap.
    SendMessageA(list, LB_SETCOLUMNWIDTH, PREVIEW_CELL_WIDTH, 0);
    for (CursorEntry *entry = Package.entries; entry; entry = entry->next)
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)entry);
    return EndPageOpening(page, false);
}

// The size pictures are drawn at, in display pixels: the one place to scale it.
static int PictureSize()
{
    return PREVIEW_PICTURE_SIZE;
}

// The bitmap is made at the drawn size when the cell is first drawn, so painting stays one
// plain blit and only the cells in view hold bitmaps.
static void DrawPicture(HDC dc, const RECT *cell, const PreviewImage *image)
{
    PicturePlacement place;
    if (!image || !PlacePreviewPicture(image->width, image->height, PictureSize(), &place))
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
    DrawPicture(dc, cell,
                PickPreviewImage(entry->images, PREVIEW_SIZE_CLASS, PREVIEW_COLOUR_CLASS));
    RECT separator = {cell->right - 1, cell->top + 2, cell->right, cell->bottom - 2};
    FillRect(dc, &separator, (HBRUSH)GetStockObject(LTGRAY_BRUSH));

    const COLORREF previousColour = SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ previousFont = SelectObject(dc, SmallFont);
    char name[ENTRY_NAME_SIZE];
    lstrcpynA(name, entry->name[0] ? entry->name : LocalizedString(IDS_UNTITLED), sizeof name);
    RECT line = {cell->left, cell->top + NAME_LINE_TOP, cell->right, cell->top + NAME_LINE_BOTTOM};
    const UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_CENTER;
    DrawTextA(dc, name, -1, &line, format);
    OffsetRect(&line, 0, KIND_LINE_OFFSET);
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
        if (wParam == IDC_PREVIEW_LIST && lParam) {
            MEASUREITEMSTRUCT *measure = (MEASUREITEMSTRUCT *)lParam;
            measure->itemWidth = PREVIEW_CELL_WIDTH;
            measure->itemHeight = PREVIEW_CELL_HEIGHT;
        }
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
