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

// Shows the step's page, then posts (never calls) the next step, so that each page's modal
// loop has ended before the next page starts and going back and forth never deepens the
// stack.
static bool RunWizardStep(HWND hwnd, int step)
{
    if (step == STEP_EXIT) {
        DestroyWindow(hwnd);
        return true;
    }
    for (const StepPage &page : StepPages) {
        if (page.step != step)
            continue;
        INT_PTR result = ShowPage(page.templateName, page.procedure);
        // A page that cannot be created at all would fail again on every retry: end the
        // wizard instead of looping.
        int next = result == -1 ? STEP_EXIT
                                : NextWizardStep(step, (long)result, Package.informationText[0] != 0,
                                                 Package.agreementText[0] != 0);
        PostMessageA(hwnd, WM_COMMAND, next, 0);
        return true;
    }
    return false;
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
    case WM_DESTROY:
        Shutdown();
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
    if (!InitializeInstance(instance)) {
        // Whatever the load kept before failing (nothing, by its contract) and the
        // templates are released on this path too.
        Shutdown();
        return 0;
    }
    if (!CreateHostWindow(instance, showCommand)) {
        Shutdown();
        return 0;
    }
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return (int)message.wParam;
}

// The installer runs without the C runtime's start-up code, which would cost several
// kilobytes of the little room it has; msvcrt.dll's functions are still imported directly.
extern "C" void WINAPI EntryPoint()
{
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int showCommand = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(WinMain(GetModuleHandleA(NULL), NULL, NULL, showCommand));
}
