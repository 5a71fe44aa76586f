// What every wizard page shares: its opening, its caption, its place and its banner.
#ifndef PAGES_CHROME_H
#define PAGES_CHROME_H

#include <windows.h>

#include "resources/controls.h"

void FormatPageCaption(HWND page);
void CenterOnWorkArea(HWND page);
bool PaintPageBanner(HWND page, HDC dc);

// Steps 1 to 4 of every page's opening: hidden, captioned, centred, heading font attached.
void BeginPageOpening(HWND page);
// The last steps: shown; returns what WM_INITDIALOG should return.
INT_PTR EndPageOpening(HWND page, bool setsOwnFocus);

// WM_ERASEBKGND of a wizard page.
INT_PTR ErasePageBackground(HWND page, WPARAM wParam);

#endif
