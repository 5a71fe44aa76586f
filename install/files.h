// The file-system side of installing: making the destination folder and finding a name that
// is free, so that no existing file is ever overwritten.
#ifndef INSTALL_FILES_H
#define INSTALL_FILES_H

// The ANSI file functions take paths of at most 259 characters: no path longer is ever
// offered, numbered or not.
enum { LONGEST_PATH = 259, TARGET_PATH_SIZE = LONGEST_PATH + 1 };

// True when path names an existing item that is not a folder.
bool FileExists(const char *path);

// True when every level of path exists as a folder on return; levels made before a failure
// stay. A path of more than 259 characters is refused before anything is made.
bool CreateFolderPath(const char *path);

// Rewrites path (a buffer of capacity bytes holding a full file path that FileExists found
// taken) into the first free numbered form of its name, or the empty string when no number
// is free, the result would not fit, or the path has no folder part. An empty file name
// ("C:\Dest\") leads to "Untitled". Paths are read by codePage (see package/names.h).
void MakeUniqueFileName(char *path, unsigned int capacity, unsigned int codePage);

// Writes the first free candidate built from the pieces into result (capacity bytes), or the
// empty string; no candidate longer than LONGEST_PATH is offered. extension has no dot; an
// empty extension means the name has none.
void FindFreeFileName(char *result, unsigned int capacity, const char *folder, const char *base,
                      const char *extension, unsigned int codePage);

#endif
