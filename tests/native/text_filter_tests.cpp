/*
 * Runs FilterLanguageText over many small texts under each UI language and compares the results,
 * then checks that every language keyword the UI never selects is recognised and hidden. Last, it
 * tests BreakLongLines, which inserts CR LF into overlong lines. FilterLanguageText edits a
 * NUL-terminated buffer in place and reads the global UiLanguage, so the helper sets that global
 * around each call.
 */
#include "core/language.h"
#include "package/text_filter.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Filter(const std::string &text, LanguageCode language)
{
    // The global is restored before returning, so one case's language cannot leak into the next
    // case or into other tests.
    LanguageCode saved = UiLanguage;
    UiLanguage = language;
    std::vector<char> buffer(text.begin(), text.end());
    // The filter works on a C string, so the zero must be appended. The result is read back up to
    // the first zero, which is how a shortened text shows.
    buffer.push_back(0);
    FilterLanguageText(buffer.data());
    UiLanguage = saved;
    return buffer.data();
}

}  // namespace

TEST_CASE("language sections, directives and stray '#' in every UI language")
{
    const LanguageCode E = LANGUAGE_ENGLISH, F = LANGUAGE_FRENCH, G = LANGUAGE_GERMAN,
                       D = LANGUAGE_DUTCH, R = LANGUAGE_RUSSIAN, C = LANGUAGE_CHINESE,
                       S = LANGUAGE_SERBIAN;
    struct Case {
        const char *what;
        std::string text;
        std::vector<LanguageCode> languages;
        std::string expected;
    };
    // Shared by the first two cases: the german section is kept only under the German UI, while
    // the lines around it are kept under every UI.
    const std::string sections = "all\n#ifgerman\nDeutsch\n#endif\nend\n";
    // Each case lists the UI languages it runs under. Among the rules shown: an #endif with
    // nothing open vanishes, as does a directive's whole line with its CR LF; a new #if replaces
    // the open section; and a '#' not followed by a directive keyword is removed on its own.
    const Case cases[] = {
        {"german section, other UI", sections, {E, F, D, R, C, S}, "all\nend\n"},
        {"german section, german UI", sections, {G}, "all\nDeutsch\nend\n"},
        {"only another language's section", "#iffrench\nFrançais\n#endif\n", {E, G, D}, ""},
        {"only another language's section, its UI", "#iffrench\nFrançais\n#endif\n", {F}, "Français\n"},
        {"#endif with no section open", "a\n#endif\nb", {E, G}, "a\nb"},
        {"switching sections without #endif", "#ifgerman\nde\n#iffrench\nfr\n#endif\nall", {G},
         "de\nall"},
        {"switching sections without #endif, french", "#ifgerman\nde\n#iffrench\nfr\n#endif\nall", {F},
         "fr\nall"},
        {"CR LF lines keep their CR LF; the directive's CR goes with it",
         "one\r\n#IfGerman\r\nzwei\r\n#endif\r\ndrei\r\n", {G}, "one\r\nzwei\r\ndrei\r\n"},
        {"CR LF, other UI", "one\r\n#IfGerman\r\nzwei\r\n#endif\r\ndrei\r\n", {E}, "one\r\ndrei\r\n"},
        {"spaces and capitals anywhere after the '#'", "# IFDEF GERMAN\nde\n#endif\n", {G}, "de\n"},
        {"spaces and capitals, other UI", "# IFDEF GERMAN\nde\n#endif\n", {E}, ""},
        {"further letters after the keyword", "#ifgermanic\nde\n", {G}, "de\n"},
        {"text after the keyword is removed with the line", "#ifenglish and more\nen\n", {E}, "en\n"},
        {"'#' then tab is no directive: the '#' alone is dropped", "#\tifgerman x", {E}, "\tifgerman x"},
        {"a lone '#' before a digit", "Room #5", {E}, "Room 5"},
        {"two '#' in a row: the first dropped, the second opens", "##ifgerman\nde\n#endif\nall", {E},
         "all"},
        {"two '#' in a row, german", "##ifgerman\nde\n#endif\nall", {G}, "de\nall"},
        {"a directive mid-line keeps what stands before it", "keep #ifgerman drop\nde\n", {E},
         "keep "},
        {"mid-line, the text before belongs to the section in force", "#ifgerman\nx #endif\ny", {E},
         "y"},
        {"last line without a line feed", "a\n#ifgerman", {G}, "a\n"},
        {"a section the UI never selects", "#ifitalian\nit\n#ifdefspanish\nes\n#endif\nall",
         {E, F, G, D, R, C, S}, "all"},
        {"#ifdef and #if forms of every UI language",
         "#ifdefenglish\nen\n#ifFrench\nfr\n#ifdefgerman\nde\n#ifdutch\nnl\n#ifdefrussian\nru\n"
         "#ifchinese\nzh\n#ifdefserbian\nsr\n#endif\n",
         {E}, "en\n"},
        {"... serbian", "#ifenglish\nen\n#ifserbian\nsr\n#endif\n", {S}, "sr\n"},
        {"... chinese", "#ifdefchinese\nzh\n#endif\n", {C}, "zh\n"},
        {"... russian", "#ifdefrussian\nru\n#endif\n", {R}, "ru\n"},
        {"... dutch", "#ifdutch\nnl\n#endif\n", {D}, "nl\n"},
        {"a keyword cut short is no directive", "#ifgerma\nx", {E, G}, "ifgerma\nx"},
        {"a long directive line", "#endif" + std::string(400, 'x') + "\nafter", {E}, "after"},
        {"a long '#' line that is no directive", "#" + std::string(400, 'y'), {E}, std::string(400, 'y')},
        {"empty text", "", {E}, ""},
    };
    for (const Case &c : cases)
        for (LanguageCode language : c.languages) {
            CAPTURE(std::string(c.what));
            CAPTURE(language);
            CHECK(Filter(c.text, language) == c.expected);
        }
}

TEST_CASE("texts longer than 32,767 characters are filtered whole")
{
    // The english section sits after 40,000 plain bytes. Under the English UI the german section
    // goes, the body stays, and "#ifenglish" opens a section holding "end", giving body + "end".
    std::string body(40000, 'a');
    std::string text = "#ifgerman\nde\n#endif\n" + body + "#ifenglish\nend";
    CHECK(Filter(text, LANGUAGE_ENGLISH) == body + "end");
}

TEST_CASE("every language keyword the UI never selects keeps its section out of every UI")
{
    // Spelt as the package format has them ("ukrenian" among them), with their section codes:
    // a misspelt keyword would be no directive, and its section would show in every language.
    const std::pair<const char *, int> keywords[] = {
        {"italian", 3},    {"spanish", 4},   {"czech", 6},     {"norwegian", 8},
        {"finnish", 9},    {"danish", 10},   {"portuguese", 11}, {"swedish", 13},
        {"bulgarian", 16}, {"greek", 17},    {"hebrew", 18},   {"hungarian", 19},
        {"japanese", 20},  {"korean", 21},   {"polish", 22},   {"slovak", 24},
        {"slovenian", 25}, {"ukrenian", 26},
    };
    const LanguageCode ui[] = {LANGUAGE_ENGLISH, LANGUAGE_FRENCH,  LANGUAGE_GERMAN, LANGUAGE_DUTCH,
                               LANGUAGE_RUSSIAN, LANGUAGE_CHINESE, LANGUAGE_SERBIAN};
    for (const auto &[keyword, code] : keywords)
        for (const char *form : {"#if", "#ifdef"}) {
            const std::string directive = form + std::string(keyword);
            CAPTURE(directive);
            // Both the #if and #ifdef spellings must map to the section code in the table.
            CHECK(MatchLanguageDirective(directive.c_str()) == code);
            // Under every UI language, the section between the directive and #endif disappears
            // along with both directive lines.
            for (LanguageCode language : ui)
                CHECK(Filter("all\n" + directive + "\nsecret\n#endif\nend", language) == "all\nend");
        }
}

TEST_CASE("long lines are broken for the edit boxes, ordinary ones left alone")
{
    struct Broken {
        std::string text;
        unsigned int codePage = 1252;
        // BreakLongLines returns a heap string that is released with std::free; a null result
        // stops the test case through REQUIRE.
        std::string get() const
        {
            char *out = BreakLongLines(text.c_str(), codePage);
            REQUIRE(out);
            std::string result = out;
            std::free(out);
            return result;
        }
    };
    const std::string word = "word ";
    std::string paragraph;
    // Words are added until the paragraph holds at least LONG_LINE bytes, so it ends with a blank
    // just past the limit.
    while (paragraph.size() < LONG_LINE)
        paragraph += word;  // 2050 bytes, the last a blank
    CHECK(Broken{"short\r\nlines\n"}.get() == "short\r\nlines\n");
    // A line of exactly LONG_LINE bytes with no blank stays whole, because without a blank the
    // break waits until twice that length.
    CHECK(Broken{std::string(LONG_LINE, 'a') + "\r\n" + std::string(LONG_LINE, 'b')}.get() ==
          std::string(LONG_LINE, 'a') + "\r\n" + std::string(LONG_LINE, 'b'));
    // At the first blank once a line holds LONG_LINE bytes.
    CHECK(Broken{paragraph + paragraph}.get() == paragraph + "\r\n" + paragraph + "\r\n");
    // Without a blank, at twice that.
    CHECK(Broken{std::string(5 * LONG_LINE, 'x')}.get() ==
          std::string(2 * LONG_LINE, 'x') + "\r\n" + std::string(2 * LONG_LINE, 'x') + "\r\n" +
              std::string(LONG_LINE, 'x'));
    // Never inside a double-byte character: ソ (83 5C in code page 932) from an odd start.
    std::string wide = "a";
    // One ASCII byte comes first, then 2 × LONG_LINE two-byte characters, so every lead byte sits
    // at an odd offset.
    for (int i = 0; i < 2 * LONG_LINE; i++)
        wide += "\x83\x5c";
    const std::string broken = Broken{wide, 932}.get();
    // A break after exactly 2 × LONG_LINE bytes would fall right after a lead byte, so the first
    // break comes one byte later, after 2 × LONG_LINE + 1 bytes.
    CHECK(broken.substr(0, 2 * LONG_LINE + 1) == wide.substr(0, 2 * LONG_LINE + 1));
    CHECK(broken.substr(2 * LONG_LINE + 1, 2) == "\r\n");
}
