// Reading the package from the program's own executable, and the default destination.
#include "package/package.h"
#include "core/language.h"
#include "package/text_filter.h"

#include <windows.h>
#include <shlobj.h>
#include <stdlib.h>
#include <zlib.h>

static bool ReadUint32At(HANDLE file, unsigned int *value)
{
    unsigned char bytes[4];
    DWORD got = 0;
    if (!ReadFile(file, bytes, 4, &got, NULL) || got != 4)
        return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (unsigned int)bytes[3] << 24;
    return true;
}

// Inflates the packed block as it is read, a piece at a time: holding the packed bytes whole
// beside the block would double the memory a library of large, barely compressible cursors
// (PNG images) takes. The same rules as DecompressPackage: room for U bytes plus the spare,
// and the stream must end within the packed size and within U bytes.
static unsigned char *InflatePackedBlock(HANDLE file, unsigned int *producedLength)
{
    unsigned int packedSize, declared;
    SetFilePointer(file, PACKAGE_OFFSET, NULL, FILE_BEGIN);
    // Under 4 bytes there is not even the decompressed size; U + 10 must not wrap around.
    if (!ReadUint32At(file, &packedSize) || packedSize < 4 || !ReadUint32At(file, &declared) ||
        declared > 0xFFFFFFFFu - DECOMPRESSED_SPARE)
        return 0;
    unsigned char *block = (unsigned char *)malloc(declared + DECOMPRESSED_SPARE);
    // Static, zeroed once: the package is read once, and a 16 KB piece is no stack buffer.
    static unsigned char piece[0x4000];
    static z_stream stream;
    if (!block || inflateInit(&stream) != Z_OK) {
        free(block);
        return 0;
    }
    stream.next_out = block;
    stream.avail_out = declared;
    unsigned int left = packedSize - 4;
    int result = Z_OK;
    while (result == Z_OK) {
        if (!stream.avail_in) {
            DWORD want = left < sizeof piece ? left : sizeof piece, got = 0;
            if (!want || !ReadFile(file, piece, want, &got, NULL) || got != want)
                break;
            left -= want;
            stream.next_in = piece;
            stream.avail_in = want;
        }
        result = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        free(block);
        return 0;
    }
    *producedLength = (unsigned int)stream.total_out;
    return block;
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
