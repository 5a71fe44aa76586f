// marker.dll: stands in for a system DLL planted beside the installer. When a process loads it,
// it writes NAME.loaded beside itself (NAME being the DLL's own file name), so that a test sees
// which planted DLLs were loaded. It uses kernel32 alone, which every process has loaded.
#include <windows.h>

extern "C" BOOL WINAPI MarkerMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (!length || length >= MAX_PATH)
        return TRUE;
    lstrcatW(path, L".loaded");
    HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    return TRUE;
}
