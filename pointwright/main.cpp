// pointwright: makes cursor library installers, and reads them back.
#include "pointwright/build.h"
#include "pointwright/command_line.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"
#include "pointwright/init.h"
#include "pointwright/inputs.h"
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

// The text for a bare 'pointwright', 'help', 'help help', --help and -h. ShowHelp prints it as it
// is, so it carries its own final newline.
const char Overview[] =
    "usage: pointwright COMMAND [ARGUMENTS]\n"
    "\n"
    "Makes cursor library installers, and reads them back.\n"
    "\n"
    "commands:\n"
    "  init      write a library description for a folder of cursor files\n"
    "  build     make an installer from a library description or from cursor files\n"
    "  check     check a library as build does, writing nothing\n"
    "  inspect   show an installer's texts and the cursors it lists\n"
    "  extract   write an installer's library back: description, texts and cursors\n"
    "  preview   draw the installer's cursor list into a PNG picture\n"
    "  help CMD  show a command's help (so do 'pointwright CMD --help' and '-h')\n"
    "\n"
    "Every command takes -q (say nothing but errors) and -v (also name each file).\n"
    "pointwright --version shows the version; the manual page is pointwright(1).\n";

// A macro rather than a const array, so that adjacent string literals can splice it into both
// BuildHelp and CheckHelp at compile time. It ends without a newline, and each help text that uses
// it adds its own.
#define BUILD_LIBRARY_TEXT                                                                 \
    "The library is either its description file (a text file; see pointwright(1)) or\n"  \
    "given on the command line: a title, texts and cursors. A CURSOR is a .cur or .ani\n" \
    "file, given as an argument or after --cursor, or a folder, which stands for its\n"   \
    ".cur and .ani files in name order (letter case ignored). The package keeps the\n"    \
    "order given, and the installer lists the cursors in that order."

// Shared in the same way by build and check. The text options listed here must agree with
// TextKeyName, from which Build makes the real options.
#define BUILD_OPTIONS_TEXT                                                                 \
    "  --title T, --subtitle S, --author A, --website W\n"                                \
    "                        the installer's texts\n"                                     \
    "  --about FILE, --information FILE, --licence FILE\n"                                \
    "                        the installer's longer texts, from text files (UTF-8, or\n"  \
    "                        UTF-16 with a BOM)\n"                                        \
    "  --cursor FILE|FOLDER  a cursor file or a folder of them (may be repeated)\n"       \
    "  --codepage N          the ANSI code page of the texts and names (default 1252)\n"  \
    "  --text-encoding N     read text files that are not UTF-8 (nor UTF-16 with a BOM)\n"\
    "                        in code page N\n"                                            \
    "  --stub STUB.exe       an installer stub of your own instead of the built-in one\n" \
    "  --keep-undecodable    store cursors the installer shows no image of (it leaves\n"  \
    "                        them out); by default they are left out of the package\n"    \
    "  -q, --quiet           say nothing but errors\n"                                    \
    "  -v, --verbose         also name each cursor file read, and its entry\n"

// On Windows a line about wildcards is spliced in, since there patterns reach the program
// unexpanded and ExpandWildcards handles them.
const char BuildHelp[] =
    "usage: pointwright build LIBRARY.txt [-o OUT.exe] [OPTIONS]\n"
    "       pointwright build --title T [TEXT OPTIONS] CURSOR... -o OUT.exe [OPTIONS]\n"
    "\n"
    "Makes an installer: the installer stub built into pointwright, followed by a package\n"
    "of the library's texts and cursor files, and says what it made.\n"
    "\n" BUILD_LIBRARY_TEXT
#ifdef _WIN32
    "\nThis pointwright.exe expands * and ? in file names itself (cursors\\*.cur)."
#endif
    "\n\n"
    "  -o, --output OUT.exe  the installer to write; for a description, by default its\n"
    "                        name with .exe, in the current folder. Written to a\n"
    "                        temporary file beside it and renamed when complete; never\n"
    "                        one of the inputs\n"
    "  --best                pack with zopfli: for bitmap cursors about 1.5% smaller,\n"
    "                        for PNG cursors hardly; 25 to 40 times slower\n"
    "  --dry-run             check everything as pointwright check does; write nothing\n"
    BUILD_OPTIONS_TEXT
    "\n"
    "Packing uses every core; POINTWRIGHT_THREADS=N sets how many threads (1 to 64).\n";

// Run sends check to Build with check set, which forces a dry run whatever the options say.
const char CheckHelp[] =
    "usage: pointwright check LIBRARY.txt [OPTIONS]\n"
    "       pointwright check --title T [TEXT OPTIONS] CURSOR... [OPTIONS]\n"
    "\n"
    "Reads and checks a library as build does, reporting every error and warning build\n"
    "would, then writes nothing (the same as build --dry-run).\n"
    "\n" BUILD_LIBRARY_TEXT "\n\n" BUILD_OPTIONS_TEXT;

const char InitHelp[] =
    "usage: pointwright init FOLDER [-o LIBRARY.txt]\n"
    "\n"
    "Writes a library description for the cursor files in FOLDER and in the folders inside\n"
    "it (FOLDER/library.txt, or -o; never over an existing file): the folder's name as the\n"
    "title, every .cur and .ani file in name order, the about, information and licence\n"
    "texts when files of the usual names are there (readme.txt, licence.txt, license.txt,\n"
    "...), the code page the names need, and the other keys as comments to fill in.\n"
    "Edit it, then check and build it.\n"
    "\n"
    "  -o, --output LIBRARY.txt  the description to write; its paths are relative to it\n"
    "  -q, --quiet               say nothing but errors\n";

// Shared by inspect and extract, which both open the installer through LoadedPackage with the same
// --codepage value.
#define CODEPAGE_READ_TEXT                                                                 \
    "  --codepage N  the code page the package was made in; by default the one its texts\n"  \
    "                and names look like (1252 when they are ASCII), named in a warning\n"

const char InspectHelp[] =
    "usage: pointwright inspect INSTALLER [--codepage N] [--lang LANGUAGE]\n"
    "\n"
    "Shows an installer's texts, its size and whether it is signed, its package's size\n"
    "packed and unpacked, its code page and the cursors it lists, and names every stored\n"
    "entry the installer leaves out, with the reason.\n"
    "\n" CODEPAGE_READ_TEXT
    "  --lang L      show the information and licence texts as the installer running in\n"
    "                that language shows them: en, fr, de, nl, ru, zh or sr, or the\n"
    "                language's name (german, Deutsch), in any letter case\n"
    "  -q, --quiet   no warnings\n";

const char ExtractHelp[] =
    "usage: pointwright extract INSTALLER FOLDER [--codepage N]\n"
    "\n"
    "Writes the installer's library into FOLDER, created when missing: library.txt, a\n"
    "description from which 'pointwright build FOLDER/library.txt' makes the same installer\n"
    "(with the same stub and packer), its text files (UTF-8), the cursors the installer\n"
    "lists (NAME.cur, NAME.ani, under the names it writes them) and, in FOLDER/left-out,\n"
    "those it leaves out. A warning names whatever keeps library.txt from building the very\n"
    "same installer. Never overwrites: when any of these files exists, nothing is written;\n"
    "a failure or an interruption removes what was written.\n"
    "\n" CODEPAGE_READ_TEXT
    "  -q, --quiet   no warnings\n"
    "  -v, --verbose also name each file written\n";

const char PreviewHelp[] =
    "usage: pointwright preview INSTALLER|LIBRARY.txt|CURSOR... -o SHEET.png [--codepage N]\n"
    "                           [--text-encoding N] [--rows N] [--font FILE] [--steps FOLDER]\n"
    "\n"
    "Draws the welcome page's list item (67 x 88 pixels: picture, name, kind) for every\n"
    "cursor the installer lists, in its order, as the English installer does. The input is\n"
    "an installer, a library description, or cursor files and folders (as build takes them),\n"
    "told from their bytes, not their names. The items fill columns of N (--rows; by default\n"
    "the square root of the count, rounded up) from top to bottom, the columns running left\n"
    "to right, as in the installer's list. The names are drawn 9 pixels high in --font FILE,\n"
    "else in what fontconfig gives for Tahoma (and for names it lacks, a font that has\n"
    "them). An animated cursor's item shows its first step; the installer plays the steps.\n"
    "\n"
    "  --steps FOLDER  also draw every step of each animated cursor, 32 to a row, each\n"
    "                  with the time it shows, into FOLDER/NAME.png, and its cell as an\n"
    "                  animated PNG playing the steps into FOLDER/NAME.animated.png\n"
    "  -q, --quiet     say nothing but errors\n"
    "  -v, --verbose   also name each picture written\n"
    "\n"
    "pointwright.exe has no preview: it is in the native build only.\n";

// Maps a command to its help text. 'help' itself and any unknown word give nullptr, and main
// relies on that to decide whether a usage error names the command's own --help.
const char *HelpFor(const std::string &command) {
    if (command == "build")
        return BuildHelp;
    if (command == "check")
        return CheckHelp;
    if (command == "init")
        return InitHelp;
    if (command == "inspect")
        return InspectHelp;
    if (command == "extract")
        return ExtractHelp;
    if (command == "preview")
        return PreviewHelp;
    return nullptr;
}

// The words DidYouMean picks from for an unknown command. It includes help, which HelpFor has no
// text for.
const std::vector<std::string> Commands = {"build", "check", "init", "inspect", "extract", "preview", "help"};

// Exit statuses: 0 for success and for help, 1 when the work failed, 2 when the command line was
// wrong.
enum { EXIT_FAILED = 1, EXIT_USAGE = 2 };

// An absent option gives nullopt, leaving the code page to the code that builds or reads. A
// present one is parsed together with the option's name, so the same helper serves
// --text-encoding.
std::optional<int> CodePageOption(const CommandLine &line, const char *name = "--codepage") {
    if (!line.has(name))
        return std::nullopt;
    return ParseCodePage(line.value(name), name);
}

// Help goes to stdout and exits with 0, unlike usage errors, which go to stderr with EXIT_USAGE.
int ShowHelp(const char *text) {
    std::fputs(text, stdout);
    return 0;
}

// A test of the name alone, blind to letter case: "lib.TXT" passes, while ".txt" by itself, four
// characters long, does not. Build consults it only where the bytes cannot decide.
bool IsDescription(const std::string &argument) {
    return argument.size() > 4 && LowerAscii(argument.substr(argument.size() - 4)) == ".txt";
}

// How much a command says: -q errors alone, -v also each file it reads or writes.
enum class Verbosity { Quiet, Normal, Verbose };
// Set by each command through SetVerbosity before it prints anything. help and --version never
// call it, so for them it stays Normal.
Verbosity Said = Verbosity::Normal;

// Every command accepts both options, so SetVerbosity can read them from any parsed line.
const OptionSpec QuietOption = {"--quiet", "-q", false, false};
const OptionSpec VerboseOption = {"--verbose", "-v", false, false};

void SetVerbosity(const CommandLine &line) {
    // Giving both options is a usage error rather than letting one of them win.
    if (line.has("--quiet") && line.has("--verbose"))
        throw UsageError{"-q and -v ask for opposite things: give one"};
    Said = line.has("--quiet")     ? Verbosity::Quiet
           : line.has("--verbose") ? Verbosity::Verbose
                                   : Verbosity::Normal;
}

// Warnings go to stderr and are silenced only by -q.
void PrintWarnings(const std::vector<std::string> &warnings) {
    if (Said == Verbosity::Quiet)
        return;
    for (const std::string &warning : warnings)
        std::fprintf(stderr, "pointwright: warning: %s\n", warning.c_str());
}

// Notes, the files read or written, go to stdout and only with -v.
void PrintNotes(const std::vector<std::string> &notes) {
    if (Said != Verbosity::Verbose)
        return;
    for (const std::string &note : notes)
        std::printf("%s\n", note.c_str());
}

// Sizes as people read them: bytes, then thousands, then millions.
std::string Size(unsigned long long bytes) {
    // Worked: 9999 gives "9999 bytes", 10000 "10.0 KB", 1234567 "1234.6 KB", 10000000 "10.0 MB".
    // Even the largest unsigned long long, printed in MB, fits in 32 characters.
    char text[32];
    if (bytes < 10000)
        std::snprintf(text, sizeof text, "%llu bytes", bytes);
    else if (bytes < 10000000)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// Only a count of exactly 1 takes the singular: "1 cursor", "0 cursors", "2 cursors".
std::string Plural(size_t count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The extension says what a file is to Windows and to the author: an installer that does
// not end in .exe does not run, and a picture named .exe is no installer.
void WarnOfExtension(const fs::path &output, const char *extension, const char *what,
                     std::vector<std::string> &warnings) {
    // The extension is lowered first, so "OUT.EXE" passes, while a name with no extension, or
    // "sheet.png.bak", draws the warning. The name is only warned about: the file has already been
    // written under it.
    if (LowerAscii(output.extension().u8string()) != extension)
        warnings.push_back(ShowPath(output) + ": " + what + ", but its name does not end in " +
                           extension);
}

// The flow is: parse the options, sort the positional inputs into a description or cursors, choose
// the output, then fill request.library either from the description or from the options. It then
// calls BuildInstaller and reports.
int Build(const std::vector<std::string> &arguments, bool check) {
    // Only --cursor is marked true in the last field. Its values are gathered one by one from
    // line.options below rather than through line.value.
    std::vector<OptionSpec> specs = {
        {"--output", "-o", true, false}, {"--stub", "", true, false},
        {"--codepage", "", true, false}, {"--text-encoding", "", true, false},
        {"--cursor", "", true, true},
        {"--best", "", false, false},    {"--keep-undecodable", "", false, false},
        {"--dry-run", "", false, false}, QuietOption, VerboseOption};
    // One option for each package text, named by TextKeyName, so the options and the description's
    // keys keep the same names.
    for (int text = 0; text < TEXT_COUNT; ++text)
        specs.push_back(
            {std::string("--") + TextKeyName(static_cast<PackageText>(text)), "", true, false});
    CommandLine line = ParseCommandLine(arguments, 1, specs);
    if (line.help)
        return ShowHelp(check ? CheckHelp : BuildHelp);
    SetVerbosity(line);

    BuildRequest request;
    request.dryRun = check || line.has("--dry-run");
    request.codePage = CodePageOption(line);
    std::optional<int> textEncoding = CodePageOption(line, "--text-encoding");
    if (line.has("--stub"))
        request.stub = PathFromUtf8(line.value("--stub"));
    request.packer = line.has("--best") ? Packer::Zopfli : Packer::Libdeflate;
    request.keepUndecodable = line.has("--keep-undecodable");
    // The progress display appears only when errors reach a terminal and neither -q nor -v was
    // given.
    request.progress = ErrorsToTerminal() && Said == Verbosity::Normal;

    // Any text option means the library is given by options. That changes how a lone argument is
    // judged and forbids a description.
    bool textGiven = false;
    for (int text = 0; text < TEXT_COUNT; ++text)
        textGiven =
            textGiven || line.has(std::string("--") + TextKeyName(static_cast<PackageText>(text)));
    // A text file is a description, whatever its name, unless it is named as a cursor: it
    // is then a cursor file that is not one.
    std::vector<std::string> descriptions, cursors;
    for (const std::string &argument : line.positional) {
        // KindOfInput judges a file by its bytes; the name is consulted only when the file is
        // missing.
        InputKind kind = KindOfInput(PathFromUtf8(argument));
        // A missing file is judged by its name: "lib.txt" becomes a description, which
        // ReadLibraryDescription then fails to read, and anything else becomes a cursor. An
        // unmatched wildcard stays Missing, so it joins the cursors and passes through
        // ExpandWildcards below.
        if (kind == InputKind::Missing && !IsUnmatchedPattern(argument))
            kind = IsDescription(argument) ? InputKind::Text : InputKind::Cursor;
        // Alone, it was meant for the description, whatever its name.
        if (kind == InputKind::Other && (IsDescription(argument) ||
                                         (!textGiven && line.positional.size() == 1 &&
                                          !line.has("--cursor"))))
            throw Failure(argument, "not a library description: its bytes are not text (nor "
                                    "is it a cursor file)");
        // Folders and cursor bytes go to cursors too, so only a text file without a cursor
        // extension becomes a description.
        bool description = kind == InputKind::Text && !HasCursorExtension(PathFromUtf8(argument));
        (description ? descriptions : cursors).push_back(argument);
    }
    // --cursor values come after every positional cursor, so "a.cur --cursor b.cur c.cur" packs a,
    // c, b in that order.
    for (const auto &[name, value] : line.options)
        if (name == "--cursor")
            cursors.push_back(value);

    // With a.txt, b.txt and c.txt the message ends "not 3 (a.txt, b.txt, ...)"; with two it ends
    // "(a.txt and b.txt)".
    if (descriptions.size() > 1)
        throw UsageError{"build takes one library description, not " +
                         std::to_string(descriptions.size()) + " (" + descriptions[0] +
                         (descriptions.size() > 2 ? ", " : " and ") + descriptions[1] +
                         (descriptions.size() > 2 ? ", ..." : "") + ")"};
    // A description excludes text options and cursors, since its own lines name them.
    if (descriptions.size() == 1 && (textGiven || !cursors.empty()))
        throw UsageError{descriptions[0] +
                         " is a text file, so it is read as a library description: give "
                         "either a library description or --title and cursor files, not both"};
    if (descriptions.empty() && !textGiven && cursors.empty())
        throw UsageError{"build needs a library description, or --title and cursor files"};

    if (line.has("--output")) {
        request.output = PathFromUtf8(line.value("--output"));
    } else if (descriptions.size() == 1) {
        // Only the file name is kept, so "libs/pack.txt" builds "pack.exe" in the current folder.
        request.output = PathFromUtf8(descriptions[0]).filename().replace_extension(".exe");
    } else if (!request.dryRun) {
        // A dry run from options needs no output name; request.output then stays as BuildRequest
        // set it.
        throw UsageError{"build needs -o OUT.exe when the library is given by options"};
    }
    // A description that cannot be read throws here. Its bad lines arrive in library.problems
    // instead.
    if (descriptions.size() == 1) {
        request.library = ReadLibraryDescription(PathFromUtf8(descriptions[0]), textEncoding);
    } else {
        LibrarySource &library = request.library;
        library.where = "command line";
        // Only the options actually given fill a text; the rest keep the defaults, with given
        // false.
        for (int text = 0; text < TEXT_COUNT; ++text) {
            std::string name = std::string("--") + TextKeyName(static_cast<PackageText>(text));
            if (!line.has(name))
                continue;
            std::string value = line.value(name);
            // Title, subtitle, author and website are taken from the option's value itself, with
            // the option's name as their origin. The three longer texts are file paths.
            if (text != TEXT_ABOUT && text != TEXT_INFORMATION && text != TEXT_AGREEMENT) {
                library.texts[text] = AuthorText{value, TextOrigin{name, 0}, true, {}};
                continue;
            }
            // A text file that cannot be read becomes a problem rather than an exception, so it is
            // reported together with the cursors' problems in the same run.
            try {
                library.texts[text] = ReadAuthorTextFile(PathFromUtf8(value), textEncoding);
            } catch (const Failure &failure) {
                library.problems.push_back(failure.what());
            }
        }
        // Windows hands patterns to the program unexpanded; a POSIX shell has expanded them.
        for (const std::string &cursor : cursors)
            for (const std::string &file : ExpandWildcards(cursor))
                library.cursors.push_back(PathFromUtf8(file));
    }

    // Filled by BuildInstaller and read below for the report and for the -v notes.
    BuildSummary summary;
    std::vector<std::string> warnings = BuildInstaller(request, &summary);
    // A dry run writes nothing, so its output name is not judged.
    if (!request.dryRun)
        WarnOfExtension(request.output, ".exe", "an installer is a Windows program", warnings);
    PrintWarnings(warnings);
    PrintNotes(summary.cursors);
    // -q still exits with success here; any error would already have been thrown.
    if (Said == Verbosity::Quiet)
        return 0;
    // For example, 3 cursors totalling 24576 bytes give "3 cursors (24.6 KB of cursor files)".
    const std::string counted = Plural(summary.cursorCount, "cursor", "cursors") + " (" +
                                Size(summary.fileBytes) + " of cursor files)";
    if (request.dryRun) {
        std::printf("%s: no problem found: %s in code page %d; nothing was written\n",
                    request.library.where.c_str(), counted.c_str(), summary.codePage);
        return 0;
    }
    // The percentage is packed bytes over unpacked package bytes: 200000 packed to 150000 prints
    // 75%. An empty block prints 0% rather than dividing by zero.
    std::printf("%s: %s, package %s packed to %s (%.0f%%) by %s, installer %s, in %.1f s\n",
                ShowPath(request.output).c_str(), counted.c_str(),
                Size(summary.blockBytes).c_str(), Size(summary.packedBytes).c_str(),
                summary.blockBytes ? 100.0 * static_cast<double>(summary.packedBytes) /
                                         static_cast<double>(summary.blockBytes)
                                   : 0.0,
                summary.packer.c_str(), Size(summary.installerBytes).c_str(), summary.seconds);
    return 0;
}

// inspect and extract read installers; anything else pointwright knows is named for what
// it is, with the command that takes it.
std::filesystem::path InstallerArgument(const std::string &argument) {
    // Kinds that pointwright can name are refused, with the command that does take them. Any other
    // kind, a missing path included, is handed on to be read as an installer.
    std::filesystem::path path = PathFromUtf8(argument);
    switch (KindOfInput(path)) {
    case InputKind::Cursor:
        throw Failure(argument, "is a cursor file, not an installer (pointwright preview " +
                                    argument + " -o SHEET.png draws it)");
    case InputKind::Text:
        throw Failure(argument, "is a text file, not an installer (for a library description, "
                                "pointwright build " + argument + " makes one)");
    case InputKind::Folder: throw Failure(argument, "is a folder, not an installer");
    default: return path;
    }
}

// No --lang gives nullopt. An unknown value is a usage error listing every accepted option code
// from InstallerLanguages, joined by commas.
std::optional<InstallerLanguage> LanguageOption(const CommandLine &line) {
    if (!line.has("--lang"))
        return std::nullopt;
    std::string value = line.value("--lang");
    std::optional<InstallerLanguage> language = InstallerLanguageForOption(value);
    if (!language) {
        std::string accepted;
        for (const InstallerLanguage &known : InstallerLanguages())
            accepted += (accepted.empty() ? "" : ", ") + std::string(known.option);
        throw UsageError{"--lang: unknown language '" + value + "' (use one of " + accepted +
                         ", or the languages' names)"};
    }
    return language;
}

// Takes exactly one installer. The report goes to stdout as one block, and the package's code-page
// note follows it as a warning, which -q drops.
int Inspect(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(
        arguments, 1,
        {{"--codepage", "", true, false}, {"--lang", "", true, false}, QuietOption, VerboseOption});
    if (line.help)
        return ShowHelp(InspectHelp);
    SetVerbosity(line);
    if (line.positional.size() != 1)
        throw UsageError{"inspect takes one installer"};
    // The language is checked before the installer is opened, so a bad --lang fails without
    // reading the file.
    std::optional<InstallerLanguage> language = LanguageOption(line);
    const std::string where = line.positional[0];
    // Without --codepage, LoadedPackage receives nullopt and settles the code page itself.
    LoadedPackage package(InstallerArgument(where), CodePageOption(line));
    std::string report = DescribePackage(package, language);
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (!package.codePageNote().empty())
        PrintWarnings({where + ": " + package.codePageNote()});
    return 0;
}

// The installer's code-page note is put first among the warnings, ahead of those from
// ExtractPackage; -v lists each file written.
int Extract(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(
        arguments, 1, {{"--codepage", "", true, false}, QuietOption, VerboseOption});
    if (line.help)
        return ShowHelp(ExtractHelp);
    SetVerbosity(line);
    // Takes exactly an installer and a target folder.
    if (line.positional.size() != 2)
        throw UsageError{"extract takes an installer and a folder"};
    std::string where = line.positional[0];
    LoadedPackage package(InstallerArgument(where), CodePageOption(line));
    std::vector<std::string> written;
    std::vector<std::string> warnings =
        ExtractPackage(package, PathFromUtf8(line.positional[1]), where, &written);
    if (!package.codePageNote().empty())
        warnings.insert(warnings.begin(), where + ": " + package.codePageNote());
    PrintWarnings(warnings);
    PrintNotes(written);
    return 0;
}

// Every positional input passes through ExpandWildcards, in order, before WritePreviewSheet sees
// it.
int Preview(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(arguments, 1,
                                        {{"--output", "-o", true, false},
                                         {"--codepage", "", true, false},
                                         {"--text-encoding", "", true, false},
                                         {"--rows", "", true, false},
                                         {"--font", "", true, false},
                                         {"--steps", "", true, false},
                                         QuietOption,
                                         VerboseOption});
    if (line.help)
        return ShowHelp(PreviewHelp);
    SetVerbosity(line);
    if (line.positional.empty())
        throw UsageError{"preview needs an installer, a library description, or cursor files "
                         "and folders"};
    PreviewRequest request;
    for (const std::string &input : line.positional)
        for (const std::string &file : ExpandWildcards(input))
            request.inputs.push_back(PathFromUtf8(file));
    request.codePage = CodePageOption(line);
    request.textEncoding = CodePageOption(line, "--text-encoding");
    if (line.has("--font"))
        request.font = PathFromUtf8(line.value("--font"));
    if (line.has("--steps"))
        request.steps = PathFromUtf8(line.value("--steps"));
    if (line.has("--rows")) {
        std::string value = line.value("--rows");
        // At most six digits are accepted, so stoi cannot overflow. "0", "-3", "2x" and "" all end
        // as 0 and are refused, while "007" gives 7.
        bool digits = !value.empty() && value.size() <= 6 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
        request.rows = digits ? std::stoi(value) : 0;
        if (request.rows <= 0)
            throw UsageError{"--rows: '" + value + "' is not a positive whole number"};
    }
    // -o is checked only after the other options, so a bad --rows is reported first.
    if (!line.has("--output"))
        throw UsageError{"preview needs -o SHEET.png"};
    request.output = PathFromUtf8(line.value("--output"));
    std::vector<std::string> written;
    std::vector<std::string> warnings = WritePreviewSheet(request, &written);
    WarnOfExtension(request.output, ".png", "the sheet is a PNG picture", warnings);
    PrintWarnings(warnings);
    PrintNotes(written);
    return 0;
}

// The summary line names the description written, its cursor count and the texts found, then the
// build command to run next.
int Init(const std::vector<std::string> &arguments) {
    CommandLine line = ParseCommandLine(
        arguments, 1, {{"--output", "-o", true, false}, QuietOption, VerboseOption});
    if (line.help)
        return ShowHelp(InitHelp);
    SetVerbosity(line);
    if (line.positional.size() != 1)
        throw UsageError{"init takes one folder"};
    InitRequest request;
    request.folder = PathFromUtf8(line.positional[0]);
    if (line.has("--output"))
        request.output = PathFromUtf8(line.value("--output"));
    InitSummary summary;
    // Warnings are printed before the summary line, which -q suppresses.
    PrintWarnings(WriteLibraryDescription(request, &summary));
    if (Said == Verbosity::Quiet)
        return 0;
    // Each text found is appended as ", name" after the cursor count.
    std::string texts;
    for (const std::string &text : summary.texts)
        texts += ", " + text;
    std::printf("%s: %s%s; edit it, then: pointwright build %s\n",
                ShowPath(summary.output).c_str(),
                Plural(summary.cursorCount, "cursor", "cursors").c_str(), texts.c_str(),
                ShowPath(summary.output).c_str());
    return 0;
}

// arguments[0] is "help". 'help' alone and 'help help' show the overview, a known command shows
// its help, and anything else is a usage error with a suggestion.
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

// Dispatches on the first argument, and check shares Build with build. An unknown word starting
// with a dash is matched only against --help and --version; any other unknown word is matched
// against Commands.
int Run(const std::vector<std::string> &arguments) {
    std::string command = arguments.empty() ? "" : arguments[0];
    if (command == "build")
        return Build(arguments, false);
    if (command == "check")
        return Build(arguments, true);
    if (command == "init")
        return Init(arguments);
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
        // POINTWRIGHT_VERSION has to be a string literal, since it is joined to the text at
        // compile time.
        std::puts("pointwright " POINTWRIGHT_VERSION);
        return 0;
    }
    // No argument was given at all.
    if (command.empty())
        throw UsageError{"no command given"};
    if (command[0] == '-')
        throw UsageError{"unknown option '" + command + "'" +
                         DidYouMean(command, {"--help", "--version"})};
    throw UsageError{"unknown command '" + command + "'" + DidYouMean(command, Commands)};
}

} // namespace

int main(int argc, char **argv) {
    // The arguments are collected before the try, so the handlers can see which command was
    // running.
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    try {
        return Run(arguments);
    } catch (const UsageError &error) {
        // The hint names a command only when HelpFor knows it. So a mistyped command says "see
        // pointwright --help", while a usage error inside build says "see pointwright build
        // --help".
        std::string command = arguments.empty() || !HelpFor(arguments[0]) ? "" : arguments[0] + " ";
        std::fprintf(stderr, "pointwright: %s (see pointwright %s--help)\n", error.message.c_str(),
                     command.c_str());
        return EXIT_USAGE;
    } catch (const Failure &failure) {
        // A Failure may hold several lines, and each one gets the program's prefix.
        for (const std::string &line : failure.lines())
            std::fprintf(stderr, "pointwright: %s\n", line.c_str());
        return EXIT_FAILED;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pointwright: %s\n", error.what());
        return EXIT_FAILED;
    }
}
