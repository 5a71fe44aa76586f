// close-check: a cursor file whose close fails counts as a failed write, as a network drive
// reports a write it could not make only when the file is closed. The stub's CloseFreshFile
// is built again here, and this program's own import of CloseHandle is pointed at one that
// closes the file and then, when told to, answers with that error.
//
//   close-check.exe DRIVE      DRIVE ("S:") a scratch drive; the cases work in DRIVE\close
//
// Prints one line per case and exits 0 when every case passes, 1 otherwise.
#include "install/files.h"
#include "install/fresh_file.h"
#include "tests/wine/common/console.h"
#include "tests/wine/common/is_file.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

typedef BOOL(WINAPI *CloseFunction)(HANDLE);
CloseFunction g_realClose;
bool g_closeFails;

BOOL WINAPI CloseReportingWriteError(HANDLE handle)
{
    const BOOL closed = g_realClose(handle);
    if (!closed || !g_closeFails)
        return closed;
    SetLastError(ERROR_NETNAME_DELETED);
    return FALSE;
}

// Points this program's import of kernel32's CloseHandle, which the stub's source calls
// through, at CloseReportingWriteError.
bool HookCloseHandle()
{
    auto *base = reinterpret_cast<unsigned char *>(GetModuleHandleA(nullptr));
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto *module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
    for (; module->Name; module++) {
        if (lstrcmpiA(reinterpret_cast<char *>(base + module->Name), "kernel32.dll"))
            continue;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + module->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char *>(byName->Name), "CloseHandle"))
                continue;
            DWORD protection;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &protection))
                return false;
            g_realClose = reinterpret_cast<CloseFunction>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&CloseReportingWriteError);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        Print("usage: close-check.exe DRIVE");
        return 2;
    }
    if (!HookCloseHandle()) {
        Print("FAIL cannot reach this program's import of CloseHandle");
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "\\close";
    CreateDirectoryA(folder.c_str(), nullptr);
    struct Case {
        const char *name;
        bool written, closeFails, kept;
    };
    const Case cases[] = {
        {"written.cur", true, false, true},
        {"close-fails.cur", true, true, false},
        {"write-fails.cur", false, false, false},
    };
    int failures = 0;
    for (const Case &c : cases) {
        char path[TARGET_PATH_SIZE];
        lstrcpynA(path, (folder + "\\" + c.name).c_str(), sizeof path);
        HANDLE file = CreateFreshFile(path);
        DWORD count = 0;
        const bool made = file != INVALID_HANDLE_VALUE && WriteFile(file, "cursor", 6, &count, nullptr);
        g_closeFails = c.closeFails;
        const bool kept = made && CloseFreshFile(file, path, c.written);
        g_closeFails = false;
        const bool ok = made && kept == c.kept && IsFile(path) == c.kept;
        Print("%s %s: %s", ok ? "ok  " : "FAIL", c.name,
              !made ? "cannot make the file" : kept ? "kept" : IsFile(path) ? "left, yet not kept" : "deleted");
        failures += !ok;
    }
    return failures ? 1 : 0;
}
