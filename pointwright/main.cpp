// pointwright: makes cursor library installers, and reads them back.
#include "pointwright/build.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"
#include "pointwright/languages.h"
#include "pointwright/library.h"
#include "pointwright/package_reader.h"
#include "pointwright/platform.h"
#include "pointwright/preview.h"
#include "pointwright/text.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pointwright;

namespace {

const char Usage[] = "usage:\n"
                     "  pointwright build LIBRARY.txt -o OUT.exe [--stub STUB.exe] [--codepage N]\n"
                     "  pointwright build --title T [--subtitle S] [--author A] [--website W]\n"
                     "                    [--about FILE] [--information FILE] [--licence FILE]\n"
                     "                    [--codepage N] --cursor FILE [--cursor FILE ...]\n"
                     "                    -o OUT.exe [--stub STUB.exe]\n"
                     "  pointwright inspect INSTALLER.exe [--codepage N]\n"
                     "                      [--lang en|fr|de|nl|ru|zh|sr]\n"
                     "  pointwright extract INSTALLER.exe FOLDER [--codepage N]\n"
                     "  pointwright preview LIBRARY.txt|INSTALLER.exe -o SHEET.png [--codepage N]\n"
                     "                      [--rows N] [--font FILE] [--steps FOLDER]\n"
                     "\n"
                     "preview draws the welcome page's list item (67 x 88 pixels: picture, name,\n"
                     "kind) for every cursor the installer lists, in its order, as the English\n"
                     "installer does. The items fill columns of N (--rows; by default the square\n"
                     "root of the count, rounded up) from top to bottom, the columns running\n"
                     "left to right, as in the installer's list. A file ending in .exe is read\n"
                     "as an installer, any other as a library description. The names are drawn\n"
                     "9 pixels high in --font FILE, else in what fontconfig gives for Tahoma.\n"
                     "With --steps, each animated cursor's steps are also drawn, 32 to a row, each\n"
                     "with the time it shows, into FOLDER/NAME.png.\n"
                     "pointwright.exe has no preview: it is in the native build only.\n";

enum { EXIT_FAILED = 1, EXIT_USAGE = 2 };

struct UsageError {
    std::string message;
};

// Options in "--name value" or "--name=value" form, in the order given; everything else is
// a positional argument.
struct CommandLine {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> positional;
};

CommandLine ParseArguments(const std::vector<std::string> &arguments, size_t first,
                           const std::vector<std::string> &known) {
    CommandLine line;
    for (size_t i = first; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-') {
            line.positional.push_back(argument);
            continue;
        }
        std::string name = argument, value;
        size_t equals = argument.find('=');
        bool inlineValue = equals != std::string::npos;
        if (inlineValue) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        bool isKnown = false;
        for (const std::string &option : known)
            isKnown = isKnown || option == name;
        if (!isKnown)
            throw UsageError{"unknown option '" + name + "'"};
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                throw UsageError{name + " needs a value"};
            value = arguments[++i];
        }
        line.options.emplace_back(name, value);
    }
    return line;
}

std::optional<int> CodePageOption(const CommandLine &line) {
    std::optional<int> codePage;
    for (const auto &[name, value] : line.options)
        if (name == "--codepage")
            codePage = ParseCodePage(value, "--codepage");
    return codePage;
}

fs::path DefaultStub(const char *argv0) {
    fs::path beside = ProgramPath(argv0).parent_path() / "fernhold-stub.exe";
#ifdef POINTWRIGHT_DEFAULT_STUB
    fs::path configured = PathFromUtf8(POINTWRIGHT_DEFAULT_STUB);
    std::error_code error;
    if (fs::exists(configured, error) || !fs::exists(beside, error))
        return configured;
#endif
    return beside;
}

int Build(const std::vector<std::string> &arguments, const char *argv0) {
    const std::vector<std::string> known = {"-o",      "--output",      "--stub",    "--codepage",
                                            "--title", "--subtitle",    "--author",  "--website",
                                            "--about", "--information", "--licence", "--cursor"};
    CommandLine line = ParseArguments(arguments, 1, known);
    BuildRequest request;
    request.codePage = CodePageOption(line);
    request.stub = DefaultStub(argv0);

    bool fromOptions = false;
    std::string outputGiven;
    LibrarySource fromFlags;
    fromFlags.where = "command line";
    for (const auto &[name, value] : line.options) {
        if (name == "-o" || name == "--output") {
            outputGiven = value;
        } else if (name == "--stub") {
            request.stub = PathFromUtf8(value);
        } else if (name == "--cursor") {
            fromFlags.cursors.push_back(PathFromUtf8(value));
            fromOptions = true;
        } else if (name != "--codepage") {
            int text = 0;
            while (text < TEXT_COUNT &&
                   name != std::string("--") + TextKeyName(static_cast<PackageText>(text)))
                ++text;
            if (text == TEXT_COUNT) // every known option is handled above or is a text
                continue;
            if (fromFlags.texts[text].given)
                throw UsageError{name + " is given twice"};
            if (text == TEXT_ABOUT || text == TEXT_INFORMATION || text == TEXT_AGREEMENT)
                fromFlags.texts[text] = ReadAuthorTextFile(PathFromUtf8(value));
            else
                fromFlags.texts[text] = AuthorText{value, TextOrigin{name, 0}, true};
            fromOptions = true;
        }
    }
    if (outputGiven.empty())
        throw UsageError{"build needs -o OUT.exe"};
    request.output = PathFromUtf8(outputGiven);

    if (line.positional.size() > 1)
        throw UsageError{"build takes one library description, not " +
                         std::to_string(line.positional.size())};
    if (line.positional.size() == 1 && fromOptions)
        throw UsageError{
            "give either a library description or --title and --cursor options, not both"};
    if (line.positional.empty() && !fromOptions)
        throw UsageError{"build needs a library description, or --title and --cursor options"};
    request.library = line.positional.empty()
                          ? fromFlags
                          : ReadLibraryDescription(PathFromUtf8(line.positional[0]));

    for (const std::string &warning : BuildInstaller(request))
        std::fprintf(stderr, "pointwright: warning: %s\n", warning.c_str());
    return 0;
}

std::optional<InstallerLanguage> LanguageOption(const CommandLine &line) {
    std::optional<InstallerLanguage> language;
    for (const auto &[name, value] : line.options) {
        if (name != "--lang")
            continue;
        language = InstallerLanguageForOption(value);
        if (!language) {
            std::string accepted;
            for (const InstallerLanguage &known : InstallerLanguages())
                accepted += (accepted.empty() ? "" : ", ") + std::string(known.option);
            throw UsageError{"--lang: unknown language '" + value + "' (use one of " +
                             accepted + ")"};
        }
    }
    return language;
}

int Inspect(const std::vector<std::string> &arguments) {
    CommandLine line = ParseArguments(arguments, 1, {"--codepage", "--lang"});
    if (line.positional.size() != 1)
        throw UsageError{"inspect takes one installer"};
    int codePage = CodePageOption(line).value_or(DEFAULT_CODE_PAGE);
    std::optional<InstallerLanguage> language = LanguageOption(line);
    LoadedPackage package(PathFromUtf8(line.positional[0]));
    std::string report = DescribePackage(package, codePage, language);
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}

int Extract(const std::vector<std::string> &arguments) {
    CommandLine line = ParseArguments(arguments, 1, {"--codepage"});
    if (line.positional.size() != 2)
        throw UsageError{"extract takes an installer and a folder"};
    int codePage = CodePageOption(line).value_or(DEFAULT_CODE_PAGE);
    std::string where = line.positional[0];
    LoadedPackage package(PathFromUtf8(where));
    ExtractPackage(package, codePage, PathFromUtf8(line.positional[1]));
    std::string unlisted = UnlistedNote(package);
    if (!unlisted.empty())
        std::fprintf(stderr, "pointwright: warning: %s: %s; extract leaves them out too\n",
                     where.c_str(), unlisted.c_str());
    return 0;
}

int Preview(const std::vector<std::string> &arguments) {
    CommandLine line = ParseArguments(arguments, 1, {"-o", "--output", "--codepage", "--rows",
                                                     "--font", "--steps"});
    if (line.positional.size() != 1)
        throw UsageError{"preview takes one library description or installer"};
    PreviewRequest request;
    request.input = PathFromUtf8(line.positional[0]);
    request.codePage = CodePageOption(line);
    std::string output;
    for (const auto &[name, value] : line.options) {
        if (name == "-o" || name == "--output") {
            output = value;
        } else if (name == "--font") {
            request.font = PathFromUtf8(value);
        } else if (name == "--steps") {
            request.steps = PathFromUtf8(value);
        } else if (name == "--rows") {
            bool digits = !value.empty() && value.size() <= 6 &&
                          value.find_first_not_of("0123456789") == std::string::npos;
            request.rows = digits ? std::stoi(value) : 0;
            if (request.rows <= 0)
                throw UsageError{"--rows: '" + value + "' is not a positive whole number"};
        }
    }
    if (output.empty())
        throw UsageError{"preview needs -o SHEET.png"};
    request.output = PathFromUtf8(output);
    for (const std::string &warning : WritePreviewSheet(request))
        std::fprintf(stderr, "pointwright: warning: %s\n", warning.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    try {
        std::string command = arguments.empty() ? "" : arguments[0];
        if (command == "build")
            return Build(arguments, argc > 0 ? argv[0] : nullptr);
        if (command == "inspect")
            return Inspect(arguments);
        if (command == "extract")
            return Extract(arguments);
        if (command == "preview")
            return Preview(arguments);
        if (command == "help" || command == "--help" || command == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        throw UsageError{command.empty() ? "no command given"
                                         : "unknown command '" + command + "'"};
    } catch (const UsageError &error) {
        std::fprintf(stderr, "pointwright: %s (see pointwright --help)\n", error.message.c_str());
        return EXIT_USAGE;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "pointwright: %s\n", failure.what());
        return EXIT_FAILED;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pointwright: %s\n", error.what());
        return EXIT_FAILED;
    }
}
