// The copy page: the one place that writes. It makes the destination folder, writes every
// cursor into it under a name that was free, and hands the wizard on to the completion page
// (1) or the error page (3).
#include "core/wizard.h"
#include "install/copy_plan.h"
#include "install/files.h"
#include "install/fresh_file.h"
#include "package/package.h"
#include "pages/chrome.h"

#include <commctrl.h>

// Posted to itself while opening, so that the page is on screen before the work starts.
enum { IDC_START_COPY = 10028 };

// The controller answers 3 from this page with the error page.
enum { RESULT_COPY_FAILED = RESULT_BACK };

// Set while the copy runs: the page keeps the wait cursor whatever the pointer passes over.
static bool Copying;

// When the copy started, by GetTickCount: its pacing is reckoned from then (PacingWait).
static DWORD CopyStart;

static void ShowCursorShape(const char *shape)
{
    SetCursor(LoadCursorA(NULL, shape));
}

// Input for the page or its controls is dropped, so that the copy stays the only thing the
// page does; everything else (painting, messages sent by other programs, the system's own)
// is handled, so that the window keeps answering.
static bool IsInputForPage(HWND page, const MSG *message)
{
    const bool input = (message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST) ||
                       (message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST) ||
                       (message->message >= WM_NCMOUSEMOVE && message->message <= WM_NCXBUTTONDBLCLK);
    return input && (message->hwnd == page || IsChild(page, message->hwnd));
}

// A WM_QUIT taken from the queue while the copy waits (another program may post one at any
// time): the copy finishes first, then it is put back, and the wizard ends.
static bool QuitArrived;
static WPARAM QuitCode;

// Waits about milliseconds while handling what arrives.
static void WaitAnswering(HWND page, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                QuitArrived = true;
                QuitCode = message.wParam;
            } else if (!IsInputForPage(page, &message)) {
                DispatchMessageA(&message);
            }
        }
        const DWORD waited = GetTickCount() - start;
        if (waited >= milliseconds)
            return;
        MsgWaitForMultipleObjects(0, NULL, FALSE, milliseconds - waited, QS_ALLINPUT);
    }
}

// With visual styles a bar glides forward to a new position over a while but goes back at
// once, so it is set one past and then back; at the top of the range, the range is widened
// for that moment.
static void SetProgress(HWND page, unsigned int position)
{
    HWND bar = GetDlgItem(page, IDC_COPY_PROGRESS);
    const bool top = position >= 100;
    if (top)
        SendMessageA(bar, PBM_SETRANGE32, 0, 101);
    SendMessageA(bar, PBM_SETPOS, position + 1, 0);
    SendMessageA(bar, PBM_SETPOS, position, 0);
    if (top)
        SendMessageA(bar, PBM_SETRANGE32, 0, 100);
}

static void ShowFileLabel(HWND page, const CursorEntry *entry)
{
    char label[FILE_LABEL_SIZE];
    ComposeFileLabel(label, entry->name, entry->animated, GetACP());
    SetDlgItemTextA(page, IDC_COPY_FILE, label);
}

// The file is read again from the package, a piece at a time, as it is written.
static bool WriteEntryBytes(HANDLE file, const CursorEntry *entry)
{
    static unsigned char piece[0x4000];
    if (!SeekPackageStream(&PackageFile, entry->fileOffset))
        return false;
    for (unsigned int left = entry->fileSize; left;) {
        const unsigned int part = left < sizeof piece ? left : sizeof piece;
        DWORD written = 0;
        if (!ReadPackageBytes(&PackageFile, piece, part) ||
            !WriteFile(file, piece, part, &written, NULL) || written != part)
            return false;
        left -= part;
    }
    return true;
}

static bool WriteEntry(HWND page, const CursorEntry *entry)
{
    char path[TARGET_PATH_SIZE];
    ShowFileLabel(page, entry);
    if (!ComposeTargetPath(path, sizeof path, DestinationFolder, entry->name, entry->animated,
                           GetACP()))
        return false;
    HANDLE file = CreateFreshFile(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Only this run made the file, so a failed write loses only a part of a cursor.
    return CloseFreshFile(file, path, WriteEntryBytes(file, entry));
}

// Waits until the copy's schedule lets it go on past done files, answering meanwhile.
static void Pace(HWND page, unsigned int done)
{
    WaitAnswering(page, PacingWait(GetTickCount() - CopyStart, done,
                                   (unsigned int)Package.entryCount));
}

static int CopyEntries(HWND page)
{
    if (!CreateFolderPath(DestinationFolder))
        return RESULT_COPY_FAILED;
    // The label and the bar are painted whenever the copy waits, which it does after each file.
    Pace(page, 0);
    unsigned int done = 0;
    CopyProgress progress;
    StartCopyProgress(&progress, (unsigned int)Package.entryCount);
    for (const CursorEntry *entry = Package.entries; entry; entry = entry->next) {
        if (!WriteEntry(page, entry))
            return RESULT_COPY_FAILED;
        SetProgress(page, AdvanceCopyProgress(&progress));
        Pace(page, ++done);
    }
    SetProgress(page, FINAL_COPY_POSITION);
    return RESULT_NEXT;
}

static void CopyAll(HWND page)
{
    // Cancel does nothing while the copy runs (a copy is never left half done): it says so.
    EnableWindow(GetDlgItem(page, IDCANCEL), FALSE);
    Copying = true;
    ShowCursorShape(IDC_WAIT);
    CopyStart = GetTickCount();
    const int result = CopyEntries(page);
    ShowCursorShape(IDC_ARROW);
    Copying = false;
    // The end of the copy stays in view for a moment, however long the copy took.
    if (result == RESULT_NEXT)
        WaitAnswering(page, PAUSE_AFTER);
    EndDialog(page, result);
    if (QuitArrived)
        PostQuitMessage((int)QuitCode);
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
    case WM_SETCURSOR:
        if (!Copying)
            return FALSE;
        ShowCursorShape(IDC_WAIT);
        SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
        return TRUE;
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
