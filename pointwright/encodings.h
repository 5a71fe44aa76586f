// The encodings authors' text files come in (UTF-8 with or without a BOM, UTF-16 with one,
// or an ANSI code page), and telling which code page bytes that are not UTF-8 are in.
#ifndef POINTWRIGHT_ENCODINGS_H
#define POINTWRIGHT_ENCODINGS_H

#include <optional>
#include <string>
#include <vector>

namespace pointwright {

// A text file's bytes as UTF-8 (without a BOM): UTF-8, with or without a BOM, and UTF-16
// little or big endian with its BOM are read as they are; anything else only in
// legacyCodePage when one is given (--text-encoding). Otherwise fails naming where and the
// line, saying what the file looks like and how to save it as UTF-8.
std::string DecodeTextFile(const std::string &bytes, const std::string &where,
                           const std::optional<int> &legacyCodePage);

// One character as UTF-8.
std::string Utf8Of(char32_t c);

// Decodes UTF-8 strictly, refusing overlong forms, surrogates, values past U+10FFFF and
// truncated sequences: appends the characters to out (when given) up to the first byte that
// starts no character, and returns that byte's offset, or npos when there is none.
size_t DecodeUtf8Prefix(const std::string &utf8, std::u32string *out);

// The line (from 1) the byte at offset stands on; LF, CR LF and a lone CR each end one.
int LineAt(const std::string &bytes, size_t offset);

// True when bytes are valid UTF-8 throughout (a BOM counts as such).
bool IsUtf8(const std::string &bytes);

// What 8-bit text in some ANSI code page most likely is: the accepted code pages in which
// the bytes read as text, the likeliest first (empty for text that is all ASCII).
// Double-byte code pages come first when the bytes form their usual characters.
std::vector<int> LikelyCodePages(const std::string &bytes);

// The double-byte code pages (932, 936, 949, 950) in which bytes form only valid characters,
// with at least one double-byte character among them.
std::vector<int> DoubleByteCodePagesOf(const std::string &bytes);

// The accepted code pages that can hold every one of texts (UTF-8) exactly, in the order an
// author most likely wants them.
std::vector<int> CodePagesHolding(const std::vector<std::string> &texts);

// "Windows-1252 (Western European)", "Shift-JIS (Japanese, code page 932)" and the like.
std::string CodePageName(int codePage);

// "1250", "936 or 950", "1250, 1257 or 1252".
std::string CodePageList(const std::vector<int> &codePages);

} // namespace pointwright

#endif
