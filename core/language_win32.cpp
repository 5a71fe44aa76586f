// Choosing the UI language and reaching the localised resources.
#include "core/language.h"

#include <windows.h>

static char StringBuffer[260];
static char TemplateNameBuffer[80];

void SelectUiLanguage()
{
    UiLanguage = UiLanguageForPrimaryId(GetUserDefaultLangID() & 0x3ff);
}

const char *LocalizedString(unsigned int id)
{
    StringBuffer[0] = 0;
    LoadStringA(GetModuleHandleA(NULL), id + StringIdOffset(UiLanguage), StringBuffer,
                sizeof StringBuffer);
    return StringBuffer;
}

const char *LocalizedTemplateName(const char *name)
{
    lstrcpynA(TemplateNameBuffer, name, sizeof TemplateNameBuffer - 4);
    lstrcatA(TemplateNameBuffer, TemplateSuffix(UiLanguage));
    return TemplateNameBuffer;
}
