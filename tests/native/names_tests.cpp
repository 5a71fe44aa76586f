#include "package/names.h"

#include <doctest/doctest.h>

#include <cstring>
#include <string>

namespace {

std::string SafeFileName(const std::string &in, unsigned int codePage = 1252)
{
    char buffer[64];
    std::strcpy(buffer, in.c_str());
    MakeSafeFileName(buffer, sizeof buffer, codePage);
    return buffer;
}

std::string SafeFolderName(const std::string &in, unsigned int codePage = 1252)
{
    char buffer[64];
    std::strcpy(buffer, in.c_str());
    MakeSafeFolderName(buffer, sizeof buffer, codePage);
    return buffer;
}

} // namespace

TEST_CASE("names become safe file and folder names")
{
    // A cursor's name always has ".cur" or ".ani" behind it, so only a folder name loses its
    // trailing dots and blanks.
    struct Case {
        const char *in, *file, *folder;
    };
    const Case cases[] = {
        {"Arrow", "Arrow", "Arrow"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j", "a_b_c_d_e_f_g_h_i_j"},
        {"\x01\x1f\x7f", "___", "___"},
        {"...", "...", ""},
        {". .", ". .", ""},
        {"Loading...", "Loading...", "Loading"},
        {"name. ", "name. ", "name"},
        {"CON", "_CON", "_CON"},
        {"con.cur", "_con.cur", "_con.cur"},
        {"Nul ", "_Nul ", "_Nul"},
        {"COM9", "_COM9", "_COM9"},
        {"com0", "com0", "com0"},
        {"LPT5.x.y", "_LPT5.x.y", "_LPT5.x.y"},
        {"CONIN$", "_CONIN$", "_CONIN$"},
        {"CONSOLE", "CONSOLE", "CONSOLE"},
        {"aux.", "_aux.", "_aux"},
        {"Pointer (2)", "Pointer (2)", "Pointer (2)"},
        // COM and LPT with a superscript 1, 2 or 3 (B9, B2, B3 in code page 1252)
        {"COM\xb9", "_COM\xb9", "_COM\xb9"},
        {"com\xb2.x", "_com\xb2.x", "_com\xb2.x"},
        {"LPT\xb3 ", "_LPT\xb3 ", "_LPT\xb3"},
        {"COM\xb2\xb2", "COM\xb2\xb2", "COM\xb2\xb2"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // bytes above 0x7f are ordinary characters
    };
    for (const Case &c : cases) {
        CAPTURE(c.in);
        CHECK(SafeFileName(c.in) == c.file);
        CHECK(SafeFolderName(c.in) == c.folder);
    }
}

TEST_CASE("superscript digits name a device only in the code pages that have them")
{
    struct Case {
        unsigned int codePage;
        const char *in, *out;
    };
    const Case cases[] = {
        {1257, "COM\xb9", "_COM\xb9"},
        {1253, "COM\xb2", "_COM\xb2"},
        {1253, "COM\xb9", "COM\xb9"},  // Greek capital eta with tonos
        {1250, "LPT\xb3", "LPT\xb3"},  // l with stroke
        {1251, "COM\xb2", "COM\xb2"},  // Ukrainian capital I
        {874, "COM\xb9", "COM\xb9"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.codePage);
        CHECK(SafeFileName(c.in, c.codePage) == c.out);
    }
}

TEST_CASE("double-byte characters keep their 0x5C and 0x7C second bytes")
{
    struct Case {
        unsigned int codePage;
        std::string in, out;
    };
    const Case cases[] = {
        {932, "\x83\x4a\x81\x5b\x83\x5c\x83\x8b", "\x83\x4a\x81\x5b\x83\x5c\x83\x8b"},  // カーソル
        {932, "\x83\x7c\x83\x43\x83\x93\x83\x5e", "\x83\x7c\x83\x43\x83\x93\x83\x5e"},  // ポインタ
        {932, "\x95\x5c\x8e\xa6\\\x94\x5c|", "\x95\x5c\x8e\xa6_\x94\x5c_"},  // 表示\能|
        {936, "\x81\x5c\x81\x7c", "\x81\x5c\x81\x7c"},                        // 乗亅
        {936, "a\\b|", "a_b_"},
        {950, "\xa5\x5c\xaf\xe0", "\xa5\x5c\xaf\xe0"},  // 功能
        {950, "\xa1\x7c", "\xa1\x7c"},                  // ﹄
        // No trail byte 0x5C in code page 949, and none in the single-byte pages.
        {949, "\xb0\xa1\x81\x5c", "\xb0\xa1__"},
        {1252, "\x83\x5c", "\x83_"},
        // A lead byte without a trail would take the byte after it: a separator, or the
        // extension's dot.
        {932, "\x83/x", "__x"},
        {932, "abc\x83", "abc_"},
        {950, "\xa5\x30", "_0"},
        // Superscript digits are single-byte characters only where single bytes are.
        {932, "COM\xb2", "COM\xb2"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.codePage);
        CAPTURE(c.in);
        CHECK(SafeFileName(c.in, c.codePage) == c.out);
    }
}

TEST_CASE("a device name that fills its buffer loses its last whole character to the '_'")
{
    char buffer[4] = "PRN";
    MakeSafeFileName(buffer, sizeof buffer, 1252);
    CHECK(std::string(buffer) == "_PR");

    // "CON." then a double-byte character: the room for the '_' is not made by halving it.
    char wide[7] = "CON.\x83\x5c";
    MakeSafeFileName(wide, sizeof wide, 932);
    CHECK(std::string(wide) == "_CON.");
}

TEST_CASE("names are measured and cut by whole characters")
{
    const char *text = "a\x83\x5c" "b";  // aソb in code page 932
    CHECK(CharacterSize(932, text) == 1);
    CHECK(CharacterSize(932, text + 1) == 2);
    CHECK(CharacterSize(1252, text + 1) == 1);
    CHECK(CharacterSize(932, "") == 0);
    CHECK(CharacterSize(932, "\x83") == 1);  // a lead byte before the terminator
    CHECK(WholeCharacterLength(932, text, 2) == 1);
    CHECK(WholeCharacterLength(932, text, 3) == 3);
    CHECK(WholeCharacterLength(932, text, 99) == 4);
    CHECK(WholeCharacterLength(1252, text, 2) == 2);
}
