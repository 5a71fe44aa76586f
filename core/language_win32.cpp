// Choosing the UI language and reaching the localised resources.
#include "core/language.h"
#include "core/reader.h"
#include "core/wizard.h"

static char StringBuffer[260];
static char TemplateNameBuffer[80];

void SelectUiLanguage()
{
    UiLanguage = UiLanguageForPrimaryId(GetUserDefaultLangID() & 0x3ff);
}

// A string table block holds 16 strings, each a 16-bit length and that many UTF-16 units;
// the text comes out in the ANSI code page, as LoadStringA would give it.
const char *LocalizedString(unsigned int id)
{
    StringBuffer[0] = 0;
    id += StringIdOffset(UiLanguage);
    ByteSpan block;
    const unsigned char *bytes = FindPackedNumbered("STR:", id / 16 + 1, &block.length);
    if (!bytes)
        return StringBuffer;
    block.bytes = bytes;
    ReadOffset offset = 0;
    unsigned int length = 0;
    for (unsigned int i = 0; i <= id % 16; i++) {
        if (i && !MoveReadOffset(&block, &offset, 2u * length, MOVE_ADVANCE))
            return StringBuffer;
        if (!ReadUint16(&block, &offset, &length) || BytesLeft(&block, offset) < 2u * length)
            return StringBuffer;
    }
    const int written = WideCharToMultiByte(CP_ACP, 0, (const WCHAR *)(bytes + offset), length,
                                            StringBuffer, sizeof StringBuffer - 1, NULL, NULL);
    StringBuffer[written > 0 ? written : 0] = 0;
    return StringBuffer;
}

const char *LocalizedTemplateName(const char *name)
{
    lstrcpynA(TemplateNameBuffer, name, sizeof TemplateNameBuffer - 4);
    lstrcatA(TemplateNameBuffer, TemplateSuffix(UiLanguage));
    return TemplateNameBuffer;
}
