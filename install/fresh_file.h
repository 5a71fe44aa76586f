// Creating a cursor file without ever opening one that exists.
#ifndef INSTALL_FRESH_FILE_H
#define INSTALL_FRESH_FILE_H

#include <windows.h>

// Creates a file that did not exist before under the first free form of path's name (path is
// a buffer of TARGET_PATH_SIZE bytes, rewritten to the name used), open for writing. A name
// taken between the probe and the creation makes the creation fail, and the next free name
// is probed, a few times at most. INVALID_HANDLE_VALUE when no name could be had or the
// creation failed for another reason.
HANDLE CreateFreshFile(char *path);

// Closes a file that CreateFreshFile made at path and keeps it when all of it was written:
// written says so, and a close that fails counts as a failed write (network drives report a
// write they could not make only then). A file not kept is deleted, since only this run made
// it. True when the file is kept.
bool CloseFreshFile(HANDLE file, const char *path, bool written);

#endif
