// The welcome page: every cursor of the library with its picture, name and kind, their
// number and the package's size, and the way to the about box. Animated cursors play in
// their cells.
#include "core/language.h"
#include "cursors/animation.h"
#include "core/wizard.h"
#include "package/package.h"
#include "pages/chrome.h"
#include "pages/colours.h"

#include <stdlib.h>

// The cell at 96 DPI: the 64 x 60 picture box, below it the name and kind lines 11 pixels
// high, 12 apart, kept 2 pixels off the cell's sides; room for 4 more below.
enum { NAME_LINE_TOP = 60, LINE_HEIGHT = 11, LINE_GAP = 1, LINE_INSET = 2, CELL_SPARE = 4 };

// The kind line's colour: the scheme's grey text, darkened or lightened where it would be hard
// to read against the window (see ReadableSecondaryColour). Chosen at opening and again when
// the user changes the colours.
static COLORREF KindTextColour;

static void PickTextColours()
{
    KindTextColour = ReadableSecondaryColour(GetSysColor(COLOR_GRAYTEXT),
                                             GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
}

// The picture each item last drew (its step's image bytes), so that an animated cell is
// repainted exactly when its step shows something else than it drew, however it came to be
// drawn (scrolled into view, painted after being covered). Null where nothing is known: such
// a cell is repainted at its next step.
static const unsigned char **DrawnPictures;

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

// The animations' clock counts the milliseconds the page has played them: it stands still
// while the about box is open. One timer on the page wakes it for the next change among the
// visible cells, and none runs while no visible cell is animated. The timer goes with the
// page's window; the clock runs on from one opening of the page to the next (it is a loop:
// where it starts matters to nobody).
enum { ANIMATION_TIMER = 1 };
static HWND AnimationPage;          // null while the about box is open: the clock stands still
static unsigned int AnimationElapsed;
static DWORD AnimationTick;
static unsigned int AnimationDue;   // the clock's time when the timer fires; 0: none runs

static unsigned int AnimationNow()
{
    const DWORD now = GetTickCount();
    if (AnimationPage)
        AnimationElapsed += now - AnimationTick;
    AnimationTick = now;
    return AnimationElapsed;
}

// Sets the timer to fire untilNext milliseconds from now, unless it fires sooner already.
static void WakeAnimationIn(unsigned int now, unsigned int untilNext)
{
    if (!untilNext || !AnimationPage ||
        (AnimationDue && (int)(AnimationDue - now) <= (int)untilNext))
        return;
    AnimationDue = now + untilNext;
    SetTimer(AnimationPage, ANIMATION_TIMER, untilNext, 0);
}

// Repaints the visible cells whose step now shows another picture than the cell drew, and
// sets the timer for the next change, or none, and then no step's picture is needed any more.
// Cells scrolled out of view are not looked at: a cell scrolled in draws its step of the moment
// and wakes the timer itself (see DrawCell).
static void StepAnimations()
{
    HWND list = GetDlgItem(AnimationPage, IDC_PREVIEW_LIST);
    const unsigned int now = AnimationNow();
    KillTimer(AnimationPage, ANIMATION_TIMER);
    AnimationDue = 0;
    RECT client, cell;
    GetClientRect(list, &client);
    // From the first visible item to the first that starts past the list's right edge, or
    // the last item. An empty list has a rectangle for item 0, but no item data.
    for (int item = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);; item++) {
        const CursorEntry *entry = (const CursorEntry *)SendMessageA(list, LB_GETITEMDATA, item, 0);
        if ((LRESULT)entry == LB_ERR || !entry ||
            SendMessageA(list, LB_GETITEMRECT, item, (LPARAM)&cell) == LB_ERR ||
            cell.left >= client.right)
            break;
        // A still cursor's images have no step time: they never change. (A listed entry has
        // an image.)
        unsigned int untilNext;
        const PreviewImage *shown = AnimationStepAt(entry->images, now, &untilNext);
        if (!untilNext)
            continue;
        // Steps that show the same frame show the same bytes: nothing to repaint.
        if (!DrawnPictures || DrawnPictures[item] != shown->block)
            InvalidateRect(list, &cell, TRUE);
        WakeAnimationIn(now, untilNext);
    }
    if (!AnimationDue)
        ReleasePictureCache(true);
}

// The clock takes up again from where the last step was checked or drawn.
static void ShowAboutBoxPaused(HWND page)
{
    AnimationPage = 0;
    KillTimer(page, ANIMATION_TIMER);
    ShowAboutBox(page);
    AnimationNow();
    AnimationPage = page;
    StepAnimations();
}

static void SetFont(HWND page, int id, HFONT font)
{
    SendDlgItemMessageA(page, id, WM_SETFONT, (WPARAM)font, 0);
}

// The name shown for an entry. An untitled one's comes from LocalizedString's one buffer,
// which the next string read overwrites: callers copy it first.
static const char *EntryName(const CursorEntry *entry)
{
    return entry->name[0] ? entry->name : LocalizedString(IDS_UNTITLED);
}

static unsigned int KindStringId(const CursorEntry *entry)
{
    return entry->animated == 1 ? IDS_KIND_ANIMATED : IDS_KIND_STATIC;
}

// Each item's text is what a screen reader says of the cell, its name and kind ("arrow
// (static)"); the cell itself is drawn from the entry kept as the item's data.
static void AddCell(HWND list, const CursorEntry *entry)
{
    char text[ENTRY_NAME_SIZE + 64];
    lstrcpynA(text, EntryName(entry), ENTRY_NAME_SIZE);
    // A language without kind texts (Chinese has none) gives the name alone.
    const char *kind = LocalizedString(KindStringId(entry));
    if (*kind) {
        lstrcatA(text, " ");
        lstrcpynA(text + lstrlenA(text), kind, 63);
    }
    const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text);
    if (item >= 0)
        SendMessageA(list, LB_SETITEMDATA, (WPARAM)item, (LPARAM)entry);
}

// A list has no text of its own to be known by: screen readers take the label before it (the
// group box, " Preview "), and tools that read the window's own text get the same title.
static void NameListAfterItsGroup(HWND list)
{
    char title[128];
    GetWindowTextA(GetWindow(list, GW_HWNDPREV), title, sizeof title);
    char *start = title;
    while (*start == ' ')
        start++;
    for (int end = lstrlenA(start); end > 0 && start[end - 1] == ' '; end--)
        start[end - 1] = 0;
    SetWindowTextA(list, start);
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
    NameListAfterItsGroup(list);
    // A multi-column list takes its column width from this alone; the default would let
    // cells overlap.
    SendMessageA(list, LB_SETCOLUMNWIDTH, Cell.width, 0);
    PickTextColours();
    free(DrawnPictures);
    DrawnPictures = (const unsigned char **)calloc((unsigned int)Package.entryCount + 1, sizeof *DrawnPictures);
    for (CursorEntry *entry = Package.entries; entry; entry = entry->next)
        AddCell(list, entry);
    AnimationDue = 0;
    AnimationPage = page;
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

// Draws the whole cell for every kind of request, its background in the window colour that
// the pictures were composited over, and the focus rectangle where the list's caret is, unless
// the user has not used the keyboard yet (as every dialog control hides it).
static void DrawCell(const DRAWITEMSTRUCT *item)
{
    const CursorEntry *entry = (const CursorEntry *)item->itemData;
    if ((int)item->itemID < 0 || !entry || item->itemData == (ULONG_PTR)-1)
        return;
    HDC dc = item->hDC;
    const RECT *cell = &item->rcItem;
    FillRect(dc, cell, GetSysColorBrush(COLOR_WINDOW));
    const unsigned int now = AnimationNow();
    unsigned int untilNext;
    const PreviewImage *shown =
        CellPicture(entry->images, entry->animated == 1, PreviewPickSize(), now, &untilNext);
    DrawPicture(dc, cell, shown);
    if (DrawnPictures && (int)item->itemID < Package.entryCount)
        DrawnPictures[item->itemID] = shown ? shown->block : 0;
    // A moving cell that comes into view wakes the timer for its next step.
    WakeAnimationIn(now, untilNext);
    const int margin = ScalePixels(2);
    RECT separator = {cell->right - 1, cell->top + margin, cell->right, cell->bottom - margin};
    FillRect(dc, &separator, GetSysColorBrush(COLOR_BTNSHADOW));

    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ previousFont = SelectObject(dc, SmallFont);
    char name[ENTRY_NAME_SIZE];
    lstrcpynA(name, EntryName(entry), sizeof name);
    const int inset = ScalePixels(LINE_INSET);
    RECT line = {cell->left + inset, cell->top + Cell.nameTop, cell->right - 1 - inset,
                 cell->top + Cell.nameTop + Cell.lineHeight};
    // A name longer than the cell ends in an ellipsis rather than losing both its ends.
    const UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS;
    DrawTextA(dc, name, -1, &line, format);
    OffsetRect(&line, 0, Cell.lineStep);
    SetTextColor(dc, KindTextColour);
    DrawTextA(dc, LocalizedString(KindStringId(entry)), -1, &line, format);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    SelectObject(dc, previousFont);
    if ((item->itemState & ODS_FOCUS) &&
        !(SendMessageA(item->hwndItem, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT focus = *cell;
        focus.right -= 1;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

// New colours: pictures made over the old window colour are made again, texts take the new
// colours.
static void FollowColourChange(HWND page)
{
    PickTextColours();
    ReleasePictureCache();
    InvalidateRect(page, NULL, TRUE);
    InvalidateRect(GetDlgItem(page, IDC_PREVIEW_LIST), NULL, TRUE);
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
        ShowAboutBoxPaused(page);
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
    case WM_TIMER:  // the page's only timer
        StepAnimations();
        return TRUE;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        FollowColourChange(page);
        return FALSE;
    case WM_DESTROY:
        ReleasePictureCache();
        free(DrawnPictures);
        DrawnPictures = 0;
        return FALSE;
    }
    return FALSE;
}
