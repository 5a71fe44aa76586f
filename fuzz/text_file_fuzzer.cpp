// pointwright reading an author's text file of hostile bytes: it is refused with a Failure or
// comes back as valid UTF-8, whatever encoding its first bytes claim; guessing its code page
// never reads outside it; and a '#' line is never taken for two things at once.
#include "pointwright/encodings.h"
#include "pointwright/failure.h"
#include "pointwright/languages.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // The first byte picks the code page --text-encoding gives, or none.
    static const int pages[] = {0, 1252, 1250, 1251, 932, 936, 949, 950};
    const int page = size ? pages[data[0] % 8] : 0;
    try {
        std::string text = pointwright::DecodeTextFile(
            bytes, "fuzz", page ? std::optional<int>(page) : std::nullopt);
        if (!pointwright::IsUtf8(text))
            std::abort();
    } catch (const pointwright::Failure &) {
    }
    pointwright::LikelyCodePages(bytes);
    pointwright::DoubleByteCodePagesOf(bytes);
    for (const std::string &slip :
         pointwright::LanguageDirectiveSlips(bytes.c_str(), pointwright::TextOrigin{"fuzz", 1}))
        if (slip.find("did you mean '#") == std::string::npos)
            std::abort();
    return 0;
}
