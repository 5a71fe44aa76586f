#include "package/text_filter.h"
#include "core/language.h"
#include "package/names.h"

#include <stdlib.h>
#include <string.h>

// The keywords without their leading "#if" / "#ifdef", by section code. Code 15 has none.
static const char *const LanguageKeywords[] = {
    0, "english", "french", "italian", "spanish", "german", "czech", "dutch", "norwegian",
    "finnish", "danish", "portuguese", "russian", "swedish", "chinese", 0, "bulgarian",
    "greek", "hebrew", "hungarian", "japanese", "korean", "polish", "serbian", "slovak",
    "slovenian", "ukrenian"};

static_assert(sizeof LanguageKeywords / sizeof LanguageKeywords[0] == LANGUAGE_KEYWORD_COUNT,
              "a keyword for every section code");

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

const char *LanguageKeyword(int code)
{
    return code > 0 && code < LANGUAGE_KEYWORD_COUNT ? LanguageKeywords[code] : 0;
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
            if (section == 0 || section == CurrentUiLanguage())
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

char *BreakLongLines(const char *text, unsigned int codePage)
{
    // Every break follows at least LONG_LINE bytes of its line.
    const size_t length = strlen(text);
    char *out = (char *)malloc(length + 2 * (length / LONG_LINE) + 1);
    if (!out)
        return 0;
    size_t used = 0, run = 0;
    for (unsigned int size; (size = CharacterSize(codePage, text)) != 0;) {
        const char c = *text;
        memcpy(out + used, text, size);
        used += size;
        text += size;
        run = c == '\n' ? 0 : run + size;
        if ((run >= LONG_LINE && c == ' ') || run >= 2 * LONG_LINE) {
            out[used++] = '\r';
            out[used++] = '\n';
            run = 0;
        }
    }
    out[used] = 0;
    return out;
}
