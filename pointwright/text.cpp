/*
 * Turns an author's UTF-8 text into the 8-bit code-page bytes a package stores, and a package's
 * bytes back into UTF-8. It also ranks names by a case-blind edit distance for "did you mean"
 * hints. EncodeAuthorText strips a BOM, decodes strictly, optionally normalises line ends and
 * encodes the whole text at once. Only when that fails does it go character by character to name
 * the line at fault, through Place.
 */
#include "pointwright/text.h"

#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/platform.h"

#include <algorithm>
#include <cstdio>

namespace pointwright {

std::string Place(const TextOrigin &origin, int line) {
    return origin.firstLine > 0 ? origin.where + ":" + std::to_string(line) : origin.where;
}

namespace {

// The ANSI code pages Windows has for the languages the installer serves and their
// neighbours; anything else (UTF-8 above all) the installer's 8-bit texts cannot show.
constexpr int AcceptedCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                                     1252, 1253, 1254, 1255, 1256, 1257, 1258};

std::string Hex(unsigned value, int digits) {
    char buffer[16];
    // Zero-padded uppercase to at least `digits` places: 0xE9 with 2 gives "E9", and wider values
    // keep all their digits.
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// Strict decoding: overlong forms, surrogates and truncated sequences are all refused, since
// each would otherwise reach the package as some character the author never typed.
std::u32string DecodeUtf8(const std::string &utf8, const TextOrigin &origin) {
    std::u32string text;
    text.reserve(utf8.size());
    // bad is npos when all of utf8 decoded; otherwise it is the index of the first refused byte,
    // which the message shows in hex.
    const size_t bad = DecodeUtf8Prefix(utf8, &text);
    if (bad != std::string::npos)
        Fail(Place(origin, origin.firstLine + LineAt(utf8, bad) - 1),
             "invalid UTF-8 (byte 0x" + Hex(static_cast<unsigned char>(utf8[bad]), 2) + ")");
    return text;
}

std::u32string WithCrLf(const std::u32string &text) {
    std::u32string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // CR LF and a lone CR both become one CR LF, and skipping the LF keeps a CR LF from
        // doubling. For example, "a\rb\r\nc\n" becomes "a\r\nb\r\nc\r\n".
        if (text[i] == U'\r') {
            out += U"\r\n";
            if (i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
        } else if (text[i] == U'\n') {
            out += U"\r\n";
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Describe(char32_t c) {
    std::string code = "U+" + Hex(static_cast<unsigned>(c), 4);
    // Control characters, C0 and C1, are shown by code alone so that the message carries nothing
    // invisible; others are shown quoted too, e.g. "'Ω' (U+03A9)".
    return c < 0x20 || (c >= 0x7F && c < 0xA0) ? code : "'" + Utf8Of(c) + "' (" + code + ")";
}

} // namespace

bool IsAcceptedCodePage(int codePage) {
    return std::find(std::begin(AcceptedCodePages), std::end(AcceptedCodePages), codePage) !=
           std::end(AcceptedCodePages);
}

int ParseCodePage(const std::string &text, const std::string &where) {
    int value = 0;
    // At most 6 digits keeps std::stoi from overflowing; a sign, spaces or an empty string are
    // refused.
    bool digits =
        !text.empty() && text.size() <= 6 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits)
        value = std::stoi(text);
    if (!digits || !IsAcceptedCodePage(value)) {
        std::string list;
        for (int page : AcceptedCodePages)
            list += (list.empty() ? "" : ", ") + std::to_string(page);
        Fail(where, "unknown code page '" + text + "' (accepted: " + list + ")");
    }
    return value;
}

std::string EncodeAuthorText(const std::string &utf8, int codePage, const TextOrigin &origin,
                             LineEnds lineEnds) {
    const std::string bom = "\xEF\xBB\xBF";
    // compare on a text shorter than the BOM compares only what is there and differs, so short
    // texts need no size check.
    bool hasBom = utf8.compare(0, bom.size(), bom) == 0;
    std::u32string text = DecodeUtf8(hasBom ? utf8.substr(bom.size()) : utf8, origin);
    if (lineEnds == LineEnds::CrLf)
        text = WithCrLf(text);

    std::string encoded;
    // A NUL in the text encodes to a zero byte, so the encoded result is searched as well; such a
    // text falls through to the scan, which names the NUL's line.
    if (EncodeCodePage(codePage, text, encoded) && encoded.find('\0') == std::string::npos)
        return encoded;

    // Find the first character at fault, one at a time: only the failure pays for this.
    int line = origin.firstLine;
    std::string single;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\0')
            Fail(Place(origin, line), "a NUL character cannot be stored in a text");
        if (!EncodeCodePage(codePage, std::u32string(1, c), single))
            Fail(Place(origin, line),
                 Describe(c) + " cannot be written in code page " + std::to_string(codePage));
        // Counts a CR LF once and a lone CR or LF once each, as WithCrLf groups them, so the line
        // matches the author's file.
        if (c == U'\n' || (c == U'\r' && (i + 1 == text.size() || text[i + 1] != U'\n')))
            ++line;
    }
    // Reached when every character encodes alone but the whole text does not; no character is at
    // fault, so only the origin is named.
    Fail(origin.where, "cannot be written in code page " + std::to_string(codePage));
}

std::string PackageTextToUtf8(const std::string &bytes, int codePage) {
    std::u32string text = DecodeCodePage(codePage, bytes);
    std::string out;
    out.reserve(text.size());
    // CR LF and a lone CR both come out as one LF.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == U'\n')
                ++i;
        } else {
            out += Utf8Of(text[i]);
        }
    }
    return out;
}

std::string LowerAscii(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

size_t EditDistance(const std::string &a, const std::string &b) {
    std::string x = LowerAscii(a), y = LowerAscii(b);
    // d[i][j] is the distance between the first i letters of x and the first j of y. The extra
    // step counts two swapped neighbours as one edit, so "teh" against "the" gives 1, not 2.
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i)
        for (size_t j = 1; j <= y.size(); ++j) {
            size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

std::string DidYouMean(const std::string &word, const std::vector<std::string> &names) {
    std::string best;
    size_t bestDistance = 0;
    for (const std::string &name : names) {
        size_t distance = EditDistance(word, name);
        // Without this, a name differing only in case would score 0 and be dropped as an exact
        // match below.
        if (distance == 0 && word != name)
            distance = 1; // differs only in letter case
        // The strict comparison keeps the earliest of equally near names.
        if (best.empty() || distance < bestDistance)
            best = name, bestDistance = distance;
    }
    // Two slips in a long word, one in a short one: more would suggest unrelated names.
    size_t allowed = word.size() >= 6 ? 2 : 1;
    if (best.empty() || bestDistance == 0 || bestDistance > allowed)
        return std::string();
    return " (did you mean '" + best + "'?)";
}

} // namespace pointwright
