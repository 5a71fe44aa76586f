#include "pages/chrome.h"
#include "core/wizard.h"
#include "package/package.h"

void FormatPageCaption(HWND page)
{
    char format[128];
    char caption[256];
    GetWindowTextA(page, format, sizeof format);
    // wsprintfA writes up to 1,024 characters whatever the buffer: cut the title so that
    // the caption always fits its 256 bytes.
    char title[256];
    int room = (int)sizeof caption - lstrlenA(format) + 2; // the "%s" makes way for it
    if (room > (int)sizeof title)
        room = sizeof title;
    lstrcpynA(title, Package.title, room);
    wsprintfA(caption, format, title);
    SetWindowTextA(page, caption);
}

void CenterOnWorkArea(HWND page)
{
    RECT window;
    GetWindowRect(page, &window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, sizeof area, &area, 0)) {
        area.left = 0;
        area.top = 0;
        area.right = GetSystemMetrics(SM_CXSCREEN);
        area.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    int x = area.left + ((area.right - area.left) - width) / 2;
    if (x < area.left)
        x = area.left;
    else if (x + width > area.right)
        x = area.right - width;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    if (y < area.top)
        y = area.top;
    else if (y + height > area.bottom)
        y = area.bottom - height;
    SetWindowPos(page, NULL, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

bool PaintPageBanner(HWND page, HDC dc)
{
    HWND bannerLine = GetDlgItem(page, IDC_BANNER_LINE);
    if (!bannerLine || !GetDlgItem(page, IDC_BUTTON_LINE))
        return false;
    RECT banner;
    GetWindowRect(bannerLine, &banner);
    ScreenToClient(page, (POINT *)&banner.left);
    ScreenToClient(page, (POINT *)&banner.right);
    banner.top = 0;
    // The window colour (white in the usual scheme) under the window text colour: readable in
    // every scheme, high contrast ones included.
    FillRect(dc, &banner, GetSysColorBrush(COLOR_WINDOW));

    RECT body;
    GetClientRect(page, &body);
    body.top = banner.bottom - 1;
    FillRect(dc, &body, GetSysColorBrush(COLOR_BTNFACE));

    SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ oldFont = SelectObject(dc, BannerTitleFont);
    RECT text;
    GetClientRect(page, &text);
    text.left += ScalePixels(15);
    text.top += ScalePixels(5);
    text.right -= ScalePixels(70);
    text.bottom = text.top + ScalePixels(32);
    // A title or subtitle too long for the banner ends in an ellipsis.
    const UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS;
    DrawTextA(dc, Package.title, -1, &text, format);
    SelectObject(dc, HeadingFont);
    OffsetRect(&text, ScalePixels(1), ScalePixels(27));
    DrawTextA(dc, Package.subtitle, -1, &text, format);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    return true;
}

// The banner picture is kept as a plain device-independent bitmap in the compressed
// resources, and made once into a bitmap of the size it takes on the pages. Only one picture is
// stored (a larger one would cost more than the installer has room for), so on a larger scale
// it is stretched smoothly, as the system stretches a bitmap resource it loads at another size, to fill
// its place in the templates, 32 x 30 dialog units: dialog units need not grow exactly as the
// DPI does, and a picture scaled by the DPI alone ran over the banner's closing line at 200%.
static HBITMAP MakeBannerPicture(HWND page)
{
    unsigned int length;
    const BITMAPINFO *info = (const BITMAPINFO *)FindPackedNumbered("BMP:", IDB_BANNER, &length);
    if (!info || length < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biBitCount != 24 ||
        info->bmiHeader.biWidth <= 0 || info->bmiHeader.biWidth > 256 ||
        info->bmiHeader.biHeight <= 0 || info->bmiHeader.biHeight > 256)
        return 0;
    const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
    if (length < sizeof(BITMAPINFOHEADER) + (unsigned int)(((width * 3 + 3) & ~3) * height))
        return 0;
    // Set field by field: an initialised RECT would be copied from the data section.
    RECT place;
    place.left = place.top = 0;
    place.right = 32;
    place.bottom = 30;
    MapDialogRect(page, &place);
    int size = place.right < place.bottom ? place.right : place.bottom;
    if (size < width)
        size = width;
    HDC screen = GetDC(NULL);
    HBITMAP picture = CreateCompatibleBitmap(screen, size, size);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, picture);
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, 0, 0, size, size, 0, 0, width, height,
                  (const unsigned char *)info + info->bmiHeader.biSize, info, DIB_RGB_COLORS, SRCCOPY);
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return picture;
}

static void ShowBannerPicture(HWND page)
{
    if (!BannerPicture)
        BannerPicture = MakeBannerPicture(page);
    SendDlgItemMessageA(page, IDC_BANNER_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)BannerPicture);
}

void BeginPageOpening(HWND page)
{
    OpenPage = page;
    ShowWindow(page, SW_HIDE);
    FormatPageCaption(page);
    CenterOnWorkArea(page);
    SendDlgItemMessageA(page, IDC_HEADING, WM_SETFONT, (WPARAM)HeadingFont, 0);
    ShowBannerPicture(page);
}

INT_PTR EndPageOpening(HWND page, bool setsOwnFocus)
{
    ShowWindow(page, SW_SHOW);
    return setsOwnFocus ? FALSE : TRUE;
}

INT_PTR ErasePageBackground(HWND page, WPARAM wParam)
{
    // FALSE leaves the erase to the dialog manager's default, as for a page without lines.
    return PaintPageBanner(page, (HDC)wParam) ? TRUE : FALSE;
}
