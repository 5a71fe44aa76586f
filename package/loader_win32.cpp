// Reading the package from the program's own executable, and the default destination.
#include "package/package.h"
#include "core/language.h"
#include "package/text_filter.h"

#include <windows.h>
#include <shlobj.h>
#include <stdlib.h>

static unsigned char *ReadPackedBlock(HANDLE file, unsigned int *packedSize)
{
    DWORD got = 0;
    unsigned char sizeBytes[4];
    SetFilePointer(file, PACKAGE_OFFSET, NULL, FILE_BEGIN);
    if (!ReadFile(file, sizeBytes, 4, &got, NULL) || got != 4)
        return 0;
    unsigned int size = sizeBytes[0] | sizeBytes[1] << 8 | sizeBytes[2] << 16 |
                        (unsigned int)sizeBytes[3] << 24;
    // Under 4 bytes there is not even the decompressed size.
    if (size < 4)
        return 0;
    unsigned char *packed = (unsigned char *)malloc(size);
    if (!packed)
        return 0;
    if (!ReadFile(file, packed, size, &got, NULL) || got != size) {
        free(packed);
        return 0;
    }
    *packedSize = size;
    return packed;
}

static void SetDefaultDestinationFolder()
{
    char personal[MAX_PATH];
    personal[0] = 0;
    LPITEMIDLIST list = 0;
    if (SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_PERSONAL, &list)) && list) {
        if (!SHGetPathFromIDListA(list, personal))
            personal[0] = 0;
        CoTaskMemFree(list);
    }
    ComposeDefaultFolder(personal, LocalizedString(IDS_CURSOR_FOLDER), Package.title, GetACP(),
                         EntryFileRoom(&Package), DestinationFolder);
}

// The information and licence texts are only ever shown in the pages' edit boxes.
static void BreakLongLinesOf(char **text)
{
    char *broken = BreakLongLines(*text, GetACP());
    if (broken) {
        free(*text);
        *text = broken;
    }
}

bool LoadPackage(void *instance)
{
    char path[MAX_PATH];
    DWORD pathLength = GetModuleFileNameA((HMODULE)instance, path, sizeof path);
    if (pathLength == 0 || pathLength >= sizeof path)
        return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    unsigned int packedSize = 0;
    unsigned char *packed = ReadPackedBlock(file, &packedSize);
    CloseHandle(file);
    if (!packed)
        return false;
    unsigned int length = 0;
    unsigned char *block = DecompressPackage(packed, packedSize, &length);
    free(packed);
    if (!block || !ParsePackageBlock(block, length, GetACP(), &Package))
        return false;
    BreakLongLinesOf(&Package.informationText);
    BreakLongLinesOf(&Package.agreementText);
    if (!DestinationFolder[0])
        SetDefaultDestinationFolder();
    return true;
}
