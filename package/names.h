// Making names from the package safe to use as file and folder names.
#ifndef PACKAGE_NAMES_H
#define PACKAGE_NAMES_H

#include <stddef.h>

// Names are bytes in an ANSI code page: the installer's is the system's, the authoring tool's
// the package's. In the double-byte code pages (932, 936, 949, 950) the second byte of a
// character may be 0x5C or 0x7C, which is part of the character, not a "\" or "|".

// Bytes of the character that starts at text: 2 for a lead byte followed by one of its code
// page's trail bytes, 0 at the terminator, 1 otherwise (a lead byte without a trail too).
unsigned int CharacterSize(unsigned int codePage, const char *text);

// The longest start of text, at most limit bytes, that ends on a character boundary.
size_t WholeCharacterLength(unsigned int codePage, const char *text, size_t limit);

// True when Windows opens a device for name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9,
// LPT1-9, COM and LPT with a superscript 1-3), whatever its extension or trailing blanks.
bool IsReservedDeviceName(const char *name, unsigned int codePage);

// The last "\" of text that is a character of its own, or null.
const char *FindLastBackslash(unsigned int codePage, const char *text);

// True when text's last character is a "\" (not the second byte of a character).
bool EndsWithBackslash(unsigned int codePage, const char *text);

// Rewrites a cursor's name in place so that, with ".cur" or ".ani" after it, it can only name
// an ordinary file directly inside its folder: separators, ':', wildcards, control characters
// and a lead byte without its trail become '_', and a reserved device name (CON, NUL, COM1,
// COM², ...) gets a '_' in front (when it has room: capacity counts the NUL, and a character
// is never cut in half to make room). Trailing dots and blanks stay: the extension follows.
void MakeSafeFileName(char *name, unsigned int capacity, unsigned int codePage);

// The same for a folder name, which nothing follows: trailing dots and blanks are removed as
// well (Windows drops them, so "..", "a." or "x " would name another item), and a name of only
// dots and blanks becomes empty.
void MakeSafeFolderName(char *name, unsigned int capacity, unsigned int codePage);

#endif
