// pointwright: makes cursor library installers, and reads them back.
#include "pointwright/build.h"
#include "pointwright/command_line.h"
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

const char Overview[] =
    "usage: pointwright COMMAND [ARGUMENTS]\n"
    "\n"
    "Makes cursor library installers, and reads them back.\n"
    "\n"
    "commands:\n"
    "  build     make an installer from a library description or from cursor files\n"
    "  inspect   show an installer's texts and the cursors it lists\n"
    "  extract   write an installer's cursors and texts into a folder\n"
    "  preview   draw the installer's cursor list into a PNG picture\n"
    "  help CMD  show a command's help (so do 'pointwright CMD --help' and '-h')\n"
    "\n"
    "pointwright --version shows the version; the manual page is pointwright(1).\n";

const char BuildHelp[] =
    "usage: pointwright build LIBRARY.txt [-o OUT.exe] [--codepage N] [--stub STUB.exe]\n"
    "                         [--best] [--keep-undecodable]\n"
    "       pointwright build --title T [TEXT OPTIONS] CURSOR... -o OUT.exe [OPTIONS]\n"
    "\n"
    "Makes an installer: the installer stub built into pointwright, followed by a package\n"
    "of the library's texts and cursor files.\n"
    "\n"
    "The library is either its description file (an argument ending in .txt; see\n"
    "pointwright(1)) or given on the command line: a title, texts and cursors. A CURSOR is\n"
    "a .cur or .ani file, given as an argument or after --cursor, or a folder, which stands\n"
    "for its .cur and .ani files in name order (letter case ignored). The package keeps\n"
    "the order given, and the installer lists the cursors in that order."
#ifdef _WIN32
    "\nThis pointwright.exe expands * and ? in file names itself (cursors\\*.cur)."
#endif
    "\n\n"
    "  -o, --output OUT.exe  the installer to write; for a description, by default its\n"
    "                        name with .exe, in the current folder. Written to a\n"
    "                        temporary file beside it and renamed when complete; never\n"
    "                        one of the inputs\n"
    "  --title T, --subtitle S, --author A, --website W\n"
    "                        the installer's texts\n"
    "  --about FILE, --information FILE, --licence FILE\n"
    "                        the installer's longer texts, from UTF-8 text files\n"
    "  --cursor FILE|FOLDER  a cursor file or a folder of them (may be repeated)\n"
    "  --codepage N          the ANSI code page of the texts and names (default 1252)\n"
    "  --stub STUB.exe       an installer stub of your own instead of the built-in one\n"
    "  --best                pack with zopfli: for bitmap cursors about 1.5% smaller,\n"
    "                        for PNG cursors hardly; 25 to 40 times slower\n"
    "  --keep-undecodable    store cursors the installer shows no image of (it leaves\n"
    "                        them out); by default they are left out of the package\n"
    "\n"
    "Packing uses every core; POINTWRIGHT_THREADS=N sets how many threads (1 to 64).\n";

const char InspectHelp[] =
    "usage: pointwright inspect INSTALLER.exe [--codepage N] [--lang en|fr|de|nl|ru|zh|sr]\n"
    "\n"
    "Shows an installer's texts, its size and the cursors it lists, and names every stored\n"
    "entry the installer leaves out, with the reason.\n"
    "\n"
    "  --codepage N  the code page the package was made in (default 1252)\n"
    "  --lang L      show the information and licence texts as the installer running in\n"
    "                that language shows them\n";

const char ExtractHelp[] =
    "usage: pointwright extract INSTALLER.exe FOLDER [--codepage N]\n"
    "\n"
    "Writes the cursors the installer lists (NAME.cur, NAME.ani) and its non-empty texts\n"
    "(title.txt ... licence.txt, UTF-8) into FOLDER, created when missing. Never overwrites:\n"
    "when any of these files exists, nothing is written.\n"
    "\n"
    "  --codepage N  the code page the package was made in (default 1252)\n";

const char PreviewHelp[] =
    "usage: pointwright preview LIBRARY.txt|INSTALLER.exe -o SHEET.png [--codepage N]\n"
    "                           [--rows N] [--font FILE] [--steps FOLDER]\n"
    "\n"
    "Draws the welcome page's list item (67 x 88 pixels: picture, name, kind) for every\n"
    "cursor the installer lists, in its order, as the English installer does. The items\n"
    "fill columns of N (--rows; by default the square root of the count, rounded up) from\n"
    "top to bottom, the columns running left to right, as in the installer's list. A file\n"
    "ending in .exe is read as an installer, any other as a library description. The names\n"
    "are drawn 9 pixels high in --font FILE, else in what fontconfig gives for Tahoma.\n"
    "An animated cursor's item shows its first step; the installer plays the steps.\n"
    "\n"
    "  --steps FOLDER  also draw every step of each animated cursor, 32 to a row, each\n"
    "                  with the time it shows, into FOLDER/NAME.png\n"
    "\n"
    "pointwright.exe has no preview: it is in the native build only.\n";

const char *HelpFor(const std::string &command) {
    if (command == "build")
        return BuildHelp;
    if (command == "inspect")
        return InspectHelp;
    if (command == "extract")
        return ExtractHelp;
    if (command == "preview")
        return PreviewHelp;
    return nullptr;
}

const std::vector<std::string> Commands = {"build", "inspect", "extract", "preview", "help"};

enum { EXIT_FAILED = 1, EXIT_USAGE = 2 };

std::optional<int> CodePageOption(const CommandLine &line) {
    if (!line.has("--codepage"))
        return std::nullopt;
    return ParseCodePage(line.value("--codepage"), "--codepage");
}

int ShowHelp(const char *text) {
    std::fputs(text, stdout);
    return 0;
}

bool IsDescription(const std::string &argument) {
    return argument.size() > 4 && LowerAscii(argument.substr(argument.size() - 4)) == ".txt";
}

void PrintWarnings(const std::vector<std::string> &warnings) {
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "pointwright: warning: %s\n", warning.c_str());
}

int Build(const std::vector<std::string> &arguments) {
    std::vector<OptionSpec> specs = {
        {"--output", "-o", true, false}, {"--stub", "", true, false},
        {"--codepage", "", true, false}, {"--cursor", "", true, true},
        {"--best", "", false, false},    {"--keep-undecodable", "", false, false}};
    for (int text = 0; text < TEXT_COUNT; ++text)
        specs.push_back(
            {std::string("--") + TextKeyName(static_cast<PackageText>(text)), "", true, false});
    CommandLine line = ParseCommandLine(arguments, 1, specs);
    if (line.help)
        return ShowHelp(BuildHelp);

    BuildRequest request;
    request.codePage = CodePageOption(line);
    if (line.has("--stub"))
        request.stub = PathFromUtf8(line.value("--stub"));
    request.packer = line.has("--best") ? Packer::Zopfli : Packer::Libdeflate;
    request.keepUndecodable = line.has("--keep-undecodable");
    request.progress = ErrorsToTerminal();

    std::vector<std::string> descriptions, cursors;
    for (const std::string &argument : line.positional)
        (IsDescription(argument) ? descriptions : cursors).push_back(argument);
    for (const auto &[name, value] : line.options)
        if (name == "--cursor")
            cursors.push_back(value);

    bool textGiven = false;
    for (int text = 0; text < TEXT_COUNT; ++text)
        textGiven =
            textGiven || line.has(std::string("--") + TextKeyName(static_cast<PackageText>(text)));
    if (descriptions.size() > 1)
        throw UsageError{"build takes one library description, not " +
                         std::to_string(descriptions.size())};
    if (descriptions.size() == 1 && (textGiven || !cursors.empty()))
        throw UsageError{"give either a library description or --title and cursor files, "
                         "not both"};
    if (descriptions.empty() && !textGiven && cursors.empty())
        throw UsageError{"build needs a library description, or --title and cursor files"};

    if (line.has("--output")) {
        request.output = PathFromUtf8(line.value("--output"));
    } else if (descriptions.size() == 1) {
        request.output = PathFromUtf8(descriptions[0]).filename().replace_extension(".exe");
    } else {
        throw UsageError{"build needs -o OUT.exe when the library is given by options"};
    }
    if (descriptions.size() == 1) {
        request.library = ReadLibraryDescription(PathFromUtf8(descriptions[0]));
    } else {
        LibrarySource &library = request.library;
        library.where = "command line";
        for (int text = 0; text < TEXT_COUNT; ++text) {
            std::string name = std::string("--") + TextKeyName(static_cast<PackageText>(text));
            if (!line.has(name))
                continue;
            std::string value = line.value(name);
            if (text != TEXT_ABOUT && text != TEXT_INFORMATION && text != TEXT_AGREEMENT) {
                library.texts[text] = AuthorText{value, TextOrigin{name, 0}, true, {}};
                continue;
            }
            try {
                library.texts[text] = ReadAuthorTextFile(PathFromUtf8(value));
            } catch (const Failure &failure) {
                library.problems.push_back(failure.what());
            }
        }
        // Windows hands patterns to the program unexpanded; a POSIX shell has expanded them.
        for (const std::string &cursor : cursors)
            for (const std::string &file : ExpandWildcards(cursor))
                library.cursors.push_back(PathFromUtf8(file));
    }

    PrintWarnings(BuildInstaller(request));
    return 0;
}

std::optional<InstallerLanguage> LanguageOption(const CommandLine &line) {
    if (!line.has("--lang"))
        return std::nullopt;
    std::string value = line.value("--lang");
    std::optional<InstallerLanguage> language = InstallerLanguageForOption(value);
    if (!language) {
        std::string accepted;
        for (const InstallerLanguage &known : InstallerLanguages())
            accepted += (accepted.empty() ? "" : ", ") + std::string(known.option);
        throw UsageError{"--lang: unknown language '" + value + "' (use one of " + accepted + ")"};
    }
    return language;
}

int Inspect(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(
        arguments, 1, {{"--codepage", "", true, false}, {"--lang", "", true, false}});
    if (line.help)
        return ShowHelp(InspectHelp);
    if (line.positional.size() != 1)
        throw UsageError{"inspect takes one installer"};
    int codePage = CodePageOption(line).value_or(DEFAULT_CODE_PAGE);
    std::optional<InstallerLanguage> language = LanguageOption(line);
    LoadedPackage package(PathFromUtf8(line.positional[0]), codePage);
    std::string report = DescribePackage(package, codePage, language);
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}

int Extract(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(arguments, 1, {{"--codepage", "", true, false}});
    if (line.help)
        return ShowHelp(ExtractHelp);
    if (line.positional.size() != 2)
        throw UsageError{"extract takes an installer and a folder"};
    int codePage = CodePageOption(line).value_or(DEFAULT_CODE_PAGE);
    std::string where = line.positional[0];
    LoadedPackage package(PathFromUtf8(where), codePage);
    ExtractPackage(package, codePage, PathFromUtf8(line.positional[1]));
    std::string unlisted = UnlistedNote(package);
    if (!unlisted.empty())
        std::fprintf(stderr, "pointwright: warning: %s: %s; extract leaves them out too\n",
                     where.c_str(), unlisted.c_str());
    return 0;
}

int Preview(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(arguments, 1,
                                        {{"--output", "-o", true, false},
                                         {"--codepage", "", true, false},
                                         {"--rows", "", true, false},
                                         {"--font", "", true, false},
                                         {"--steps", "", true, false}});
    if (line.help)
        return ShowHelp(PreviewHelp);
    if (line.positional.size() != 1)
        throw UsageError{"preview takes one library description or installer"};
    PreviewRequest request;
    request.input = PathFromUtf8(line.positional[0]);
    request.codePage = CodePageOption(line);
    if (line.has("--font"))
        request.font = PathFromUtf8(line.value("--font"));
    if (line.has("--steps"))
        request.steps = PathFromUtf8(line.value("--steps"));
    if (line.has("--rows")) {
        std::string value = line.value("--rows");
        bool digits = !value.empty() && value.size() <= 6 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
        request.rows = digits ? std::stoi(value) : 0;
        if (request.rows <= 0)
            throw UsageError{"--rows: '" + value + "' is not a positive whole number"};
    }
    if (!line.has("--output"))
        throw UsageError{"preview needs -o SHEET.png"};
    request.output = PathFromUtf8(line.value("--output"));
    PrintWarnings(WritePreviewSheet(request));
    return 0;
}

int Help(const std::vector<std::string> &arguments) {
    if (arguments.size() < 2)
        return ShowHelp(Overview);
    if (arguments.size() > 2)
        throw UsageError{"help takes one command"};
    if (arguments[1] == "help")
        return ShowHelp(Overview);
    const char *text = HelpFor(arguments[1]);
    if (!text)
        throw UsageError{"no command '" + arguments[1] + "'" + DidYouMean(arguments[1], Commands)};
    return ShowHelp(text);
}

int Run(const std::vector<std::string> &arguments) {
    std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "build")
        return Build(arguments);
    if (command == "inspect")
        return Inspect(arguments);
    if (command == "extract")
        return Extract(arguments);
    if (command == "preview")
        return Preview(arguments);
    if (command == "help")
        return Help(arguments);
    if (command == "--help" || command == "-h")
        return ShowHelp(Overview);
    if (command == "--version") {
        std::puts("pointwright " POINTWRIGHT_VERSION);
        return 0;
    }
    if (command.empty())
        throw UsageError{"no command given"};
    if (command[0] == '-')
        throw UsageError{"unknown option '" + command + "'" +
                         DidYouMean(command, {"--help", "--version"})};
    throw UsageError{"unknown command '" + command + "'" + DidYouMean(command, Commands)};
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    try {
        return Run(arguments);
    } catch (const UsageError &error) {
        std::string command = arguments.empty() || !HelpFor(arguments[0]) ? "" : arguments[0] + " ";
        std::fprintf(stderr, "pointwright: %s (see pointwright %s--help)\n", error.message.c_str(),
                     command.c_str());
        return EXIT_USAGE;
    } catch (const Failure &failure) {
        for (const std::string &line : failure.lines())
            std::fprintf(stderr, "pointwright: %s\n", line.c_str());
        return EXIT_FAILED;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pointwright: %s\n", error.what());
        return EXIT_FAILED;
    }
}
