// The installation package as the authoring tool writes it and the installer reads it.
// Shared by both sides so that the two can never disagree on a constant.
#ifndef PACKAGE_FORMAT_H
#define PACKAGE_FORMAT_H

// The package starts at this file offset: the installer executable is padded to it, so the
// installer itself may never be larger.
enum { PACKAGE_OFFSET = 76800 };

// Room in a CursorEntry's name area, including its NUL.
enum { ENTRY_NAME_SIZE = 264, ENTRY_NAME_MAX = ENTRY_NAME_SIZE - 1 };

// The decompressed block is allocated this much larger than its declared size.
enum { DECOMPRESSED_SPARE = 10 };

enum { RESERVED_HEADER_BYTES = 12 };

// Header texts in stored order (the 12 reserved bytes stand between title and subtitle).
enum PackageText {
    TEXT_TITLE, TEXT_SUBTITLE, TEXT_AUTHOR, TEXT_WEBSITE, TEXT_ABOUT, TEXT_INFORMATION,
    TEXT_AGREEMENT, TEXT_COUNT
};

#define DEFAULT_PACKAGE_TITLE "Cursor Library Installation"

#endif
