#include "package/names.h"
#include "package/package.h"

#include <string.h>

// The double-byte code pages: lead byte ranges, then trail byte ranges, as low-high pairs
// (an unused pair is 0-0, which no byte of a character falls in).
struct DoubleBytePage {
    unsigned short codePage;
    unsigned char lead[4], trail[6];
};

static const DoubleBytePage DoubleBytePages[] = {
    {932, {0x81, 0x9F, 0xE0, 0xFC}, {0x40, 0x7E, 0x80, 0xFC}},
    {936, {0x81, 0xFE}, {0x40, 0x7E, 0x80, 0xFE}},
    {949, {0x81, 0xFE}, {0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE}},
    {950, {0x81, 0xFE}, {0x40, 0x7E, 0xA1, 0xFE}},
};

static bool InRanges(const unsigned char *ranges, int count, unsigned char c)
{
    for (int i = 0; i < count; i += 2)
        if (c && c >= ranges[i] && c <= ranges[i + 1])
            return true;
    return false;
}

static const DoubleBytePage *FindDoubleBytePage(unsigned int codePage)
{
    for (const DoubleBytePage &page : DoubleBytePages)
        if (page.codePage == codePage)
            return &page;
    return 0;
}

static bool IsLeadByte(unsigned int codePage, unsigned char c)
{
    const DoubleBytePage *page = FindDoubleBytePage(codePage);
    return page && InRanges(page->lead, 4, c);
}

unsigned int CharacterSize(unsigned int codePage, const char *text)
{
    if (!text[0])
        return 0;
    const DoubleBytePage *page = FindDoubleBytePage(codePage);
    if (page && InRanges(page->lead, 4, (unsigned char)text[0]) &&
        InRanges(page->trail, 6, (unsigned char)text[1]))
        return 2;
    return 1;
}

size_t WholeCharacterLength(unsigned int codePage, const char *text, size_t limit)
{
    size_t length = 0;
    for (unsigned int size; (size = CharacterSize(codePage, text + length)) != 0;) {
        if (length + size > limit)
            break;
        length += size;
    }
    return length;
}

const char *FindLastBackslash(unsigned int codePage, const char *text)
{
    const char *last = 0;
    for (unsigned int size; (size = CharacterSize(codePage, text)) != 0; text += size)
        if (size == 1 && *text == '\\')
            last = text;
    return last;
}

bool EndsWithBackslash(unsigned int codePage, const char *text)
{
    const char *last = FindLastBackslash(codePage, text);
    return last && !last[1];
}

// A lead byte without its trail is refused too: Windows would read it together with whatever
// follows, which may be the dot of the extension or a separator.
static bool IsForbiddenNameChar(unsigned int codePage, unsigned char c)
{
    return c < 0x20 || c == 0x7f || strchr("\\/:*?\"<>|", c) != 0 || IsLeadByte(codePage, c);
}

static char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Windows also reserves COM and LPT with a superscript 1, 2 or 3, bytes B9, B2 and B3 in the
// code pages that have them.
static bool IsSuperscriptDigit(unsigned int codePage, unsigned char c)
{
    if (codePage < 1252 || codePage > 1258)
        return false;
    return c == 0xB2 || c == 0xB3 || (c == 0xB9 && codePage != 1253);
}

bool IsReservedDeviceName(const char *name, unsigned int codePage)
{
    static const char *const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    size_t stem = 0;
    while (name[stem] && name[stem] != '.')
        stem++;
    while (stem > 0 && name[stem - 1] == ' ')
        stem--;
    char upper[8];
    if (stem == 0 || stem >= sizeof upper)
        return false;
    for (size_t i = 0; i < stem; i++)
        upper[i] = UpperAscii(name[i]);
    upper[stem] = 0;
    for (const char *device : devices)
        if (strcmp(upper, device) == 0)
            return true;
    const unsigned char digit = (unsigned char)upper[3];
    return stem == 4 && (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) &&
           ((digit >= '1' && digit <= '9') || IsSuperscriptDigit(codePage, digit));
}

static size_t ReplaceForbiddenBytes(char *name, unsigned int codePage)
{
    size_t length = 0;
    for (unsigned int size; (size = CharacterSize(codePage, name + length)) != 0; length += size)
        if (size == 1 && IsForbiddenNameChar(codePage, (unsigned char)name[length]))
            name[length] = '_';
    return length;
}

static void MarkDeviceName(char *name, size_t length, unsigned int capacity, unsigned int codePage)
{
    if (!IsReservedDeviceName(name, codePage))
        return;
    if (length + 2 > capacity)
        length = WholeCharacterLength(codePage, name, capacity - 2);
    memmove(name + 1, name, length);
    name[0] = '_';
    name[length + 1] = 0;
}

void MakeSafeFileName(char *name, unsigned int capacity, unsigned int codePage)
{
    MarkDeviceName(name, ReplaceForbiddenBytes(name, codePage), capacity, codePage);
}

void MakeSafeFolderName(char *name, unsigned int capacity, unsigned int codePage)
{
    size_t length = ReplaceForbiddenBytes(name, codePage);
    // Neither a dot nor a blank is ever the second byte of a character.
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' '))
        name[--length] = 0;
    MarkDeviceName(name, length, capacity, codePage);
}

static size_t AppendText(char *out, size_t used, const char *text, size_t limit)
{
    while (*text && used < limit)
        out[used++] = *text++;
    out[used] = 0;
    return used;
}

void ComposeDefaultFolder(const char *personalFolder, const char *cursorFolderName,
                          const char *title, unsigned int codePage, unsigned int fileRoom,
                          char *out)
{
    // Every file must fit behind the folder within the 259 characters of an ANSI path.
    const size_t limit = fileRoom < DESTINATION_FOLDER_SIZE - 1 ? DESTINATION_FOLDER_SIZE - 1 - fileRoom : 0;
    char safeTitle[DESTINATION_FOLDER_SIZE];
    size_t titleLength = WholeCharacterLength(codePage, title, DESTINATION_FOLDER_SIZE - 2);
    memcpy(safeTitle, title, titleLength);
    safeTitle[titleLength] = 0;
    MakeSafeFolderName(safeTitle, sizeof safeTitle, codePage);
    if (!safeTitle[0])
        strcpy(safeTitle, DEFAULT_PACKAGE_TITLE);

    out[0] = 0;
    size_t used = AppendText(out, 0, personalFolder[0] ? personalFolder : "C:\\My Documents", limit);
    if (!EndsWithBackslash(codePage, out))
        used = AppendText(out, used, "\\", limit);
    used = AppendText(out, used, cursorFolderName, limit);
    used = AppendText(out, used, "\\", limit);
    size_t titleStart = used;
    used += WholeCharacterLength(codePage, safeTitle, limit - used);
    memcpy(out + titleStart, safeTitle, used - titleStart);
    out[used] = 0;
    // A cut title must not end in a dot or blank, which Windows would drop.
    while (used > titleStart && (out[used - 1] == '.' || out[used - 1] == ' '))
        out[--used] = 0;
    if (used == titleStart) {
        // No room for any of the title: leave no default rather than a wrong folder.
        out[0] = 0;
    }
}
