#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "pointwright/failure.h"
#include "pointwright/languages.h"
#include "pointwright/text.h"

#include <string>
#include <vector>

using namespace pointwright;

namespace {

std::string Encode(const std::string &utf8, int codePage) {
    return EncodeAuthorText(utf8, codePage, TextOrigin{"licence.txt", 1}, LineEnds::CrLf);
}

std::string FailureOf(const std::string &utf8, int codePage) {
    try {
        Encode(utf8, codePage);
    } catch (const Failure &failure) {
        return failure.what();
    }
    return "(no failure)";
}

} // namespace

TEST_CASE("author texts are written in the chosen code page") {
    struct Case {
        int codePage;
        std::string utf8, stored;
    } cases[] = {
        {1252, "café €", "caf\xE9 \x80"},
        {1250, "łódź", "\xB3\xF3\x64\x9F"},
        {1251, "Жук", "\xC6\xF3\xEA"},
        {936, "中文", "\xD6\xD0\xCE\xC4"},
        {932, "日本", "\x93\xFA\x96\x7B"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.codePage);
        CHECK(Encode(c.utf8, c.codePage) == c.stored);
        CHECK(PackageTextToUtf8(c.stored, c.codePage) == c.utf8);
    }
}

TEST_CASE("every line end becomes CR LF and a BOM is dropped") {
    CHECK(Encode("\xEF\xBB\xBF"
                 "a\nb\r\nc\rd\n",
                 1252) == "a\r\nb\r\nc\r\nd\r\n");
    CHECK(Encode("\r\r\n\n", 1252) == "\r\n\r\n\r\n");
    CHECK(Encode("", 1252).empty());
    // Names keep what they have: only texts are made into CR LF lines.
    CHECK(EncodeAuthorText("a\nb", 1252, TextOrigin{"x.cur", 0}, LineEnds::Keep) == "a\nb");
    // Back from a package, lines end in LF again.
    CHECK(PackageTextToUtf8("a\r\nb\rc", 1252) == "a\nb\nc");
}

TEST_CASE("a text that cannot be stored fails at its character and line") {
    CHECK(FailureOf("Licence\nfor Zażółć\n", 1252) ==
          "licence.txt:2: 'ż' (U+017C) cannot be written in code page 1252");
    // Lines separated by lone CRs count as well.
    CHECK(FailureOf("a\rb\r\nc\rλ", 1251) ==
          "licence.txt:4: 'λ' (U+03BB) cannot be written in code page 1251");
    CHECK(FailureOf("中文 and ł", 936) ==
          "licence.txt:1: 'ł' (U+0142) cannot be written in code page 936");
    CHECK(FailureOf("emoji 😀", 1252) ==
          "licence.txt:1: '😀' (U+1F600) cannot be written in code page 1252");
    CHECK(FailureOf(std::string("a\nb\0c", 5), 1252) ==
          "licence.txt:2: a NUL character cannot be stored in a text");
}

TEST_CASE("invalid UTF-8 is refused with its line") {
    const char *bad[] = {
        "ok\n\xC3(",            // lead byte without its trail
        "ok\n\xC0\xAF",         // overlong '/'
        "ok\n\xED\xA0\x80",     // a surrogate
        "ok\n\xF4\x90\x80\x80", // past U+10FFFF
        "ok\n\xE2\x82",         // cut short at the end
    };
    for (const char *text : bad) {
        CAPTURE(text);
        CHECK(FailureOf(text, 1252).rfind("licence.txt:2: invalid UTF-8", 0) == 0);
    }
}

TEST_CASE("code pages outside the accepted set are refused") {
    for (int page : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
        CHECK(ParseCodePage(std::to_string(page), "--codepage") == page);
    for (const char *page : {"65001", "437", "12520", "", "1252x", "-1252"}) {
        CAPTURE(page);
        CHECK_THROWS_WITH_AS(ParseCodePage(page, "--codepage"),
                             doctest::Contains("--codepage: unknown code page"), Failure);
    }
}

TEST_CASE("checking language sections leaves the UI language as it was") {
    UiLanguage = LANGUAGE_RUSSIAN;
    std::vector<std::string> warnings = LanguageSectionWarnings(
        "#ifgerman\r\nText.\r\n#endif\r\nPage #2\r\n", TextOrigin{"lib.txt", 10}, "licence");
    CHECK(UiLanguage == LANGUAGE_RUSSIAN);
    REQUIRE(warnings.size() == 1);
    CHECK(warnings[0] == "lib.txt:13: '#' starts no language directive and will be dropped");
    CHECK(FilterForLanguage("#ifrussian\r\nТекст\r\n#endif\r\n", LANGUAGE_ENGLISH).empty());
    CHECK(UiLanguage == LANGUAGE_RUSSIAN);
    UiLanguage = LANGUAGE_ENGLISH;
}
