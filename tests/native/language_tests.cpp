/*
 * Checks how a Windows language id maps to a UI language, its string id offset and its template
 * suffix. The first test masks each id with 0x3ff, keeping only the primary language, and expects
 * the sublanguage to change nothing. The second checks that languages the UI never picks still get
 * offset 0 and an empty suffix.
 */
#include "core/language.h"

#include <doctest/doctest.h>

#include <string>

TEST_CASE("the UI language follows the primary language id, sublanguage ignored")
{
    struct Case {
        unsigned int langId;
        LanguageCode language;
        int offset;
        const char *suffix;
    };
    const Case cases[] = {
        {0x0409, LANGUAGE_ENGLISH, 0, ""},   {0x040c, LANGUAGE_FRENCH, 100, "_FR"},
        {0x0807, LANGUAGE_GERMAN, 300, "_GE"}, {0x0c07, LANGUAGE_GERMAN, 300, "_GE"},
        {0x0813, LANGUAGE_DUTCH, 200, "_DU"},  {0x0419, LANGUAGE_RUSSIAN, 600, "_RU"},
        {0x0804, LANGUAGE_CHINESE, 400, "_CN"}, {0x0404, LANGUAGE_CHINESE, 400, "_CN"},
        {0x041a, LANGUAGE_SERBIAN, 500, "_SR"}, {0x241a, LANGUAGE_SERBIAN, 500, "_SR"},
        {0x0c0a, LANGUAGE_ENGLISH, 0, ""},   {0x0410, LANGUAGE_ENGLISH, 0, ""},
    };
    for (const Case &c : cases) {
        CAPTURE(c.langId);
        // Example: 0x241a & 0x3ff and 0x041a & 0x3ff are both 0x01a, so both ids give Serbian;
        // 0x0c07 and 0x0807 both give 0x007, German.
        LanguageCode language = UiLanguageForPrimaryId(c.langId & 0x3ff);
        CHECK(language == c.language);
        CHECK(StringIdOffset(language) == c.offset);
        CHECK(std::string(TemplateSuffix(language)) == c.suffix);
    }
}

TEST_CASE("languages the UI never selects get English resources")
{
    for (LanguageCode code : {LANGUAGE_ITALIAN, LANGUAGE_SPANISH, LANGUAGE_CZECH, LANGUAGE_UKRAINIAN}) {
        CHECK(StringIdOffset(code) == 0);
        CHECK(std::string(TemplateSuffix(code)).empty());
    }
}
