/*
 * Maps a Windows primary language id to one of the UI languages the installer is localised for,
 * and a UI language to the offset added to English string ids and the suffix added to dialog
 * template names; any other language falls back to English, with offset 0 and no suffix.
 */
#include "core/language.h"

LanguageCode UiLanguage;

LanguageCode UiLanguageForPrimaryId(unsigned int primaryLanguageId)
{
    switch (primaryLanguageId) {
    case 0x04: return LANGUAGE_CHINESE;
    case 0x07: return LANGUAGE_GERMAN;
    case 0x0c: return LANGUAGE_FRENCH;
    case 0x13: return LANGUAGE_DUTCH;
    case 0x19: return LANGUAGE_RUSSIAN;
    case 0x1a: return LANGUAGE_SERBIAN; // Croatian shares this primary id
    default: return LANGUAGE_ENGLISH;
    }
}

// Example: IDS_LOAD_FAILED (513) in German becomes 813, found in string table block 813 / 16 + 1 =
// 51.
int StringIdOffset(LanguageCode language)
{
    switch (language) {
    case LANGUAGE_FRENCH: return 100;
    case LANGUAGE_DUTCH: return 200;
    case LANGUAGE_GERMAN: return 300;
    case LANGUAGE_CHINESE: return 400;
    case LANGUAGE_SERBIAN: return 500;
    case LANGUAGE_RUSSIAN: return 600;
    default: return 0;
    }
}

const char *TemplateSuffix(LanguageCode language)
{
    switch (language) {
    case LANGUAGE_FRENCH: return "_FR";
    case LANGUAGE_GERMAN: return "_GE";
    case LANGUAGE_DUTCH: return "_DU";
    case LANGUAGE_RUSSIAN: return "_RU";
    case LANGUAGE_CHINESE: return "_CN";
    case LANGUAGE_SERBIAN: return "_SR";
    default: return "";
    }
}
