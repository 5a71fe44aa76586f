// The host window, the wizard's steps and what every page shares with the core.
#ifndef CORE_WIZARD_H
#define CORE_WIZARD_H

#include <windows.h>

#include "core/steps.h"

extern HINSTANCE Instance;
extern HWND HostWindow;
// The wizard page that is open (set by its opening), null between pages.
extern HWND OpenPage;
extern HFONT SmallFont;
extern HFONT HeadingFont;
extern HFONT BannerTitleFont;
// The banner picture made for the display's scale by the first page.
extern HBITMAP BannerPicture;

// A length given for 96 DPI, in pixels of the display (the DPI is read once at start).
int ScalePixels(int value);

// path (MAX_PATH bytes) receives the System32 folder, a backslash and name (at most 15
// characters); false when the folder cannot be read or leaves no room for the name.
bool SystemFilePath(char *path, const char *name);

// Dialog templates, strings and the banner picture are kept compressed in the executable and
// inflated once at start. A string table block is named "STR:" and its number, a bitmap "BMP:"
// and its number; null (and *size undefined) when there is no such resource.
bool InflateResources();
void ReleaseResources();
const unsigned char *FindPackedResource(const char *name, unsigned int *size);
// The resource named kind ("STR:" or "BMP:") followed by number.
const unsigned char *FindPackedNumbered(const char *kind, unsigned int number, unsigned int *size);
const DLGTEMPLATE *FindDialogTemplate(const char *name);

// Opens the dialog of a template name (before its language suffix) modally over owner; -1
// when the template is missing or the dialog cannot be made.
INT_PTR ShowDialog(const char *templateName, HWND owner, DLGPROC procedure);
// A wizard page: a dialog owned by the host window.
INT_PTR ShowPage(const char *templateName, DLGPROC procedure);

// Dialog procedures of the pages.
INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AgreementPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DonePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ErrorPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The library's credits, modal over the welcome page.
void ShowAboutBox(HWND owner);

#endif
