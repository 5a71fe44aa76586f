// The file-system side of the installation engine: whether a name is taken, and making the
// destination folder with every missing level above it.
#include "install/files.h"
#include "package/names.h"

#include <windows.h>
#include <string.h>

// A directory search rather than GetFileAttributesA: it answers for the very name given, and
// the attributes come with it.
static bool FindItem(const char *path, DWORD *attributes)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    *attributes = found.dwFileAttributes;
    return true;
}

// A folder of that name does not take the name: the file's creation will fail on it instead,
// and the copy reports that.
bool FileExists(const char *path)
{
    DWORD attributes;
    return FindItem(path, &attributes) && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One level of the path, whose outer levels are already folders.
static bool MakeLevel(const char *prefix)
{
    DWORD attributes;
    if (FindItem(prefix, &attributes))
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return CreateDirectoryA(prefix, NULL) != 0;
}

bool CreateFolderPath(const char *path)
{
    char copy[MAX_PATH];
    size_t length = 0;
    while (length < MAX_PATH && path[length])
        length++;
    // A path the buffer cannot hold is refused whole rather than made in part.
    if (length <= 2 || length >= MAX_PATH)
        return false;
    memcpy(copy, path, length + 1);
    const unsigned int codePage = GetACP();
    if (EndsWithBackslash(codePage, copy))
        copy[--length] = 0;

    // The root is never a level of its own: "C:\", the first three characters, or a share,
    // "\\server\share\", which can be neither made nor, on Windows, searched for (its two
    // backslashes from position 3 on close no level). Each backslash and the end close one
    // level, cut out in place and examined from the outermost inward. The walk steps over
    // double-byte characters, whose second byte may be 0x5C.
    int rootSeparators = copy[0] == '\\' && copy[1] == '\\' ? 2 : 0;
    for (size_t i = 0;; i += CharacterSize(codePage, copy + i)) {
        const char delimiter = copy[i];
        if (i < 3 || (delimiter && delimiter != '\\') || rootSeparators-- > 0) {
            if (!delimiter)
                break;
            continue;
        }
        copy[i] = 0;
        bool made = MakeLevel(copy);
        copy[i] = delimiter;
        if (!made || !delimiter)
            return made;
    }
    return true;
}
