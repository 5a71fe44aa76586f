// The one way the installer creates a file: CREATE_NEW, so that an existing file, whenever
// it appeared, is never opened, let alone overwritten.
#include "install/fresh_file.h"
#include "install/files.h"

// A name can be taken between the probe and the creation; each time that happens the next
// free name is tried, a few times at most.
enum { CREATE_ATTEMPTS = 16 };

HANDLE CreateFreshFile(char *path)
{
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; attempt++) {
        if (FileExists(path))
            MakeUniqueFileName(path, TARGET_PATH_SIZE, GetACP());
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


bool CloseFreshFile(HANDLE file, const char *path, bool written)
{
    if (!CloseHandle(file))
        written = false;
    if (!written)
        DeleteFileA(path);
    return written;
}
