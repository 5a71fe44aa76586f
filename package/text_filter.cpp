#include "package/text_filter.h"
#include "core/language.h"

// The keywords without their leading "#if" / "#ifdef", by section code. Code 15 has none.
static const char *const LanguageKeywords[] = {
    0, "english", "french", "italian", "spanish", "german", "czech", "dutch", "norwegian",
    "finnish", "danish", "portuguese", "russian", "swedish", "chinese", 0, "bulgarian",
    "greek", "hebrew", "hungarian", "japanese", "korean", "polish", "serbian", "slovak",
    "slovenian", "ukrenian"};

enum { LANGUAGE_KEYWORD_COUNT = sizeof LanguageKeywords / sizeof LanguageKeywords[0] };

// Longer than the longest keyword, "#ifdefportuguese": nothing after that can change the
// outcome, so no more of a directive is ever collected.
enum { DIRECTIVE_PREFIX = 16 };

static char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// True when directive (NUL-terminated, already folded) begins with prefix then word.
static bool StartsWith(const char *directive, const char *prefix, const char *word)
{
    while (*prefix)
        if (*directive++ != *prefix++)
            return false;
    while (*word)
        if (*directive++ != *word++)
            return false;
    return true;
}

int MatchLanguageDirective(const char *text)
{
    // The directive text runs to the line feed; spaces (only 0x20) do not count.
    char directive[DIRECTIVE_PREFIX + 1];
    int length = 0;
    for (const char *at = text; *at && *at != '\n' && length < DIRECTIVE_PREFIX; at++)
        if (*at != ' ')
            directive[length++] = LowerAscii(*at);
    directive[length] = 0;

    if (StartsWith(directive, "#endif", ""))
        return 0;
    for (int code = 1; code < LANGUAGE_KEYWORD_COUNT; code++)
        if (LanguageKeywords[code] && StartsWith(directive, "#if", LanguageKeywords[code]))
            return code;
    for (int code = 1; code < LANGUAGE_KEYWORD_COUNT; code++)
        if (LanguageKeywords[code] && StartsWith(directive, "#ifdef", LanguageKeywords[code]))
            return code;
    return -1;
}

// The result is written over the text as it is read: it never grows, so the write position
// never passes the read position, and texts of any length are filtered whole.
void FilterLanguageText(char *text)
{
    int section = 0;
    char *out = text;
    const char *at = text;
    while (*at) {
        if (*at != '#') {
            if (section == 0 || section == UiLanguage)
                *out++ = *at;
            at++;
            continue;
        }
        int code = MatchLanguageDirective(at);
        if (code < 0) {
            at++;
            continue;
        }
        section = code;
        while (*at && *at != '\n')
            at++;
        if (*at)
            at++;
    }
    *out = 0;
}
