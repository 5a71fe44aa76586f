#include "package/names.h"
#include "package/package.h"

#include <string.h>

static bool IsForbiddenNameChar(unsigned char c)
{
    return c < 0x20 || c == 0x7f || strchr("\\/:*?\"<>|", c) != 0;
}

static char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// Windows opens a device for these names whatever the extension or trailing blanks.
static bool IsReservedDeviceName(const char *name)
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
    return stem == 4 && (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) &&
           upper[3] >= '1' && upper[3] <= '9';
}

void MakeSafeFileName(char *name, unsigned int capacity)
{
    size_t length = strlen(name);
    for (size_t i = 0; i < length; i++)
        if (IsForbiddenNameChar((unsigned char)name[i]))
            name[i] = '_';
    // Windows drops trailing dots and blanks, so "..", "a." or "x " would name another item.
    while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' '))
        name[--length] = 0;
    if (IsReservedDeviceName(name)) {
        if (length + 2 > capacity)
            length = capacity - 2;
        memmove(name + 1, name, length);
        name[0] = '_';
        name[length + 1] = 0;
    }
}

static size_t AppendText(char *out, size_t used, const char *text, size_t limit)
{
    while (*text && used < limit)
        out[used++] = *text++;
    out[used] = 0;
    return used;
}

void ComposeDefaultFolder(const char *personalFolder, const char *cursorFolderName,
                          const char *title, char *out)
{
    const size_t limit = DESTINATION_FOLDER_SIZE - 1;
    char safeTitle[DESTINATION_FOLDER_SIZE];
    size_t titleLength = 0;
    while (title[titleLength] && titleLength < limit)
        titleLength++;
    memcpy(safeTitle, title, titleLength);
    safeTitle[titleLength] = 0;
    MakeSafeFileName(safeTitle, sizeof safeTitle);
    if (!safeTitle[0])
        strcpy(safeTitle, DEFAULT_PACKAGE_TITLE);

    size_t used = AppendText(out, 0, personalFolder[0] ? personalFolder : "C:\\My Documents", limit);
    if (used == 0 || out[used - 1] != '\\')
        used = AppendText(out, used, "\\", limit);
    used = AppendText(out, used, cursorFolderName, limit);
    used = AppendText(out, used, "\\", limit);
    size_t titleStart = used;
    used = AppendText(out, used, safeTitle, limit);
    // A cut title must not end in a dot or blank, which Windows would drop.
    while (used > titleStart && (out[used - 1] == '.' || out[used - 1] == ' '))
        out[--used] = 0;
    if (used == titleStart) {
        // No room for any of the title: leave no default rather than a wrong folder.
        out[0] = 0;
    }
}
