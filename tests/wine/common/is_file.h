// What stands at a path, asked without the code under test.
#ifndef FERNHOLD_TESTS_WINE_IS_FILE_H
#define FERNHOLD_TESTS_WINE_IS_FILE_H

#include <windows.h>

#include <string>

// True when the path names an existing item that is not a folder.
inline bool IsFile(const std::string &path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

#endif
