// Choosing a free name for a file about to be written. The only contact with the file system
// is FileExists, one search per candidate, so that the native tests can answer it from a set
// of names and this file builds unchanged into the stub.
#include "install/files.h"
#include "package/names.h"

#include <string.h>

// Every piece of a path (folder part, base name, extension) and every candidate is worked on
// in a buffer of this size; a piece or a candidate that does not fit makes the result empty.
enum { PIECE_SIZE = 512, HIGHEST_NUMBER = 99999 };

// Appends text at *used in a buffer of size bytes. False, with nothing appended, when it would
// not fit with its terminator.
static bool AppendText(char *out, size_t *used, size_t size, const char *text)
{
    size_t length = strlen(text);
    if (length >= size - *used)
        return false;
    memcpy(out + *used, text, length + 1);
    *used += length;
    return true;
}

// The first count characters of text as a piece of its own; false when they do not fit.
static bool CopyPiece(char *piece, const char *text, size_t count)
{
    if (count >= PIECE_SIZE)
        return false;
    memcpy(piece, text, count);
    piece[count] = 0;
    return true;
}

// " (n)", the numbered form's suffix, without the C runtime's formatting: the stub would pay
// for a whole printf to write five digits.
static void FormatNumberSuffix(char *out, unsigned int number)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = (char)('0' + number % 10);
        number /= 10;
    } while (number);
    *out++ = ' ';
    *out++ = '(';
    while (count)
        *out++ = digits[--count];
    *out++ = ')';
    *out = 0;
}

// Returns the position of the last c in text[from, length), or -1.
static int FindLast(const char *text, size_t length, size_t from, char c)
{
    for (size_t i = length; i > from; i--)
        if (text[i - 1] == c)
            return (int)(i - 1);
    return -1;
}

// A name numbered before, "Arrow (2)", goes back to "Arrow", so that copies of copies are
// numbered afresh rather than stacked into "Arrow (2) (2)". The character in front of the
// "(" goes with it whatever it is (a double-byte one whole), and a "(" in the first position
// is never taken as the start of a number, so that no base name is stripped to nothing.
static void StripEarlierNumber(char *base, unsigned int codePage)
{
    size_t length = strlen(base);
    if (length == 0 || base[length - 1] != ')')
        return;
    // "(" is never the second byte of a character, so the byte search finds a whole one. The
    // character in front of the "(" starts where the whole characters that fit before its own
    // last byte end.
    const int open = FindLast(base, length, 1, '(');
    const size_t before = open > 0 ? WholeCharacterLength(codePage, base, (size_t)open - 1) : 0;
    if (before > 0)
        base[before] = 0;
}

void FindFreeFileName(char *result, unsigned int capacity, const char *folder, const char *base,
                      const char *extension, unsigned int codePage)
{
    // The folder part, its backslash and the base name are the same in every candidate: they
    // are laid down once, and each number writes only what follows them.
    char candidate[PIECE_SIZE];
    size_t head = 0;
    bool fits = AppendText(candidate, &head, PIECE_SIZE, folder);
    if (fits && !EndsWithBackslash(codePage, candidate))
        fits = AppendText(candidate, &head, PIECE_SIZE, "\\");
    fits = fits && AppendText(candidate, &head, PIECE_SIZE, base[0] ? base : "Untitled");

    // Upward from the plain name (number 1), so that a gap in a numbering is filled first.
    for (unsigned int number = 1; fits && number <= HIGHEST_NUMBER; number++) {
        size_t used = head;
        if (number > 1) {
            char suffix[16];
            FormatNumberSuffix(suffix, number);
            fits = AppendText(candidate, &used, PIECE_SIZE, suffix);
        }
        if (fits && extension[0])
            fits = AppendText(candidate, &used, PIECE_SIZE, ".") &&
                   AppendText(candidate, &used, PIECE_SIZE, extension);
        // Higher numbers are only longer: once one does not fit, none will.
        fits = fits && used <= LONGEST_PATH && used < capacity;
        if (fits && !FileExists(candidate)) {
            memcpy(result, candidate, used + 1);
            return;
        }
    }
    if (capacity > 0)
        result[0] = 0;
}

// Two kinds of path are refused with the empty string, the answer the caller already handles
// as "no free name": a path without a folder part (no backslash after its first character),
// since any folder put in front of its name would be a guess at where the file goes, and a
// path not terminated within its buffer. An empty file name ("C:\Dest\") is not refused: its
// base name is empty, so the candidates are "Untitled", "Untitled (2)" and on.
void MakeUniqueFileName(char *path, unsigned int capacity, unsigned int codePage)
{
    if (capacity == 0)
        return;
    size_t length = 0;
    while (length < capacity && path[length])
        length++;
    char folder[PIECE_SIZE], base[PIECE_SIZE], extension[PIECE_SIZE];
    const char *last = length < capacity ? FindLastBackslash(codePage, path) : 0;
    int slash = last && last != path ? (int)(last - path) : -1;
    if (slash < 0 || !CopyPiece(folder, path, (size_t)slash)) {
        path[0] = 0;
        return;
    }
    const char *fileName = path + slash + 1;
    size_t fileLength = length - (size_t)slash - 1;
    // A dot in the first position starts a hidden-style name, not an extension.
    int dot = FindLast(fileName, fileLength, 1, '.');
    size_t baseLength = dot < 0 ? fileLength : (size_t)dot;
    const char *extensionText = dot < 0 ? "" : fileName + dot + 1;
    if (!CopyPiece(base, fileName, baseLength) ||
        !CopyPiece(extension, extensionText, strlen(extensionText))) {
        path[0] = 0;
        return;
    }
    StripEarlierNumber(base, codePage);
    FindFreeFileName(path, capacity, folder, base, extension, codePage);
}
