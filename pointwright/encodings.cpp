/*
 * Converts text files to UTF-8 and reasons about Windows code pages. DecodeTextFile follows byte
 * order marks, refuses UTF-32 and BOM-less UTF-16, and passes valid UTF-8 through. Otherwise it
 * decodes a given legacy page, or fails with advice naming the page LikelyCodePages ranks first.
 * That ranking scores double-byte pages by how many characters fall in each page's everyday
 * ranges, and single-byte pages by how plausible the decoded words look. CodePagesHolding lists
 * the pages able to encode a set of UTF-8 texts, and DecodeUtf8Prefix is the validator the UTF-8
 * checks share.
 */
#include "pointwright/encodings.h"

#include "package/names.h"
#include "pointwright/failure.h"
#include "pointwright/platform.h"
#include "pointwright/text.h"

#include <algorithm>
#include <cstdio>

namespace pointwright {

// Callers pass valid code points; the range is not checked here. U+00E9 gives 0xC3 0xA9: 0xC0 |
// (0xE9 >> 6), then 0x80 | (0xE9 & 0x3F).
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Returns the offset of the first byte that does not start a valid sequence, or npos when all of
// it is valid. out, when given, receives the code points decoded before that point.
size_t DecodeUtf8Prefix(const std::string &utf8, std::u32string *out) {
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up lie
        // beyond U+10FFFF. Both are rejected at once, as are stray continuation bytes 0x80 to
        // 0xBF.
        int trail = lead < 0x80                    ? 0
                    : lead >= 0xC2 && lead <= 0xDF ? 1
                    : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                   : -1;
        if (trail < 0 || i + trail >= utf8.size())
            return i;
        // The lead keeps 5, 4 or 3 payload bits for one, two or three trailing bytes: 0x3F >>
        // trail gives 0x1F, 0x0F or 0x07.
        char32_t c = trail == 0 ? lead : lead & (0x3F >> trail);
        for (int k = 1; k <= trail; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return i;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Catches what the lead ranges let through: overlong three- and four-byte forms (E0 80 80
        // decodes to 0, below 0x800), values past U+10FFFF from F4, and the UTF-16 surrogate
        // range.
        if (c < minimum[trail] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        if (out)
            out->push_back(c);
        i += 1 + trail;
    }
    return std::string::npos;
}

int LineAt(const std::string &bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    return line;
}

namespace {

std::string Hex2(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string DecodeUtf16(const std::string &bytes, size_t start, bool bigEndian,
                        const std::string &where) {
    if ((bytes.size() - start) % 2)
        Fail(where, "is UTF-16 but ends in half a character (an odd number of bytes)");
    std::string out;
    out.reserve(bytes.size());
    int line = 1;
    for (size_t i = start; i < bytes.size(); i += 2) {
        auto unit = [&](size_t at) {
            unsigned char a = static_cast<unsigned char>(bytes[at]),
                          b = static_cast<unsigned char>(bytes[at + 1]);
            return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
        };
        char32_t c = unit(i);
        // A high surrogate joins the next unit only if that unit is a low one. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // Any surrogate left here is unpaired, including a high one in the last unit; line counts
        // LF only, for the message.
        if (c >= 0xD800 && c <= 0xDFFF)
            Fail(where + ":" + std::to_string(line),
                 "is UTF-16 but holds half of a surrogate pair, which is no character");
        if (c == '\n')
            ++line;
        out += Utf8Of(c);
    }
    return out;
}

// UTF-16 saved without its BOM shows as text with a NUL in every other byte.
bool LooksLikeBomlessUtf16(const std::string &bytes) {
    // The sample is at most the first 4096 bytes, rounded down to an even count so that every pair
    // is whole.
    size_t even = 0, odd = 0, sample = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
    for (size_t i = 0; i < sample; i += 2) {
        even += bytes[i] == 0;
        odd += bytes[i + 1] == 0;
    }
    // Mostly-ASCII UTF-16 puts its NULs on one side. At least 40% of the pairs must have a NUL
    // there (100 bytes need 20), none may have one on the other side, and at least four bytes must
    // be sampled.
    return sample >= 4 && std::max(even, odd) * 10 >= sample / 2 * 4 && std::min(even, odd) == 0;
}

std::string SaveAdvice(const std::vector<int> &likely) {
    std::string advice = "save it as UTF-8 (in Notepad: File, Save As, Encoding UTF-8)";
    if (likely.empty())
        return advice;
    return "it looks like " + CodePageName(likely.front()) + ": " + advice +
           ", or give --text-encoding " + std::to_string(likely.front());
}

// The scripts a letter belongs to, for telling the single-byte code pages apart.
enum Script { NONE, LATIN, CYRILLIC, GREEK, HEBREW, ARABIC, THAI };

Script ScriptOf(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return LATIN;
    // Latin-1 and Latin Extended letters count as Latin. The exceptions are × (0xD7) and ÷ (0xF7),
    // which lie among them but are signs. ª, º and ƒ count too.
    if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || c == 0x192 || c == 0xAA ||
        c == 0xBA || (c >= 0x1E00 && c <= 0x1EFF))
        return LATIN;
    if (c >= 0x400 && c <= 0x4FF)
        return CYRILLIC;
    if (c >= 0x370 && c <= 0x3FF)
        return GREEK;
    if (c >= 0x5D0 && c <= 0x5EA)
        return HEBREW;
    if (c >= 0x620 && c <= 0x64A)
        return ARABIC;
    if (c >= 0xE01 && c <= 0xE4E)
        return THAI;
    return NONE;
}

// How plausible the text is as words of one script each: every letter beyond ASCII counts
// for, a symbol inside a word, a word that mixes scripts, a long word of accented Latin
// letters alone (what Cyrillic looks like read as Latin) and any byte the code page does
// not define count against.
int SingleByteScore(const std::u32string &text) {
    int score = 0;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = text[i];
        if (c == 0xFFFD || (c >= 0x80 && c <= 0x9F))
            score -= 8;
        if (ScriptOf(c) == NONE) {
            ++i;
            continue;
        }
        size_t end = i;
        int ascii = 0, beyond = 0, inner = 0;
        Script first = ScriptOf(c);
        bool mixed = false;
        // A word: letters, and symbols between letters (what a wrong code page makes of one).
        while (end < text.size()) {
            Script script = ScriptOf(text[end]);
            if (script == NONE) {
                // A non-ASCII symbol stays in the word only when a letter follows it; ASCII
                // punctuation, spaces and U+FFFD end the word.
                bool between = text[end] >= 0x80 && end + 1 < text.size() &&
                               ScriptOf(text[end + 1]) != NONE && text[end] != 0xFFFD;
                if (!between)
                    break;
                ++inner;
            } else {
                mixed = mixed || script != first;
                (text[end] < 0x80 ? ascii : beyond)++;
            }
            ++end;
        }
        // Four Cyrillic letters score 4. "ÀÉÎÕ" scores 4 and then loses 8 as accented Latin alone,
        // ending at -4. A symbol inside a word costs 3, and mixing scripts costs 4.
        score += beyond - 3 * inner - (mixed ? 4 : 0);
        if (first == LATIN && !mixed && ascii == 0 && beyond >= 3)
            score -= 2 * beyond;
        i = end;
    }
    return score;
}

// The share of a double-byte text's characters beyond ASCII that lie where the code page
// keeps its everyday characters (kana, the first level of ideographs, Hangul, punctuation),
// in thousandths.
int DoubleByteScore(const std::string &bytes, int codePage) {
    int beyond = 0, core = 0;
    for (size_t i = 0; i < bytes.size();) {
        // Steps character by character as the code page splits the bytes, so a trail byte is never
        // taken for a lead.
        unsigned size = CharacterSize(static_cast<unsigned>(codePage), bytes.c_str() + i);
        if (size == 0) { // a NUL inside the bytes
            ++i;
            continue;
        }
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        unsigned char trail = size == 2 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        i += size;
        if (lead < 0x80)
            continue;
        ++beyond;
        if (size != 2)
            continue;
        bool usual = false;
        switch (codePage) {
        case 932: usual = (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
                          (lead >= 0xE0 && lead <= 0xEA);
            break;
        case 936: usual = ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7)) &&
                          trail >= 0xA1;
            break;
        case 949: usual = ((lead >= 0xA1 && lead <= 0xAC) || (lead >= 0xB0 && lead <= 0xC8)) &&
                          trail >= 0xA1;
            break;
        case 950: usual = lead >= 0xA1 && lead <= 0xC6;
            break;
        }
        core += usual;
    }
    // Four characters beyond ASCII, three of them in the usual ranges, give 750: just enough for
    // LikelyCodePages to list the page first. No such characters give 0.
    return beyond ? core * 1000 / beyond : 0;
}

// These orders settle ties. Stable sorts keep them among equal scores, and CodePagesHolding tries
// the single-byte pages in this order, 1252 first.
constexpr int DoubleBytePages[] = {936, 950, 949, 932};
constexpr int SingleBytePages[] = {1252, 1250, 1251, 1257, 1254, 1253, 1255, 1256, 1258, 874};

} // namespace

bool IsUtf8(const std::string &bytes) {
    return DecodeUtf8Prefix(bytes, nullptr) == std::string::npos;
}

std::vector<int> DoubleByteCodePagesOf(const std::string &bytes) {
    std::vector<int> pages;
    for (int page : DoubleBytePages) {
        bool valid = true, pairs = false;
        for (size_t i = 0; i < bytes.size() && valid;) {
            unsigned char lead = static_cast<unsigned char>(bytes[i]);
            // A NUL byte is stepped over as one byte, since CharacterSize gives 0 for it.
            unsigned size = bytes[i] ? CharacterSize(static_cast<unsigned>(page), bytes.c_str() + i) : 1;
            // A byte of its own above 0x7F must be one the code page defines alone: in 932
            // the half-width katakana, in the others none but 0x80 (936's euro sign).
            if (size == 1 && lead >= 0x80)
                valid = page == 932 ? lead >= 0xA1 && lead <= 0xDF : page == 936 && lead == 0x80;
            pairs = pairs || size == 2;
            i += size;
        }
        // A page qualifies only if every lone high byte is allowed and at least one pair was
        // formed, so ASCII-only text never qualifies.
        if (valid && pairs)
            pages.push_back(page);
    }
    return pages;
}

std::vector<int> LikelyCodePages(const std::string &bytes) {
    // ASCII-only text reads the same in every page, so there is nothing to suggest.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {};
    std::vector<int> likely;
    std::vector<std::pair<int, int>> doubleByte; // score, page
    for (int page : DoubleByteCodePagesOf(bytes))
        doubleByte.emplace_back(DoubleByteScore(bytes, page), page);
    // Equal shares are common, as the pages' usual ranges overlap: Korean keeps its Hangul
    // to lead bytes 0xB0 to 0xC8, where Chinese text spreads over 0xB0 to 0xF7.
    bool hangulLeads = true;
    // Checks the lead of each character that 949 reads as a pair, skipping its trail byte; one
    // lead outside 0xA1 to 0xC8 clears the flag.
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 && CharacterSize(949, bytes.c_str() + i) == 2) {
            hangulLeads = hangulLeads && c >= 0xA1 && c <= 0xC8;
            ++i;
        }
    }
    std::stable_sort(doubleByte.begin(), doubleByte.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        // Ties go to 949 only when every pair's lead fits it; otherwise the stable sort keeps the
        // DoubleBytePages order.
        return hangulLeads && a.second == 949 && b.second != 949;
    });
    std::vector<std::pair<int, int>> singleByte;
    for (int page : SingleBytePages)
        singleByte.emplace_back(SingleByteScore(DecodeCodePage(page, bytes)), page);
    std::stable_sort(singleByte.begin(), singleByte.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    // Double-byte text is told by most of its characters being the usual ones; below that,
    // bytes that merely happen to pair up are single-byte text.
    for (const auto &[score, page] : doubleByte)
        if (score >= 750)
            likely.push_back(page);
    // When no double-byte page reached 750, the best single-byte page is listed whatever its
    // score; after that, only non-negative scores join.
    for (const auto &[score, page] : singleByte)
        if (score >= 0 || likely.empty())
            likely.push_back(page);
    for (const auto &[score, page] : doubleByte)
        if (score < 750)
            likely.push_back(page);
    return likely;
}

std::vector<int> CodePagesHolding(const std::vector<std::string> &texts) {
    std::u32string all;
    for (const std::string &text : texts) {
        // Any text that is not valid UTF-8 makes the result empty; the rest are checked as one
        // string, joined with LF.
        if (DecodeUtf8Prefix(text, &all) != std::string::npos)
            return {};
        all.push_back(U'\n');
    }
    // Kana are Japanese and Hangul Korean; other ideographs go to Chinese first.
    bool kana = false, hangul = false;
    for (char32_t c : all) {
        kana = kana || (c >= 0x3040 && c <= 0x30FF);
        hangul = hangul || (c >= 0xAC00 && c <= 0xD7A3);
    }
    std::vector<int> order(std::begin(SingleBytePages), std::end(SingleBytePages));
    // Pages suggested by kana or Hangul go ahead of the other double-byte pages, and the find
    // keeps each page once. With kana, the order after the single-byte pages is 932, 936, 950,
    // 949.
    for (int page : {kana ? 932 : 0, hangul ? 949 : 0, 936, 950, 932, 949})
        if (page && std::find(order.begin(), order.end(), page) == order.end())
            order.push_back(page);
    std::vector<int> holding;
    std::string ignored;
    for (int page : order)
        if (EncodeCodePage(page, all, ignored))
            holding.push_back(page);
    return holding;
}

std::string CodePageName(int codePage) {
    switch (codePage) {
    case 874: return "Windows-874 (Thai)";
    case 932: return "Shift-JIS (Japanese, code page 932)";
    case 936: return "GBK (simplified Chinese, code page 936)";
    case 949: return "UHC (Korean, code page 949)";
    case 950: return "Big5 (traditional Chinese, code page 950)";
    case 1250: return "Windows-1250 (Central European)";
    case 1251: return "Windows-1251 (Cyrillic)";
    case 1252: return "Windows-1252 (Western European)";
    case 1253: return "Windows-1253 (Greek)";
    case 1254: return "Windows-1254 (Turkish)";
    case 1255: return "Windows-1255 (Hebrew)";
    case 1256: return "Windows-1256 (Arabic)";
    case 1257: return "Windows-1257 (Baltic)";
    case 1258: return "Windows-1258 (Vietnamese)";
    default: return "code page " + std::to_string(codePage);
    }
}

std::string CodePageList(const std::vector<int> &codePages) {
    std::string list;
    // {1250, 1257, 936} gives "1250, 1257 or 936"; a single page stands alone, and an empty list
    // gives an empty string.
    for (size_t i = 0; i < codePages.size(); ++i)
        list += (i == 0 ? "" : i + 1 == codePages.size() ? " or " : ", ") +
                std::to_string(codePages[i]);
    return list;
}

std::string DecodeTextFile(const std::string &bytes, const std::string &where,
                           const std::optional<int> &legacyCodePage) {
    auto startsWith = [&](const char *bom, size_t length) {
        return bytes.size() >= length && bytes.compare(0, length, bom, length) == 0;
    };
    // The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so it must be tested first.
    if (startsWith("\xFF\xFE\0\0", 4) || startsWith("\0\0\xFE\xFF", 4))
        Fail(where, "is UTF-32, which pointwright does not read: save it as UTF-8");
    if (startsWith("\xFF\xFE", 2))
        return DecodeUtf16(bytes, 2, false, where);
    if (startsWith("\xFE\xFF", 2))
        return DecodeUtf16(bytes, 2, true, where);
    // A UTF-8 mark is dropped from the result, and start also records that one was present, for
    // the checks and messages below.
    size_t start = startsWith("\xEF\xBB\xBF", 3) ? 3 : 0;
    // Its NULs make it valid UTF-8 when all it holds is ASCII.
    if (start == 0 && LooksLikeBomlessUtf16(bytes))
        Fail(where, "looks like UTF-16 without a byte order mark: save it as UTF-8 (or as "
                    "UTF-16 with its mark, Notepad's \"Unicode\")");
    size_t bad = DecodeUtf8Prefix(bytes.substr(start), nullptr);
    if (bad == std::string::npos)
        return bytes.substr(start);
    std::string place = where + ":" + std::to_string(LineAt(bytes, start + bad));
    // A given legacy page applies only to text without a mark. It refuses bytes that decode to
    // U+FFFD, and NUL, which no stored text can hold.
    if (start == 0 && legacyCodePage) {
        std::u32string text = DecodeCodePage(*legacyCodePage, bytes);
        for (size_t i = 0, line = 1; i < text.size(); ++i) {
            if (text[i] == U'\uFFFD' || text[i] == 0)
                Fail(where + ":" + std::to_string(line),
                     text[i] ? "holds a byte that is no character in code page " +
                                   std::to_string(*legacyCodePage)
                             : std::string("a NUL character cannot be stored in a text"));
            if (text[i] == '\n')
                ++line;
        }
        std::string out;
        for (char32_t c : text)
            out += Utf8Of(c);
        return out;
    }
    std::string problem = "not UTF-8 (byte " + Hex2(static_cast<unsigned char>(bytes[start + bad])) + ")";
    // A UTF-8 mark followed by broken UTF-8 is not legacy text, so no code page is suggested.
    if (start == 3)
        Fail(place, problem + ", though it starts with a UTF-8 byte order mark");
    Fail(place, problem + "; " + SaveAdvice(LikelyCodePages(bytes)));
}

} // namespace pointwright
