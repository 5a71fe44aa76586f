#include "pages/web_address.h"

// Only text is folded to lower case, so prefix must be lower case; text's terminator never matches
// a prefix character.
static bool StartsWithNoCase(const char *text, const char *prefix)
{
    for (; *prefix; text++, prefix++) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != *prefix)
            return false;
    }
    return true;
}

static unsigned int SchemeLength(const char *website)
{
    if (StartsWithNoCase(website, "http://"))
        return 7;
    if (StartsWithNoCase(website, "https://"))
        return 8;
    return 0;
}

bool ComposeWebAddress(const char *website, char *out, unsigned int size)
{
    if (!size)
        return false;
    out[0] = 0;
    unsigned int scheme = SchemeLength(website);
    const char *prefix = "";
    if (!scheme) {
        if (!StartsWithNoCase(website, "www."))
            return false;
        prefix = "http://";
        scheme = 4;
    }
    // Something must follow the scheme or "www.".
    if (!website[scheme])
        return false;
    unsigned int length = 0;
    const char *parts[2] = {prefix, website};
    for (int part = 0; part < 2; part++) {
        for (const char *c = parts[part]; *c; c++) {
            unsigned char byte = (unsigned char)*c;
            // Keeps a byte for the terminator: size 10 holds at most nine characters.
            if (byte <= ' ' || byte == '"' || byte == 0x7f || length + 1 >= size) {
                out[0] = 0;
                return false;
            }
            out[length++] = *c;
        }
    }
    out[length] = 0;
    return true;
}
