#include "package/names.h"

#include <doctest/doctest.h>

#include <cstring>
#include <string>

TEST_CASE("names become safe file names")
{
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"Arrow", "Arrow"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"\x01\x1f\x7f", "___"},
        {"...", ""},
        {". .", ""},
        {"name. ", "name"},
        {"CON", "_CON"},
        {"con.cur", "_con.cur"},
        {"Nul ", "_Nul"},
        {"COM9", "_COM9"},
        {"com0", "com0"},
        {"LPT5.x.y", "_LPT5.x.y"},
        {"CONIN$", "_CONIN$"},
        {"CONSOLE", "CONSOLE"},
        {"aux.", "_aux"},
        {"Pointer (2)", "Pointer (2)"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // bytes above 0x7f are ordinary characters
    };
    for (const Case &c : cases) {
        CAPTURE(c.in);
        char buffer[64];
        std::strcpy(buffer, c.in);
        MakeSafeFileName(buffer, sizeof buffer);
        CHECK(std::string(buffer) == c.out);
    }
}

TEST_CASE("a device name that fills its buffer loses its last character to the '_'")
{
    char buffer[4] = "PRN";
    MakeSafeFileName(buffer, sizeof buffer);
    CHECK(std::string(buffer) == "_PR");
}
