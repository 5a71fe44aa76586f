// What the scenarios share: time limits, expectations, and telling the installer's pages
// apart and checking what every page has in common.
#ifndef FERNHOLD_TESTS_DRIVER_PAGES_H
#define FERNHOLD_TESTS_DRIVER_PAGES_H

#include "driver.h"

namespace driver {

// The longest a page may take to appear; the copy page may take longer to end (below).
const DWORD kPageTimeout = 30000;
const DWORD kCopyTimeout = 120000;
const DWORD kExitTimeout = 15000;

// Prints a FAIL line naming `what` when got differs from wanted.
bool Expect(const wchar_t *what, const std::wstring &got, const std::wstring &wanted);
// Waits for the installer's end and expects exit code 0.
bool ExpectExit(Process &process, DWORD milliseconds);
// The next visible dialog of the installer, or null (with a FAIL line).
HWND FirstDialog(Process &process);
// Which page a dialog is ("MAINDLG", "ABOUTBOX", ...; empty when unknown), told by the
// controls only that page carries.
std::wstring PageKind(HWND page);
// The page sits in the middle of the work area.
bool CheckCentred(HWND page);
// Centred, with a banner in the window colour above a body in the button-face colour.
bool CheckChrome(HWND page);
// A file name made of a caption.
std::wstring FileNameOf(const std::wstring &caption);
// The control that has the keyboard focus on the page's thread, or null.
HWND FocusOf(HWND page);
// A key as the user presses it: to the control with the focus (else the page), through the
// page's loop; returns once the page answers again.
void PressKey(HWND page, WPARAM key);

} // namespace driver

#endif
