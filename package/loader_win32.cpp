// Reading the package from the program's own executable, and the default destination.
#include "package/package.h"
#include "core/language.h"
#include "package/text_filter.h"

#include <windows.h>
#include <shlobj.h>
#include <stdlib.h>

PackageStream PackageFile;

// The packed stream as it lies in the program's file, read a piece at a time: neither the
// packed bytes nor the block are ever held whole.
struct PackedFile {
    HANDLE file;
    unsigned int size;   // bytes of the stream, after U
    unsigned int left;   // bytes of the stream not read yet
};

static PackedFile Packed;

static unsigned int ReadPackedPiece(void *source, const unsigned char **piece)
{
    // Static: a 64 KB piece is no stack buffer, and only one piece is read at a time.
    static unsigned char buffer[0x10000];
    PackedFile *packed = (PackedFile *)source;
    if (!piece) {
        SetFilePointer(packed->file, PACKAGE_OFFSET + 8, NULL, FILE_BEGIN);
        packed->left = packed->size;
        return 0;
    }
    DWORD want = packed->left < sizeof buffer ? packed->left : sizeof buffer, got = 0;
    if (!want || !ReadFile(packed->file, buffer, want, &got, NULL) || got != want)
        return 0;
    packed->left -= want;
    *piece = buffer;
    return want;
}

static bool OpenPackageFile(HANDLE file)
{
    // The packed size P and the block's size U, little-endian as this processor reads them.
    unsigned int sizes[2];
    DWORD got = 0;
    SetFilePointer(file, PACKAGE_OFFSET, NULL, FILE_BEGIN);
    // Under 4 bytes there is not even U.
    if (!ReadFile(file, sizes, sizeof sizes, &got, NULL) || got != sizeof sizes || sizes[0] < 4)
        return false;
    Packed.file = file;
    Packed.size = Packed.left = sizes[0] - 4;
    return OpenPackageStream(&PackageFile, sizes[1], ReadPackedPiece, &Packed);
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
    // Open until the process ends: the copy reads the cursors from it again. Nobody may write
    // to it meanwhile (Windows keeps a running program's file from being written, but not on
    // every network share), so that the copy writes what the welcome page listed.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    if (!OpenPackageFile(file) || !ParsePackage(&PackageFile, GetACP(), &Package))
        return false;
    BreakLongLinesOf(&Package.informationText);
    BreakLongLinesOf(&Package.agreementText);
    if (!DestinationFolder[0])
        SetDefaultDestinationFolder();
    return true;
}
