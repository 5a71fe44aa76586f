#include "pointwright/languages.h"

#include "package/text_filter.h"

namespace pointwright {

namespace {

// The filter reads the installer's one global UI language; pointwright borrows it for a
// single call and must leave it as it found it for whoever reads it next.
class BorrowedUiLanguage {
  public:
    explicit BorrowedUiLanguage(LanguageCode language) : saved_(UiLanguage) {
        UiLanguage = language;
    }
    ~BorrowedUiLanguage() { UiLanguage = saved_; }
    BorrowedUiLanguage(const BorrowedUiLanguage &) = delete;
    BorrowedUiLanguage &operator=(const BorrowedUiLanguage &) = delete;

  private:
    LanguageCode saved_;
};

std::string JoinNames(const std::vector<const char *> &names) {
    std::string joined;
    for (const char *name : names)
        joined += (joined.empty() ? "" : ", ") + std::string(name);
    return joined;
}

} // namespace

const std::vector<InstallerLanguage> &InstallerLanguages() {
    static const std::vector<InstallerLanguage> languages = {
        {LANGUAGE_ENGLISH, "english", "en"}, {LANGUAGE_FRENCH, "french", "fr"},
        {LANGUAGE_GERMAN, "german", "de"},   {LANGUAGE_DUTCH, "dutch", "nl"},
        {LANGUAGE_RUSSIAN, "russian", "ru"}, {LANGUAGE_CHINESE, "chinese", "zh"},
        {LANGUAGE_SERBIAN, "serbian", "sr"}};
    return languages;
}

std::optional<InstallerLanguage> InstallerLanguageForOption(const std::string &option) {
    for (const InstallerLanguage &language : InstallerLanguages())
        if (option == language.option)
            return language;
    return std::nullopt;
}

std::string FilterForLanguage(const std::string &stored, LanguageCode language) {
    std::vector<char> text(stored.begin(), stored.end());
    text.push_back(0);
    BorrowedUiLanguage borrowed(language);
    FilterLanguageText(text.data());
    return std::string(text.data());
}

std::vector<std::string> LanguageSectionWarnings(const std::string &stored,
                                                 const TextOrigin &origin,
                                                 const std::string &page) {
    std::vector<std::string> warnings;

    // Walked the way the filter walks it: a '#' on the rest of a directive's line goes with
    // that line, so only the '#'s the filter drops alone are reported, once for each line.
    int line = origin.firstLine, lastReported = -1;
    for (const char *at = stored.c_str(); *at; ++at) {
        if (*at == '\n') {
            ++line;
        } else if (*at == '#') {
            if (MatchLanguageDirective(at) >= 0) {
                while (at[1] && at[1] != '\n')
                    ++at;
            } else if (line != lastReported) {
                lastReported = line;
                warnings.push_back(
                    (origin.firstLine > 0 ? origin.where + ":" + std::to_string(line)
                                          : origin.where) +
                    ": '#' starts no language directive and will be dropped");
            }
        }
    }

    // A text that is empty as written has no page in any language, and the author knows it.
    if (stored.empty())
        return warnings;
    std::vector<const char *> emptyIn;
    for (const InstallerLanguage &language : InstallerLanguages())
        if (FilterForLanguage(stored, language.code).empty())
            emptyIn.push_back(language.name);
    if (emptyIn.size() == InstallerLanguages().size())
        warnings.push_back(origin.where + ": empty in every language the installer speaks: the " +
                           page + " page will never be shown");
    else if (!emptyIn.empty())
        warnings.push_back(origin.where + ": empty in " + JoinNames(emptyIn) + ": the " + page +
                           " page will not be shown in " +
                           (emptyIn.size() == 1 ? "that language" : "those languages"));
    return warnings;
}

} // namespace pointwright
