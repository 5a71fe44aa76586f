// The pages' dialog templates, the strings and the banner picture live in one compressed
// resource, "DIALOGS", which is inflated once at start; pages are then opened from memory by
// name, and strings and the picture are read there.
#include "core/wizard.h"
#include "core/language.h"
#include "core/reader.h"
#include "package/package.h"

#include <stdlib.h>
#include <string.h>

struct PackedResources {
    unsigned char *bytes;
    unsigned int length;
};

static PackedResources Templates;

bool InflateResources()
{
    HRSRC resource = FindResourceA(NULL, "DIALOGS", MAKEINTRESOURCEA(10));
    HGLOBAL loaded = resource ? LoadResource(NULL, resource) : 0;
    const unsigned char *stored = loaded ? (const unsigned char *)LockResource(loaded) : 0;
    if (!stored)
        return false;
    // Stored as a package's block is: its size, then one zlib stream; one inflater reads both.
    Templates.bytes = DecompressPackage(stored, (unsigned int)SizeofResource(NULL, resource),
                                        &Templates.length);
    return Templates.bytes != 0;
}

void ReleaseResources()
{
    free(Templates.bytes);
    Templates.bytes = 0;
    Templates.length = 0;
}

const unsigned char *FindPackedResource(const char *name, unsigned int *size)
{
    ByteSpan span = {Templates.bytes, Templates.length};
    ReadOffset offset = 0;
    unsigned int count;
    if (!ReadUint32(&span, &offset, &count))
        return 0;
    for (unsigned int i = 0; i < count; i++) {
        const char *entryName = (const char *)span.bytes + offset;
        unsigned int left = BytesLeft(&span, offset), nameLength = 0;
        while (nameLength < left && entryName[nameLength])
            nameLength++;
        unsigned int language;
        if (!MoveReadOffset(&span, &offset, (nameLength + 4) & ~3u, MOVE_ADVANCE) ||
            !ReadUint32(&span, &offset, &language) || !ReadUint32(&span, &offset, size))
            return 0;
        const unsigned char *bytes = TakeBytes(&span, &offset, *size);
        if (!bytes || !MoveReadOffset(&span, &offset, (4 - *size % 4) % 4, MOVE_ADVANCE))
            return 0;
        if (lstrcmpiA(entryName, name) == 0)
            return bytes;
    }
    return 0;
}

const unsigned char *FindPackedNumbered(const char *kind, unsigned int number, unsigned int *size)
{
    char name[16];
    wsprintfA(name, "%s%u", kind, number);
    return FindPackedResource(name, size);
}

const DLGTEMPLATE *FindDialogTemplate(const char *name)
{
    unsigned int size;
    return (const DLGTEMPLATE *)FindPackedResource(name, &size);
}

INT_PTR ShowDialog(const char *templateName, HWND owner, DLGPROC procedure)
{
    const DLGTEMPLATE *dialog = FindDialogTemplate(LocalizedTemplateName(templateName));
    if (!dialog)
        return -1;
    return DialogBoxIndirectParamA(Instance, dialog, owner, procedure, 0);
}

INT_PTR ShowPage(const char *templateName, DLGPROC procedure)
{
    return ShowDialog(templateName, HostWindow, procedure);
}
