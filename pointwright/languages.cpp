#include "pointwright/languages.h"

#include "package/text_filter.h"

#include <cstring>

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

namespace {

// Other names of each language an author may reach for: ISO 639 codes, the language's own
// name in ASCII, and the usual spelling where the filter's differs.
struct Alias {
    const char *name, *keyword;
};
constexpr Alias Aliases[] = {
    {"en", "english"},     {"eng", "english"},   {"fr", "french"},      {"fra", "french"},
    {"fre", "french"},     {"francais", "french"}, {"it", "italian"},   {"ita", "italian"},
    {"italiano", "italian"}, {"es", "spanish"},  {"spa", "spanish"},    {"espanol", "spanish"},
    {"de", "german"},      {"deu", "german"},    {"ger", "german"},     {"deutsch", "german"},
    {"cs", "czech"},       {"ces", "czech"},     {"cze", "czech"},      {"cesky", "czech"},
    {"cestina", "czech"},  {"nl", "dutch"},      {"nld", "dutch"},      {"dut", "dutch"},
    {"nederlands", "dutch"}, {"no", "norwegian"}, {"nb", "norwegian"},  {"nor", "norwegian"},
    {"norsk", "norwegian"}, {"fi", "finnish"},   {"fin", "finnish"},    {"suomi", "finnish"},
    {"da", "danish"},      {"dan", "danish"},    {"dansk", "danish"},   {"pt", "portuguese"},
    {"por", "portuguese"}, {"portugues", "portuguese"}, {"ru", "russian"}, {"rus", "russian"},
    {"russkiy", "russian"}, {"russkij", "russian"}, {"sv", "swedish"},  {"swe", "swedish"},
    {"svenska", "swedish"}, {"zh", "chinese"},   {"zho", "chinese"},    {"chi", "chinese"},
    {"zhongwen", "chinese"}, {"bg", "bulgarian"}, {"bul", "bulgarian"}, {"el", "greek"},
    {"ell", "greek"},      {"gre", "greek"},     {"he", "hebrew"},      {"heb", "hebrew"},
    {"iw", "hebrew"},      {"hu", "hungarian"},  {"hun", "hungarian"},  {"magyar", "hungarian"},
    {"ja", "japanese"},    {"jpn", "japanese"},  {"nihongo", "japanese"}, {"ko", "korean"},
    {"kor", "korean"},     {"pl", "polish"},     {"pol", "polish"},     {"polski", "polish"},
    {"sr", "serbian"},     {"srp", "serbian"},   {"srpski", "serbian"}, {"sk", "slovak"},
    {"slk", "slovak"},     {"slo", "slovak"},    {"slovensky", "slovak"}, {"sl", "slovenian"},
    {"slv", "slovenian"},  {"slovenscina", "slovenian"}, {"slovene", "slovenian"},
    {"uk", "ukrenian"},    {"ukr", "ukrenian"},  {"ukrainian", "ukrenian"}};

} // namespace

const char *DirectiveKeywordFor(const std::string &lowercaseName) {
    for (const Alias &alias : Aliases)
        if (lowercaseName == alias.name)
            return alias.keyword;
    return nullptr;
}

std::optional<InstallerLanguage> InstallerLanguageForOption(const std::string &option) {
    const std::string name = LowerAscii(option);
    const char *keyword = DirectiveKeywordFor(name);
    for (const InstallerLanguage &language : InstallerLanguages())
        if (name == language.option || name == language.name ||
            (keyword && std::string(keyword) == language.name))
            return language;
    return std::nullopt;
}

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The directive a '#' line was meant to be, or empty. line starts at its '#' and runs to its
// end (without the line feed). Only a line of one word is read: a '#' in running text
// ("# done", "#1 first") is no slip.
std::string MeantDirective(const std::string &line) {
    size_t at = 1;
    auto letters = [&] {
        std::string word;
        while (at < line.size() && line[at] == ' ')
            ++at;
        while (at < line.size() && IsAsciiLetter(line[at]))
            word += line[at++];
        return LowerAscii(word);
    };
    std::string word = letters();
    if (word == "if" || word == "ifdef")
        word += letters();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
        ++at;
    if (word.empty() || at != line.size())
        return std::string();
    for (const char *prefix : {"ifdef", "if"})
        if (word.compare(0, std::strlen(prefix), prefix) == 0)
            if (const char *keyword = DirectiveKeywordFor(word.substr(std::strlen(prefix))))
                return "#" + std::string(prefix) + keyword;
    std::vector<std::string> directives = {"endif"};
    // In the filter's order, so that a tie goes to the directive it would try first.
    for (const char *prefix : {"if", "ifdef"})
        for (int code = 1; code < LANGUAGE_KEYWORD_COUNT; ++code)
            if (const char *keyword = LanguageKeyword(code))
                directives.push_back(prefix + std::string(keyword));
    std::string best;
    size_t bestDistance = 0;
    for (const std::string &directive : directives) {
        size_t distance = EditDistance(word, directive);
        if (best.empty() || distance < bestDistance)
            best = directive, bestDistance = distance;
    }
    return bestDistance <= (word.size() >= 5 ? 2u : 1u) ? "#" + best : std::string();
}

} // namespace

std::vector<std::string> LanguageDirectiveSlips(const std::string &stored,
                                                const TextOrigin &origin) {
    std::vector<std::string> slips;
    int line = origin.firstLine;
    for (size_t start = 0; start < stored.size(); ++line) {
        size_t end = stored.find('\n', start);
        if (end == std::string::npos)
            end = stored.size();
        size_t hash = stored.find_first_not_of(" \t", start);
        if (hash < end && stored[hash] == '#' && MatchLanguageDirective(stored.c_str() + hash) < 0) {
            std::string written = stored.substr(hash, end - hash);
            std::string meant = MeantDirective(written);
            while (!written.empty() && (written.back() == '\r' || written.back() == ' '))
                written.pop_back();
            if (!meant.empty())
                slips.push_back(Place(origin, line) + ": '" + written +
                                "' is not a language directive (did you mean '" + meant + "'?)");
        }
        start = end + 1;
    }
    return slips;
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
                warnings.push_back(Place(origin, line) +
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
