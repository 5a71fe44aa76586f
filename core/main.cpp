// Entry point, host window and the wizard controller.
#include "core/wizard.h"
#include "core/language.h"
#include "package/package.h"

#include <commctrl.h>

HINSTANCE Instance;
HWND HostWindow;
HFONT SmallFont;
HFONT HeadingFont;
HFONT BannerTitleFont;
HBITMAP BannerPicture;

static char WindowClassName[16];
static int ScreenDpiY;

int ScalePixels(int value)
{
    return MulDiv(value, ScreenDpiY, 96);
}

static HFONT CreateTahoma(int points, int weight)
{
    return CreateFontA(MulDiv(points, ScreenDpiY, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FF_SWISS, "Tahoma");
}

static void DeleteFontHandle(HFONT *font)
{
    if (*font)
        DeleteObject(*font);
    *font = 0;
}

static void Shutdown()
{
    DeleteFontHandle(&SmallFont);
    DeleteFontHandle(&HeadingFont);
    DeleteFontHandle(&BannerTitleFont);
    if (BannerPicture)
        DeleteObject(BannerPicture);
    ReleasePackage(&Package);
    ReleaseResources();
}

struct StepPage {
    int step;
    const char *templateName;
    DLGPROC procedure;
};

static const StepPage StepPages[] = {
    {STEP_START, "MAINDLG", WelcomePageProc},
    {STEP_INFORMATION, "INFORMATION", InformationPageProc},
    {STEP_AGREEMENT, "AGREEMENT", AgreementPageProc},
    {STEP_CHOOSE_FOLDER, "CHOOSEFOLDER", FolderPageProc},
    {STEP_COPY_PROGRESS, "COPYPROGRESS", CopyPageProc},
    {STEP_INSTALL_DONE, "INSTALLDONE", DonePageProc},
    {STEP_INSTALL_ERROR, "INSTALLERROR", ErrorPageProc},
};

HWND OpenPage;
static bool PageRunning;
static bool CloseRequested;

// Whether a WM_QUIT waits in the queue: a page's loop that meets one ends the page and puts it
// back, and then no further page may start.
static bool QuitPending()
{
    MSG message;
    return PeekMessageA(&message, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// Shows the step's page, then posts (never calls) the next step, so that each page's modal
// loop has ended before the next page starts and going back and forth never deepens the
// stack. A step that arrives while a page runs (posted by another program) is ignored: it
// would open a page inside the page, or end the wizard under it.
static bool RunWizardStep(HWND hwnd, int step)
{
    if (PageRunning)
        return true;
    if (step == STEP_EXIT) {
        DestroyWindow(hwnd);
        return true;
    }
    for (const StepPage &page : StepPages) {
        if (page.step != step)
            continue;
        PageRunning = true;
        INT_PTR result = ShowPage(page.templateName, page.procedure);
        PageRunning = false;
        OpenPage = 0;
        if (QuitPending())
            return true;
        // A page that cannot be created at all would fail again on every retry: end the
        // wizard instead of looping. A close asked for while the page ran ends it too.
        int next = result == -1 || CloseRequested
                       ? STEP_EXIT
                       : NextWizardStep(step, (long)result, Package.informationText[0] != 0,
                                        Package.agreementText[0] != 0);
        PostMessageA(hwnd, WM_COMMAND, next, 0);
        return true;
    }
    return false;
}

// The host window stands for the wizard on the taskbar, where the user may close it, and a
// plain taskkill sends it WM_CLOSE. With a page open, that acts as Cancel would on the page
// (closing first a box the page has open: the about box, the folder browser); the copy page
// cannot be cancelled, so the copy finishes and the wizard then ends.
static void CloseWizard(HWND hwnd)
{
    if (!PageRunning) {
        DestroyWindow(hwnd);
        return;
    }
    CloseRequested = true;
    if (!OpenPage)
        return;
    HWND box = GetLastActivePopup(OpenPage);
    if (box && box != OpenPage)
        PostMessageA(box, WM_CLOSE, 0, 0);
    PostMessageA(OpenPage, WM_COMMAND, IDCANCEL, 0);
}

static LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Shown but off screen: only its taskbar button, which stands for the wizard.
        MoveWindow(hwnd, -1000, -1000, 0, 0, FALSE);
        PostMessageA(hwnd, WM_COMMAND, STEP_START, 0);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_CLOSE:
        CloseWizard(hwnd);
        return 0;
    case WM_DESTROY:
        // Everything is released after the message loop, when nothing can use it any more.
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        if (RunWizardStep(hwnd, LOWORD(wParam)))
            return 0;
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

static ATOM RegisterHostClass(WNDCLASSA *windowClass)
{
    DWORD version = GetVersion();
    bool useExtended = (version & 0x80000000u) && LOBYTE(LOWORD(version)) >= 4;
    if (useExtended) {
        typedef ATOM(WINAPI * RegisterClassExProc)(const WNDCLASSEXA *);
        HMODULE user = GetModuleHandleA("USER32");
        RegisterClassExProc registerEx =
            user ? (RegisterClassExProc)(void *)GetProcAddress(user, "RegisterClassExA") : 0;
        if (registerEx) {
            WNDCLASSEXA extended;
            extended.cbSize = sizeof extended;
            extended.style = windowClass->style;
            extended.lpfnWndProc = windowClass->lpfnWndProc;
            extended.cbClsExtra = 0;
            extended.cbWndExtra = 0;
            extended.hInstance = windowClass->hInstance;
            extended.hIcon = windowClass->hIcon;
            extended.hCursor = windowClass->hCursor;
            extended.hbrBackground = windowClass->hbrBackground;
            extended.lpszMenuName = windowClass->lpszMenuName;
            extended.lpszClassName = windowClass->lpszClassName;
            extended.hIconSm = LoadIconA(windowClass->hInstance, "SMALL");
            return registerEx(&extended);
        }
    }
    return RegisterClassA(windowClass);
}

static bool InitializeInstance(HINSTANCE instance)
{
    HDC screen = GetDC(GetDesktopWindow());
    ScreenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(GetDesktopWindow(), screen);
    PreviewTargetSize = ScalePixels(48);
    // The strings are among the compressed resources: they come first, for the message below.
    if (!InflateResources())
        return false;
    if (!LoadPackage(instance)) {
        char text[256];
        lstrcpynA(text, LocalizedString(IDS_LOAD_FAILED), sizeof text);
        MessageBoxA(NULL, text, "Installation", MB_ICONERROR);
        return false;
    }

    WNDCLASSA windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, WindowClassName);
    windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = WindowClassName;
    windowClass.lpszClassName = WindowClassName;

    SmallFont = CreateTahoma(-7, FW_NORMAL);
    HeadingFont = CreateTahoma(10, FW_BOLD);
    BannerTitleFont = CreateTahoma(-16, FW_MEDIUM);

    return RegisterHostClass(&windowClass) != 0;
}

static bool CreateHostWindow(HINSTANCE instance, int showCommand)
{
    Instance = instance;
    HostWindow = CreateWindowExA(0, WindowClassName, LocalizedString(IDS_HOST_CAPTION),
                                 WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, NULL, NULL, instance, NULL);
    if (!HostWindow)
        return false;
    ShowWindow(HostWindow, showCommand);
    UpdateWindow(HostWindow);
    return true;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    InitCommonControls();
    SelectUiLanguage();
    lstrcpyA(WindowClassName, "Wendmoor");
    int result = 0;
    if (InitializeInstance(instance) && CreateHostWindow(instance, showCommand)) {
        MSG message;
        while (GetMessageA(&message, NULL, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        result = (int)message.wParam;
    }
    // After a failed start too: whatever the load kept before failing (nothing, by its
    // contract) and the templates are released.
    Shutdown();
    return result;
}

bool SystemFilePath(char *path, const char *name)
{
    const UINT length = GetSystemDirectoryA(path, MAX_PATH - 16);
    if (!length || length >= MAX_PATH - 16)
        return false;
    path[length] = '\\';
    lstrcpyA(path + length + 1, name);
    return true;
}

// Installers are run from the Downloads folder, which also holds whatever else the browser
// saved there. Windows looks for a DLL that is not one of its KnownDLLs in the program's own
// folder first, so a DLL planted there under a system DLL's name would run inside the
// installer. Before anything else loads: DLLs are searched in System32 only (Windows 8 and
// later, or 7 and Vista with KB2533623; without it, at least not in the current folder), and
// the DLLs that Windows and the shell load later by name are loaded now by their full System32
// path, so that a later load by name finds them loaded. (The DLLs the installer imports, and
// theirs, are loaded before this runs: KnownDLLs, or comctl32 from the side-by-side store.)
static void RestrictDllSearch()
{
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesProc)(DWORD);
    typedef BOOL(WINAPI * SetDllDirectoryProc)(LPCSTR);
    SetDefaultDllDirectoriesProc setDefault =
        (SetDefaultDllDirectoriesProc)(void *)GetProcAddress(kernel, "SetDefaultDllDirectories");
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        SetDllDirectoryProc setDirectory =
            (SetDllDirectoryProc)(void *)GetProcAddress(kernel, "SetDllDirectoryA");
        if (setDirectory)
            setDirectory("");
    }
    // Not all exist on every version of Windows: a missing one is simply not loaded.
    static const char Names[] = "uxtheme.dll\0version.dll\0msimg32.dll\0dwmapi.dll\0"
                                "cryptbase.dll\0propsys.dll\0profapi.dll\0userenv.dll\0"
                                "apphelp.dll\0oleacc.dll\0clbcatq.dll\0ntmarta.dll\0";
    char path[MAX_PATH];
    for (const char *name = Names; *name; name += lstrlenA(name) + 1) {
        if (!SystemFilePath(path, name))
            return;
        LoadLibraryA(path);
    }
}

// A damaged heap ends the process at once rather than letting it run on (Vista and later).
static void TerminateOnHeapCorruption()
{
    typedef BOOL(WINAPI * HeapSetInformationProc)(HANDLE, HEAP_INFORMATION_CLASS, PVOID, SIZE_T);
    HeapSetInformationProc heapSet = (HeapSetInformationProc)(void *)GetProcAddress(
        GetModuleHandleA("KERNEL32"), "HeapSetInformation");
    if (heapSet)
        heapSet(NULL, HeapEnableTerminationOnCorruption, NULL, 0);
}

// Windows 10 1607 and later load the DLLs that the installer's own imports need (and theirs)
// from System32 only. The linker does not point the image at this structure: tools/peconfig
// does, after the link. 72 bytes, up to the empty table of exception handlers.
extern "C" __attribute__((used)) const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    sizeof(IMAGE_LOAD_CONFIG_DIRECTORY32), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    LOAD_LIBRARY_SEARCH_SYSTEM32, 0, 0, 0, 0};

// The installer runs without the C runtime's start-up code, which would cost several
// kilobytes of the little room it has; msvcrt.dll's functions are still imported directly.
extern "C" void WINAPI EntryPoint()
{
    RestrictDllSearch();
    TerminateOnHeapCorruption();
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int showCommand = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(WinMain(GetModuleHandleA(NULL), NULL, NULL, showCommand));
}
