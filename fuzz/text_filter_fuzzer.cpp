// The language filter on hostile text: the result is never longer than the input and never
// holds a '#', in every UI language.
#include "core/language.h"
#include "package/text_filter.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the UI language; the rest is the text up to its first NUL.
    static const LanguageCode languages[] = {LANGUAGE_ENGLISH, LANGUAGE_FRENCH, LANGUAGE_GERMAN,
                                             LANGUAGE_DUTCH,   LANGUAGE_RUSSIAN, LANGUAGE_CHINESE,
                                             LANGUAGE_SERBIAN};
    UiLanguage = languages[data[0] % 7];
    char *text = static_cast<char *>(std::malloc(size));
    std::memcpy(text, data + 1, size - 1);
    text[size - 1] = 0;
    size_t before = std::strlen(text);
    FilterLanguageText(text);
    size_t after = std::strlen(text);
    if (after > before || std::strchr(text, '#'))
        std::abort();
    std::free(text);
    return 0;
}
