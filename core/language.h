// The UI language and the lookups of localised resources.
#ifndef CORE_LANGUAGE_H
#define CORE_LANGUAGE_H

// The internal language numbering shared by the UI and the text filter.
typedef int LanguageCode;

enum {
    LANGUAGE_ENGLISH = 1, LANGUAGE_FRENCH = 2, LANGUAGE_ITALIAN = 3, LANGUAGE_SPANISH = 4,
    LANGUAGE_GERMAN = 5, LANGUAGE_CZECH = 6, LANGUAGE_DUTCH = 7, LANGUAGE_NORWEGIAN = 8,
    LANGUAGE_FINNISH = 9, LANGUAGE_DANISH = 10, LANGUAGE_PORTUGUESE = 11, LANGUAGE_RUSSIAN = 12,
    LANGUAGE_SWEDISH = 13, LANGUAGE_CHINESE = 14, LANGUAGE_BULGARIAN = 16, LANGUAGE_GREEK = 17,
    LANGUAGE_HEBREW = 18, LANGUAGE_HUNGARIAN = 19, LANGUAGE_JAPANESE = 20, LANGUAGE_KOREAN = 21,
    LANGUAGE_POLISH = 22, LANGUAGE_SERBIAN = 23, LANGUAGE_SLOVAK = 24, LANGUAGE_SLOVENIAN = 25,
    LANGUAGE_UKRAINIAN = 26
};

// Written once at start, read by every lookup and by the text filter. Zero until then, which
// reads as English (CurrentUiLanguage): a global with a value of its own would give the
// installer a data section, 512 bytes of file for 4 bytes.
extern LanguageCode UiLanguage;
inline LanguageCode CurrentUiLanguage()
{
    return UiLanguage ? UiLanguage : LANGUAGE_ENGLISH;
}

// Portable rules: which UI language a Windows primary language id selects, and the string id
// offset and template suffix of a UI language.
LanguageCode UiLanguageForPrimaryId(unsigned int primaryLanguageId);
int StringIdOffset(LanguageCode language);
const char *TemplateSuffix(LanguageCode language);

// Win32 side.
void SelectUiLanguage();
const char *LocalizedString(unsigned int id);
const char *LocalizedTemplateName(const char *name);

// English base ids of the string table.
enum {
    IDS_HOST_CAPTION = 501,
    IDS_UNTITLED = 504,
    IDS_SIZE_FORMAT = 506,
    IDS_CURSOR_FOLDER = 507,
    IDS_BROWSE_TITLE = 508,
    IDS_LOAD_FAILED = 513,
    IDS_KIND_STATIC = 515,
    IDS_KIND_ANIMATED = 516
};

#endif
