// The copy page: the one place that writes. It makes the destination folder, writes every
// cursor into it under a name that was free, and hands the wizard on to the completion page
// (1) or the error page (3).
#include "core/wizard.h"
#include "install/copy_plan.h"
#include "install/files.h"
#include "package/package.h"
#include "pages/chrome.h"

#include <commctrl.h>

// Posted to itself while opening, so that the page is on screen before the work starts.
enum { IDC_START_COPY = 10028 };

// The controller answers 3 from this page with the error page.
enum { RESULT_COPY_FAILED = RESULT_BACK };

// A name can be taken between the probe and the creation; each time that happens the next
// free name is tried, a few times at most.
enum { CREATE_ATTEMPTS = 16 };

static void ShowCursorShape(const char *shape)
{
    SetCursor(LoadCursorA(NULL, shape));
}

static void SetProgress(HWND page, unsigned int position)
{
    SendDlgItemMessageA(page, IDC_COPY_PROGRESS, PBM_SETPOS, position, 0);
    UpdateWindow(GetDlgItem(page, IDC_COPY_PROGRESS));
}

static void ShowFileLabel(HWND page, const CursorEntry *entry)
{
    char label[FILE_LABEL_SIZE];
    ComposeFileLabel(label, entry->name, entry->animated);
    SetDlgItemTextA(page, IDC_COPY_FILE, label);
    UpdateWindow(GetDlgItem(page, IDC_COPY_FILE));
}

// Creates a file that did not exist before, under the first free form of path's name. Never
// opens an existing file: one that appears after the probe makes the creation fail, and the
// next free name is probed.
static HANDLE CreateFreshFile(char *path)
{
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; attempt++) {
        if (FileExists(path))
            MakeUniqueFileName(path, TARGET_PATH_SIZE);
        if (!path[0])
            return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL,
                                  CREATE_NEW, 0, NULL);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

static bool WriteEntry(HWND page, const CursorEntry *entry)
{
    char path[TARGET_PATH_SIZE];
    ShowFileLabel(page, entry);
    if (!ComposeTargetPath(path, sizeof path, DestinationFolder, entry->name, entry->animated))
        return false;
    HANDLE file = CreateFreshFile(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, entry->fileBytes, entry->fileSize, &written, NULL);
    CloseHandle(file);
    if (written != entry->fileSize) {
        // Only this run made this file, so only a part of a cursor is lost.
        DeleteFileA(path);
        return false;
    }
    return true;
}

static void CopyAll(HWND page)
{
    if (!CreateFolderPath(DestinationFolder)) {
        EndDialog(page, RESULT_COPY_FAILED);
        return;
    }
    UpdateWindow(page);
    Sleep(500);
    ShowCursorShape(IDC_WAIT);
    CopyProgress progress;
    StartCopyProgress(&progress, (unsigned int)Package.entryCount);
    for (const CursorEntry *entry = Package.entries; entry; entry = entry->next) {
        if (!WriteEntry(page, entry)) {
            ShowCursorShape(IDC_ARROW);
            EndDialog(page, RESULT_COPY_FAILED);
            return;
        }
        SetProgress(page, AdvanceCopyProgress(&progress));
        Sleep(60);
    }
    SetProgress(page, FINAL_COPY_POSITION);
    ShowCursorShape(IDC_ARROW);
    Sleep(1000);
    EndDialog(page, RESULT_NEXT);
}

static INT_PTR OpenCopyPage(HWND page)
{
    BeginPageOpening(page);
    SendDlgItemMessageA(page, IDC_COPY_FILE, WM_SETFONT, (WPARAM)HeadingFont, 0);
    SetDlgItemTextA(page, IDC_COPY_FILE, "");
    SendDlgItemMessageA(page, IDC_COPY_FOLDER, WM_SETFONT, (WPARAM)HeadingFont, 0);
    SetDlgItemTextA(page, IDC_COPY_FOLDER, DestinationFolder);
    SendDlgItemMessageA(page, IDC_COPY_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendDlgItemMessageA(page, IDC_COPY_PROGRESS, PBM_SETPOS, 0, 0);
    PostMessageA(page, WM_COMMAND, IDC_START_COPY, 0);
    return EndPageOpening(page, false);
}

INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OpenCopyPage(page);
    case WM_ERASEBKGND:
        return ErasePageBackground(page, wParam);
    case WM_COMMAND:
        // The whole wParam: a notification that happened to carry the id must not start it.
        if (wParam == IDC_START_COPY) {
            CopyAll(page);
            return TRUE;
        }
        // Cancel, Escape and the close box do nothing: a copy is never left half done.
        return LOWORD(wParam) == IDCANCEL;
    }
    return FALSE;
}
