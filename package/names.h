// Making names from the package safe to use as file and folder names.
#ifndef PACKAGE_NAMES_H
#define PACKAGE_NAMES_H

// Rewrites name in place so that, with an extension or as a folder name, it can only name an
// ordinary item directly inside its folder: separators, ':', wildcards and control
// characters become '_', a name of only dots and blanks becomes empty, trailing dots and
// blanks are removed, and a reserved device name (CON, NUL, COM1, ...) gets a '_' in front
// (when it has room: capacity counts the NUL).
void MakeSafeFileName(char *name, unsigned int capacity);

#endif
