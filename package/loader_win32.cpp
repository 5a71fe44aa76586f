// Reading the package from the program's own executable, and the default destination.
#include "package/package.h"
#include "core/language.h"
#include "package/text_filter.h"

#include <windows.h>
#include <shlobj.h>
#include <stdlib.h>

static bool ReadUint32At(HANDLE file, unsigned int *value)
{
    unsigned char bytes[4];
    DWORD got = 0;
    if (!ReadFile(file, bytes, 4, &got, NULL) || got != 4)
        return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (unsigned int)bytes[3] << 24;
    return true;
}

// The packed stream as it lies in the file, read a piece at a time: holding the packed bytes
// whole beside the block would double the memory a library of large, barely compressible
// cursors (PNG images) takes.
struct PackedFile {
    HANDLE file;
    unsigned int left;   // bytes of the stream not read yet
};

static unsigned int ReadPackedPiece(void *source, const unsigned char **piece)
{
    // Static: a 16 KB piece is no stack buffer, and the package is read once.
    static unsigned char buffer[0x4000];
    PackedFile *packed = (PackedFile *)source;
    DWORD want = packed->left < sizeof buffer ? packed->left : sizeof buffer, got = 0;
    if (!want || !ReadFile(packed->file, buffer, want, &got, NULL) || got != want)
        return 0;
    packed->left -= want;
    *piece = buffer;
    return want;
}

static unsigned char *InflatePackedBlock(HANDLE file, unsigned int *producedLength)
{
    unsigned int packedSize, declared;
    SetFilePointer(file, PACKAGE_OFFSET, NULL, FILE_BEGIN);
    // Under 4 bytes there is not even the decompressed size.
    if (!ReadUint32At(file, &packedSize) || packedSize < 4 || !ReadUint32At(file, &declared))
        return 0;
    PackedFile packed = {file, packedSize - 4};
    return InflatePackage(declared, ReadPackedPiece, &packed, producedLength);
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
    unsigned int length = 0;
    unsigned char *block = InflatePackedBlock(file, &length);
    CloseHandle(file);
    if (!block || !ParsePackageBlock(block, length, GetACP(), &Package))
        return false;
    BreakLongLinesOf(&Package.informationText);
    BreakLongLinesOf(&Package.agreementText);
    if (!DestinationFolder[0])
        SetDefaultDestinationFolder();
    return true;
}
