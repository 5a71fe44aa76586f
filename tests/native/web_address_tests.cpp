/*
 * Feeds ComposeWebAddress a table of website texts and checks which ones become an address to open
 * and what is written for each. It then checks that an address too long for the buffer fails
 * instead of being cut.
 */
#include "pages/web_address.h"

#include <doctest/doctest.h>

#include <cstring>
#include <string>

TEST_CASE("only web addresses are handed to the shell")
{
    struct Case {
        const char *website;
        const char *opened; // null: not opened
    };
    const Case cases[] = {
        {"https://example.org/fernhold", "https://example.org/fernhold"},
        {"http://example.org", "http://example.org"},
        {"HTTPS://Example.org/A?b=1&c=%20", "HTTPS://Example.org/A?b=1&c=%20"},
        {"www.example.org/cursors", "http://www.example.org/cursors"},
        {"WWW.Example.org", "http://WWW.Example.org"},
        {"", nullptr},
        {"example.org", nullptr},
        {"C:\\Windows\\System32\\calc.exe", nullptr},
        {"\\\\server\\share\\setup.exe", nullptr},
        {"file:///C:/Windows/System32/calc.exe", nullptr},
        {"ftp://example.org", nullptr},
        {"mailto:someone@example.org", nullptr},
        {"javascript:alert(1)", nullptr},
        {"calc", nullptr},
        {" https://example.org", nullptr},         // what the shell would trim is no address
        {"http://", nullptr},
        {"www.", nullptr},
        {"https:/example.org", nullptr},
        {"http://example.org/a b", nullptr},
        {"http://example.org/\" --flag", nullptr}, // would end the browser's quoted argument
        {"http://example.org/\r\nx", nullptr},
        {"http://example.org/\tx", nullptr},
        {"http://example.org/caf\xe9", "http://example.org/caf\xe9"}, // ANSI letters stay
    };
    for (const Case &c : cases) {
        CAPTURE(std::string(c.website));
        char out[64];
        // Filling the buffer with 'x' first shows that a refused address leaves an empty string
        // rather than old bytes.
        memset(out, 'x', sizeof out);
        // The return value says whether the address is to be opened; when it is not, the expected
        // text is the empty string.
        bool opened = ComposeWebAddress(c.website, out, sizeof out);
        CHECK(opened == (c.opened != nullptr));
        CHECK(std::string(out) == (c.opened ? c.opened : ""));
    }
}

TEST_CASE("an address that does not fit is not opened, never cut")
{
    // A 20-character prefix plus 40 letters makes 60 characters, which need 61 bytes with the
    // terminating zero.
    std::string longAddress = "https://example.org/" + std::string(40, 'a');
    char out[64];
    CHECK(ComposeWebAddress(longAddress.c_str(), out, 61));
    CHECK(std::string(out) == longAddress);
    CHECK_FALSE(ComposeWebAddress(longAddress.c_str(), out, 60));
    CHECK(out[0] == 0);
    // The "http://" put in front counts too.
    CHECK_FALSE(ComposeWebAddress("www.example.org", out, 22));
    CHECK(ComposeWebAddress("www.example.org", out, 23));
    CHECK(std::string(out) == "http://www.example.org");
    CHECK_FALSE(ComposeWebAddress("www.example.org", out, 3));
    // A zero-sized buffer refuses even a well-formed address.
    CHECK_FALSE(ComposeWebAddress("https://x", out, 0));
}
