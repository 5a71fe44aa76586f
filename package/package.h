// The loaded installation package and its cursor entries.
#ifndef PACKAGE_PACKAGE_H
#define PACKAGE_PACKAGE_H

#include "package/format.h"
#include "package/stream.h"
#include "cursors/preview.h"

struct CursorEntry {
    char name[ENTRY_NAME_SIZE]; // a safe file name stem, NUL-terminated
    int animated;               // 1 when the file starts with "RIFF"
    unsigned char *fileBytes;   // the file's fileSize bytes while its images are decoded;
                                // null in a loaded package, which is not held whole
    unsigned int fileSize;
    unsigned int fileOffset;    // where the file lies in the package block
    PreviewImage *images;       // owned, never empty for a listed entry
    unsigned char *keptBytes;   // owned: the bytes of the images the preview shows
    PreviewImage *lastImage;    // the list's tail, so that appending takes constant time
    int noImage;                // while decoding: the weightiest NoImageReason met so far
    CursorEntry *next;
};

struct InstallPackage {
    char *title;
    char *subtitle;
    char *author;
    char *website;
    char *aboutText;
    char *informationText;
    char *agreementText;
    unsigned int totalSize;
    CursorEntry *entries;
    int entryCount;
    unsigned char *block;       // a block parsed in memory, owned; null for the installer's
    unsigned int blockLength;   // package, read from its file when needed
};

enum { DESTINATION_FOLDER_SIZE = 260 };

extern InstallPackage Package;
extern char DestinationFolder[DESTINATION_FOLDER_SIZE];

// Inflates a packed block (4-byte U, then one zlib stream). Returns a buffer of U + 10 bytes
// and the number of bytes produced, or null. The packed block stays the caller's.
unsigned char *DecompressPackage(const unsigned char *packed, unsigned int packedSize,
                                 unsigned int *producedLength);

// The same from a stream read a piece at a time, after its U has been read. Null when
// U + 10 does not fit 32 bits, memory runs out, or the stream does not end within its
// pieces and within U bytes.
unsigned char *InflatePackage(unsigned int declared, PackedPieceReader read, void *source,
                              unsigned int *producedLength);

// Reads texts, total size and entries from the block's start into *package, which is zero
// to begin with. Each entry keeps only what the preview shows of its file (KeepShownImages)
// and where the file lies. False (with nothing kept) when a header field runs past the
// block, memory runs out, or the stream is broken anywhere up to its end, which is read.
// Names are made safe by the rules of codePage, the code page they will be used in.
bool ParsePackage(PackageStream *stream, unsigned int codePage, InstallPackage *package);

// The same from a decompressed block, taking ownership of it (freed on failure).
bool ParsePackageBlock(unsigned char *block, unsigned int length, unsigned int codePage,
                       InstallPackage *package);

// Reads the seven header texts as stored (unfiltered, title not defaulted) into texts, in
// PackageText order, each a new NUL-terminated copy, and where the entry list starts (8 + N,
// or the block's end when that lies past it). False, with nothing kept, when a field runs
// past the block or memory runs out.
bool ReadHeaderTexts(const unsigned char *block, unsigned int length, char *texts[TEXT_COUNT],
                     unsigned int *entryListOffset);

// Appends the kept entries of the entry list that starts at the stream's position to
// *entries. False when memory runs out: what was appended is then only fit to be released.
bool ParseEntryList(PackageStream *stream, unsigned int codePage, CursorEntry **entries);

void ReleaseCursorEntry(CursorEntry *entry);
void ReleaseEntryList(CursorEntry *head);

// Frees everything the package owns and clears it.
void ReleasePackage(InstallPackage *package);

// Composes "<personal>\<cursor folder>\<title>" into out (DESTINATION_FOLDER_SIZE bytes).
// An empty personal folder means "C:\My Documents". The title is made safe as a folder
// name first; when the whole path does not leave fileRoom bytes for the files' own names
// within an ANSI path (259), the title is cut to fit, never inside a character.
void ComposeDefaultFolder(const char *personalFolder, const char *cursorFolderName,
                          const char *title, unsigned int codePage, unsigned int fileRoom,
                          char *out);

// What the longest file name of the package needs behind its folder: the backslash, the name
// and its extension.
unsigned int EntryFileRoom(const InstallPackage *package);

// Win32 side: reads the package from the program's own file, which stays open so that
// PackageFile can read the entries' files again to install them.
bool LoadPackage(void *instance);
extern PackageStream PackageFile;

#endif
