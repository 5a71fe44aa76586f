/*
 * Tests how pointwright converts text. Author UTF-8 text is written into a Windows code page and
 * read back. Characters that cannot be stored, and invalid UTF-8, are reported with their file and
 * line. Text files are decoded by their byte order mark, and a likely ANSI code page is guessed
 * for them. The tests also cover code page and --lang options and '#' language directive lines.
 * The helpers turn a thrown Failure into its message, so each case compares one string, and the
 * define makes doctest supply main.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "pointwright/encodings.h"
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

// Returns "(no failure)" when nothing is thrown, so a text that should fail but encodes cleanly
// never matches an expected message.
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
    // Each case is checked both ways: é becomes byte 0xE9 and € becomes 0x80 in 1252, and decoding
    // those bytes must give back the same UTF-8.
    for (const Case &c : cases) {
        CAPTURE(c.codePage);
        CHECK(Encode(c.utf8, c.codePage) == c.stored);
        CHECK(PackageTextToUtf8(c.stored, c.codePage) == c.utf8);
    }
}

TEST_CASE("every line end becomes CR LF and a BOM is dropped") {
    // The BOM is removed, and LF, CR LF and a lone CR each turn into one CR LF, including the
    // final LF.
    CHECK(Encode("\xEF\xBB\xBF"
                 "a\nb\r\nc\rd\n",
                 1252) == "a\r\nb\r\nc\r\nd\r\n");
    // A CR directly before LF counts as one line end, so these four bytes give three CR LF pairs,
    // not four.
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
    // Code page 936 holds the Chinese characters, so the first character reported is 'ł', which it
    // cannot hold.
    CHECK(FailureOf("中文 and ł", 936) ==
          "licence.txt:1: 'ł' (U+0142) cannot be written in code page 936");
    // A character outside the 16-bit range is reported whole, with its five-digit code point.
    CHECK(FailureOf("emoji 😀", 1252) ==
          "licence.txt:1: '😀' (U+1F600) cannot be written in code page 1252");
    // The explicit length of 5 keeps the embedded NUL, which the plain C-string constructor would
    // cut off.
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
    // 65001 and 437 are refused. "12520", "1252x" and "-1252" show that the whole string must be
    // one of the accepted numbers.
    for (const char *page : {"65001", "437", "12520", "", "1252x", "-1252"}) {
        CAPTURE(page);
        // The check passes only if a Failure is thrown and its message contains the given text.
        CHECK_THROWS_WITH_AS(ParseCodePage(page, "--codepage"),
                             doctest::Contains("--codepage: unknown code page"), Failure);
    }
}

TEST_CASE("checking language sections leaves the UI language as it was") {
    // UiLanguage is global state. It is set to Russian here so any change by the calls below
    // shows, and it is set to English again at the end.
    UiLanguage = LANGUAGE_RUSSIAN;
    std::vector<std::string> warnings = LanguageSectionWarnings(
        "#ifgerman\r\nText.\r\n#endif\r\nPage #2\r\n", TextOrigin{"lib.txt", 10}, "licence");
    CHECK(UiLanguage == LANGUAGE_RUSSIAN);
    REQUIRE(warnings.size() == 1);
    CHECK(warnings[0] == "lib.txt:13: '#' starts no language directive and will be dropped");
    // With English chosen, the Russian-only section is dropped and nothing remains.
    CHECK(FilterForLanguage("#ifrussian\r\nТекст\r\n#endif\r\n", LANGUAGE_ENGLISH).empty());
    CHECK(UiLanguage == LANGUAGE_RUSSIAN);
    UiLanguage = LANGUAGE_ENGLISH;
}

namespace {

// text written in codePage, as an ANSI editor saves it.
std::string InCodePage(const std::string &utf8, int codePage) {
    // Keep leaves the LF line ends as written, as a file saved by an editor would have them.
    return EncodeAuthorText(utf8, codePage, TextOrigin{"sample", 0}, LineEnds::Keep);
}

// legacy is the code page to read non-UTF-8 bytes in. With nullopt, such bytes fail with a hint
// instead.
std::string DecodeOrFailure(const std::string &bytes, std::optional<int> legacy = std::nullopt) {
    try {
        return DecodeTextFile(bytes, "licence.txt", legacy);
    } catch (const Failure &failure) {
        return std::string("failure: ") + failure.what();
    }
}

} // namespace

TEST_CASE("text files: UTF-8 with or without a BOM and UTF-16 with one are read as they are") {
    using namespace std::string_literals;
    struct Case {
        std::string what, bytes, read;
    } cases[] = {
        {"UTF-8", "Licence\r\nłódź 😀\n", "Licence\r\nłódź 😀\n"},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF" "Licence é", "Licence é"},
        {"empty", "", ""},
        {"UTF-16 LE (Notepad's Unicode)", "\xFF\xFE" "L\0i\0\n\0\xE9\0=\xD8\0\xDE"s, "Li\né😀"},
        {"UTF-16 BE", "\xFE\xFF" "\0L\0i\0\n\0\xE9\xD8=\xDE\0"s, "Li\né😀"},
        {"UTF-16 with nothing after its BOM", "\xFF\xFE", ""},
        {"UTF-16 cut in half a character", "\xFF\xFE" "L\0i"s,
         "failure: licence.txt: is UTF-16 but ends in half a character (an odd number of "
         "bytes)"},
        {"UTF-16 with half a surrogate pair", "\xFF\xFE" "a\0\n\0=\xD8" "b\0"s,
         "failure: licence.txt:2: is UTF-16 but holds half of a surrogate pair, which is no "
         "character"},
        {"UTF-32", "\xFF\xFE\0\0L\0\0\0"s,
         "failure: licence.txt: is UTF-32, which pointwright does not read: save it as UTF-8"},
        {"UTF-16 without its BOM", "L\0i\0c\0e\0n\0c\0e\0\n\0"s,
         "failure: licence.txt: looks like UTF-16 without a byte order mark: save it as UTF-8 "
         "(or as UTF-16 with its mark, Notepad's \"Unicode\")"},
        {"a BOM before bytes that are not UTF-8", "\xEF\xBB\xBF" "ok\ncaf\xE9",
         "failure: licence.txt:2: not UTF-8 (byte 0xE9), though it starts with a UTF-8 byte "
         "order mark"},
    };
    // Each expected value is either the decoded text or "failure: " followed by the message.
    for (const Case &c : cases) {
        CAPTURE(c.what);
        CHECK(DecodeOrFailure(c.bytes) == c.read);
    }
}

TEST_CASE("text files in an ANSI code page: the line, what they look like, and how to save them") {
    struct Case {
        int codePage;
        std::string utf8;
        int line;
    } cases[] = {
        {1252, "Licence\nfor the café, naïve über-cursors\n", 2},
        {1250, "Licencja: Zażółć gęślą jaźń, kursory\n", 1},
        {1251, "License\n\nЛицензия: курсоры для мыши\n", 3},
        {932, "カーソルの使用許諾\n", 1},
        {936, "光标使用许可协议\n", 1},
        {949, "마우스 커서 사용 허가\n", 1},
        {950, "滑鼠游標使用授權\n", 1},
    };
    for (const Case &c : cases) {
        CAPTURE(c.codePage);
        // The sample is encoded into its own code page. That page must be the first guess, and
        // decoding without a page must fail at the first line that is not ASCII.
        const std::string bytes = InCodePage(c.utf8, c.codePage);
        CHECK(LikelyCodePages(bytes).front() == c.codePage);
        const std::string failure = DecodeOrFailure(bytes);
        CHECK(failure.rfind("failure: licence.txt:" + std::to_string(c.line) + ": not UTF-8 (byte 0x", 0) == 0);
        CHECK(failure.find("; it looks like " + CodePageName(c.codePage) +
                           ": save it as UTF-8 (in Notepad: File, Save As, Encoding UTF-8), or "
                           "give --text-encoding " + std::to_string(c.codePage)) != std::string::npos);
        // Told which code page, it reads them.
        CHECK(DecodeOrFailure(bytes, c.codePage) == c.utf8);
    }
    // UTF-8 stays UTF-8 whatever code page is given for the others.
    CHECK(DecodeOrFailure("łódź", 1252) == "łódź");
    // Even when a code page is given, a byte that has no character in it is refused with its line.
    CHECK(DecodeOrFailure("a\nb\x81", 1252) ==
          "failure: licence.txt:2: holds a byte that is no character in code page 1252");
    // Pure ASCII is valid in any page, so no page is suggested.
    CHECK(LikelyCodePages("plain ASCII").empty());
}

TEST_CASE("a '#' line within two edits of a directive, or naming a language otherwise, is an "
          "error naming the directive meant") {
    struct Case {
        std::string line, meant; // meant empty: no slip
    } cases[] = {
        {"#ifenglsh", "#ifenglish"},
        {"#IfEnglsh\r", "#ifenglish"},
        {"  #ifenglihs  ", "#ifenglish"},
        {"#ifdeutsch", "#ifgerman"},
        {"#ifen", "#ifenglish"},
        {"#if fr", "#iffrench"},
        {"#ifdef deutsch", "#ifdefgerman"},
        {"#ifFrance", "#iffrench"},
        {"#ifnederlands", "#ifdutch"},
        {"#ifukrainian", "#ifukrenian"},
        {"#endf", "#endif"},
        // Not slips: real directives, and '#' in running text or before unrelated words.
        {"#ifenglish", ""},
        {"#if english", ""},
        {"#end if", ""}, // spaces do not count: a real "#endif"
        {"#ifitalian", ""},
        {"#endif // the English part", ""},
        {"# done", ""},
        {"#end", ""},
        {"#1 first", ""},
        {"Press #1", ""},
        {"#if it works", ""},
        {"#define", ""},
        {"#include", ""},
        {"#note", ""},
        {"#", ""},
    };
    for (const Case &c : cases) {
        CAPTURE(c.line);
        std::vector<std::string> slips =
            LanguageDirectiveSlips("Text.\r\n" + c.line + "\nMore.", TextOrigin{"licence.txt", 1});
        if (c.meant.empty()) {
            CHECK(slips.empty());
            continue;
        }
        REQUIRE(slips.size() == 1);
        // The quoted text in the message starts at '#' and loses trailing spaces and CR; "
        // #ifenglihs  " is quoted as "#ifenglihs".
        std::string written = c.line.substr(c.line.find('#'));
        written.erase(written.find_last_not_of(" \r") + 1);
        CHECK(slips[0] == "licence.txt:2: '" + written +
                              "' is not a language directive (did you mean '" + c.meant + "'?)");
    }
}

TEST_CASE("--lang takes codes and names in any letter case") {
    for (const char *option : {"de", "DE", "german", "German", "deutsch", "deu"}) {
        CAPTURE(option);
        // REQUIRE stops the case before a null result would be dereferenced below.
        REQUIRE(InstallerLanguageForOption(option));
        CHECK(InstallerLanguageForOption(option)->code == LANGUAGE_GERMAN);
    }
    // Codes are matched in any letter case, as the German options above are.
    CHECK(InstallerLanguageForOption("ZH")->code == LANGUAGE_CHINESE);
    CHECK_FALSE(InstallerLanguageForOption("italian")); // a section the installer never shows
    CHECK_FALSE(InstallerLanguageForOption("klingon"));
}
