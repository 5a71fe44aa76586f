// The installer's user interface languages, and the information and licence texts as each
// of them shows them.
#ifndef POINTWRIGHT_LANGUAGES_H
#define POINTWRIGHT_LANGUAGES_H

#include "core/language.h"
#include "pointwright/text.h"

#include <optional>
#include <string>
#include <vector>

namespace pointwright {

struct InstallerLanguage {
    LanguageCode code;
    const char *name;   // as the text directives spell it
    const char *option; // the inspect --lang value
};

// The seven languages the installer can run in, in the order messages list them.
const std::vector<InstallerLanguage> &InstallerLanguages();

// The language an inspect --lang value names, if any: its code or its name, in any letter
// case, or another name for it (deutsch, fr, fra).
std::optional<InstallerLanguage> InstallerLanguageForOption(const std::string &option);

// The directive keyword ("german") that another name of a language stands for: its two- or
// three-letter code or its name in the language (de, deu, ger, deutsch); null for none.
const char *DirectiveKeywordFor(const std::string &lowercaseName);

// A stored text (in its code page) as the installer running in language shows it.
std::string FilterForLanguage(const std::string &stored, LanguageCode language);

// The lines of a stored information or licence text that hold nothing but a '#' and a word
// that is no directive but within two edits of one (#ifenglsh, #endf) or names a language
// in another way (#ifen, #ifdeutsch): each an error, with the directive meant. Such a line
// would otherwise show its section in every language.
std::vector<std::string> LanguageDirectiveSlips(const std::string &stored,
                                                const TextOrigin &origin);

// What the author of a stored information or licence text should know about its language
// sections: each line where a '#' will be dropped, and the languages in which the text
// comes out empty, so that its page is left out. page names the page ("licence").
std::vector<std::string> LanguageSectionWarnings(const std::string &stored,
                                                 const TextOrigin &origin,
                                                 const std::string &page);

} // namespace pointwright

#endif
