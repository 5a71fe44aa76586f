/*
 * Runs the pointwright command-line tool as a separate process in scratch folders and checks its
 * exit status, its standard output and error text, and the files it writes or leaves alone. Most
 * tests build an installer from a stub and cursor files, given either by a library description or
 * by options, then read it back with inspect or extract. Others feed bad input and expect one
 * error line, status 1 and no installer. The fixtures supply the scratch folders, the fake stub,
 * the tiny cursors and the process runner.
 */
#include <doctest/doctest.h>

#include "fixtures.h"
#include "package/format.h"
#include "pointwright/platform.h"
#include "pointwright/text.h"

#include <algorithm>

using namespace fixtures;

namespace {

// The about text has three bytes in front and CR LF line ends. Extract writes it back without
// those bytes and with plain LF, as the check on back/about.txt shows, and inspect shows it
// unfiltered.
const std::string AboutText = "\xEF\xBB\xBF"
                              "#ifenglish\r\nCursors for autumn.\r\n#endif\r\n"
                              "#ifpolish\r\nKursory na jesień.\r\n#endif\r\n";

// A library with every kind of text, a static and an animated cursor, in code page 1250.
fs::path WriteLibrary(const fs::path &folder) {
    // The description opens with a '#' comment line and holds a blank line, both of which build
    // must skip. Its title, one cursor name and the licence use letters outside ASCII, which is
    // why code page 1250 is set.
    FakeStub(folder);
    fs::create_directories(folder / "art");
    WriteFile(folder / "art" / "Arrow.cur", TinyCursor());
    WriteFile(folder / fs::u8path("art/Busy łódź.ani"), TinyAnimatedCursor());
    WriteFile(folder / "about.txt", AboutText);
    WriteFile(folder / "licence.txt", std::string("Licencja: łódź\n"));
    WriteFile(folder / "lib.txt", std::string("# an autumn set\n"
                                              "title = Jesień\n"
                                              "subtitle = Leaves\n"
                                              "\n"
                                              "author = Ala\n"
                                              "website = https://example.org/\n"
                                              "about = about.txt\n"
                                              "licence = licence.txt\n"
                                              "codepage = 1250\n"
                                              "cursor = art/Arrow.cur\n"
                                              "cursor = art/Busy łódź.ani\n"));
    // Callers that rewrite the description, as the encoding test does, use this path.
    return folder / "lib.txt";
}

// True when any entry of the folder has "partial" in its path, which the bad-input test reads as a
// file left behind by a failed build.
bool LeftoversIn(const fs::path &folder) {
    for (const auto &item : fs::directory_iterator(folder))
        if (item.path().string().find("partial") != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST_CASE("build, inspect and extract give back the library") {
    fs::path folder = Scratch("round-trip");
    WriteLibrary(folder);
    // With --stub, the fake stub from the fixtures is used instead of the one built into
    // pointwright, as the double-byte test's warning about a different stub shows.
    Run build = RunPointwright(folder, {"build", "lib.txt", "-o", "out.exe", "--stub", "stub.exe"});
    REQUIRE(build.status == 0);
    CHECK(build.err.empty());

    // With --codepage given, no guess is made and stderr stays empty.
    Run inspect = RunPointwright(folder, {"inspect", "out.exe", "--codepage", "1250"});
    CHECK(inspect.status == 0);
    CHECK(inspect.err.empty());
    // The installer's and the package's sizes, which the packer decides.
    const size_t size = ReadFile(folder / "out.exe").size();
    // The package size is the file size minus PACKAGE_OFFSET and 4 more bytes; 468 is the size it
    // was packed from for this library.
    const std::string sizes = "installer: " + std::to_string(size) + " bytes, not signed\n" +
                              "package: " + std::to_string(size - PACKAGE_OFFSET - 4) +
                              " bytes, packed from 468\n";
    const size_t at = inspect.out.find("installer: ");
    REQUIRE(at != std::string::npos);
    CHECK(inspect.out.substr(at, sizes.size()) == sizes);
    // The sizes line is cut out so the rest can be compared as one literal. The total size of 248
    // is the sum of the two entries, 86 and 162.
    inspect.out.erase(at, sizes.size());
    CHECK(inspect.out == "title: Jesień\n"
                         "subtitle: Leaves\n"
                         "author: Ala\n"
                         "website: https://example.org/\n"
                         "about:\n"
                         "    #ifenglish\n"
                         "    Cursors for autumn.\n"
                         "    #endif\n"
                         "    #ifpolish\n"
                         "    Kursory na jesień.\n"
                         "    #endif\n"
                         "information: (none)\n"
                         "licence: Licencja: łódź\n"
                         "code page: 1250\n"
                         "total size: 248 bytes\n"
                         "entries: 2\n"
                         "    static           86 bytes  Arrow\n"
                         "    animated        162 bytes  Busy łódź\n");

    // Without --codepage the bytes are read as what they look like, with a warning.
    Run guessed = RunPointwright(folder, {"inspect", "out.exe"});
    // Without --codepage the output is the same, with the sizes line back where it was; only
    // stderr gains the guess.
    CHECK(guessed.out == inspect.out.substr(0, at) + sizes + inspect.out.substr(at));
    CHECK(guessed.err.find("they are read in Windows-1250 (Central European), which they look "
                           "like; give --codepage if they look wrong\n") != std::string::npos);

    Run extract = RunPointwright(folder, {"extract", "out.exe", "back", "--codepage=1250"});
    REQUIRE(extract.status == 0);
    // The cursor files come back byte for byte under their bare names: the art folder is not kept,
    // and the rewritten library.txt lists them that way.
    CHECK(ReadFile(folder / "back" / "Arrow.cur") == TinyCursor());
    CHECK(ReadFile(folder / "back" / fs::u8path("Busy łódź.ani")) == TinyAnimatedCursor());
    // library.txt starts with two comment lines naming the source installer and the command that
    // rebuilds it. It then lists the keys in description order, with the text files under fixed
    // names.
    CHECK(ReadText(folder / "back" / "library.txt") ==
          "# The library of out.exe, written by pointwright extract; 'pointwright build "
          "library.txt'\n# makes the same installer again.\n"
          "title = Jesień\nsubtitle = Leaves\nauthor = Ala\nwebsite = https://example.org/\n"
          "about = about.txt\nlicence = licence.txt\ncodepage = 1250\n"
          "cursor = Arrow.cur\ncursor = Busy łódź.ani\n");
    CHECK(ReadText(folder / "back" / "about.txt") ==
          "#ifenglish\nCursors for autumn.\n#endif\n#ifpolish\nKursory na jesień.\n#endif\n");
    CHECK(ReadText(folder / "back" / "licence.txt") == "Licencja: łódź\n");
    // No information text was given, so no file is made for it.
    CHECK_FALSE(fs::exists(folder / "back" / "information.txt"));

    // A second extract into the same folder would overwrite: nothing is written at all.
    fs::remove(folder / "back" / "Arrow.cur");
    // library.txt already exists in back, so extract stops before writing anything; the removed
    // Arrow.cur staying absent shows that no cursor was written first.
    Run again = RunPointwright(folder, {"extract", "out.exe", "back", "--codepage", "1250"});
    CHECK(again.status != 0);
    CHECK(again.err ==
          "pointwright: back/library.txt: already exists; pointwright never overwrites a file\n");
    CHECK_FALSE(fs::exists(folder / "back" / "Arrow.cur"));
}

TEST_CASE("a description written on Windows: '\\' separates folders, names may be given") {
    fs::path folder = Scratch("backslashes");
    WriteLibrary(folder);
    std::string description = ReadText(folder / "lib.txt");
    // Two lines of the description are rewritten in Windows form: the about path starts with a dot
    // and uses backslashes, and the cursor line gets a backslash plus a name line giving the name
    // it would have had anyway.
    for (auto [from, to] : {std::pair<std::string, std::string>{"about = about.txt",
                                                                "about = .\\texts\\about.txt"},
                            {"cursor = art/Arrow.cur", "cursor = art\\Arrow.cur\nname = Arrow"}})
        description.replace(description.find(from), from.size(), to);
    fs::create_directories(folder / "texts");
    // The about path now points into texts, so a copy of the same about text is put there.
    WriteFile(folder / "texts" / "about.txt", AboutText);
    WriteFile(folder / "windows.txt", description);
    REQUIRE(RunPointwright(folder, {"build", "lib.txt", "-o", "a.exe", "--stub", "stub.exe"})
                .status == 0);
    Run run = RunPointwright(folder, {"build", "windows.txt", "-o", "b.exe", "--stub", "stub.exe"});
    CHECK(run.status == 0);
    // The two installers must be byte-identical, so the backslashes and the explicit name change
    // nothing in the package.
    CHECK(ReadFile(folder / "b.exe") == ReadFile(folder / "a.exe"));
}

TEST_CASE("a description and its texts in UTF-16 or an ANSI code page build as in UTF-8") {
    fs::path folder = Scratch("encodings");
    fs::path description = WriteLibrary(folder);
    REQUIRE(RunPointwright(folder, {"build", "lib.txt", "-o", "utf8.exe", "--stub", "stub.exe"})
                .status == 0);
    // As Notepad saves "Unicode": UTF-16 little endian with its BOM, CR LF line ends.
    auto utf16 = [](const std::string &utf8) {
        // The UTF-8 text goes through code page 1250 with CR LF line ends and back to code points.
        // Each code point is then written as two bytes, low byte first, after FF FE; every
        // character here fits in one 16-bit unit.
        std::u32string text = pointwright::DecodeCodePage(1250, pointwright::EncodeAuthorText(
            utf8, 1250, pointwright::TextOrigin{"t", 0}, pointwright::LineEnds::CrLf));
        std::string bytes = "\xFF\xFE";
        for (char32_t c : text)
            bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return bytes;
    };
    // Both the description and the licence are rewritten in UTF-16, while the about text stays as
    // written.
    WriteFile(description, utf16(ReadText(description)));
    WriteFile(folder / "licence.txt", utf16(ReadText(folder / "licence.txt")));
    Run run = RunPointwright(folder, {"build", "lib.txt", "-o", "utf16.exe", "--stub", "stub.exe"});
    CHECK(run.err == "");
    // The UTF-16 inputs must give exactly the installer built from UTF-8.
    CHECK(ReadFile(folder / "utf16.exe") == ReadFile(folder / "utf8.exe"));

    // An ANSI licence is refused with advice, and read when its code page is given.
    WriteFile(folder / "licence.txt", std::string("Licencja: \xB3\xF3\x64\x9F\n"));
    run = RunPointwright(folder, {"build", "lib.txt", "-o", "ansi.exe", "--stub", "stub.exe"});
    // Status 1, with one message naming the first byte that is not valid UTF-8 and the code page
    // the text looks like.
    CHECK(run.status == 1);
    CHECK(run.err == "pointwright: licence.txt:1: not UTF-8 (byte 0xB3); it looks like "
                     "Windows-1250 (Central European): save it as UTF-8 (in Notepad: File, Save "
                     "As, Encoding UTF-8), or give --text-encoding 1250\n");
    run = RunPointwright(folder, {"build", "lib.txt", "-o", "ansi.exe", "--stub", "stub.exe",
                                  "--text-encoding", "1250"});
    CHECK(run.status == 0);
    // With --text-encoding 1250 the same bytes are read in that code page, and the installer
    // equals the UTF-8 build.
    CHECK(ReadFile(folder / "ansi.exe") == ReadFile(folder / "utf8.exe"));
}

TEST_CASE("a library given by options builds the same installer as its description") {
    fs::path folder = Scratch("options");
    WriteLibrary(folder);
    REQUIRE(
        RunPointwright(folder, {"build", "lib.txt", "-o", "described.exe", "--stub", "stub.exe"})
            .status == 0);
    // Each key of the description has a matching option, and the options build must give the
    // identical installer.
    Run run = RunPointwright(
        folder, {"build",     "--title",       "Jesień",      "--subtitle",           "Leaves",
                 "--author",  "Ala",           "--website",   "https://example.org/", "--about",
                 "about.txt", "--licence",     "licence.txt", "--codepage",           "1250",
                 "--cursor",  "art/Arrow.cur", "--cursor",    "art/Busy łódź.ani",    "-o",
                 "flags.exe", "--stub",        "stub.exe"});
    REQUIRE(run.status == 0);
    CHECK(ReadFile(folder / "flags.exe") == ReadFile(folder / "described.exe"));
    // The command line's code page wins over the description's; every text and name it
    // cannot hold is reported, not only the first.
    Run overridden = RunPointwright(
        folder, {"build", "lib.txt", "-o", "x.exe", "--stub", "stub.exe", "--codepage", "1252"});
    CHECK(overridden.status == 1);
    CHECK(overridden.err ==
          "pointwright: lib.txt:2: 'ń' (U+0144) cannot be written in code page 1252\n"
          "pointwright: about.txt:5: 'ń' (U+0144) cannot be written in code page 1252\n"
          "pointwright: licence.txt:1: 'ł' (U+0142) cannot be written in code page 1252\n"
          "pointwright: art/Busy łódź.ani: 'ł' (U+0142) cannot be written in code page 1252\n");
    // A failed build writes no installer.
    CHECK_FALSE(fs::exists(folder / "x.exe"));
}

TEST_CASE("bad input: one line naming the file, a failure status and no output") {
    struct Case {
        std::string what;
        std::string description; // lib.txt; empty for an options build
        std::vector<std::string> arguments;
        std::string message; // the start of the first line on stderr
        // 2 when a second line names the code page that holds what 1252 cannot
        int lines = 1;
    } cases[] = {
        {"missing cursor",
         "title = T\ncursor = missing.cur\n",
         {},
         "pointwright: missing.cur: cannot be read"},
        {"text posing as a cursor",
         "title = T\ncursor = notes.cur\n",
         {},
         "pointwright: notes.cur: not a cursor file"},
        {"RIFF that is no animation",
         "title = T\ncursor = sound.ani\n",
         {},
         "pointwright: sound.ani: not a cursor file"},
        {"stub too large",
         "title = T\ncursor = good.cur\n",
         {"--stub", "big.exe"},
         "pointwright: big.exe: the stub is 76801 bytes, more than the 76800"},
        {"missing stub",
         "title = T\ncursor = good.cur\n",
         {"--stub", "none.exe"},
         "pointwright: none.exe: cannot be read"},
        {"unknown code page",
         "title = T\ncodepage = 65001\ncursor = good.cur\n",
         {},
         "pointwright: lib.txt:2: unknown code page '65001'"},
        {"unknown code page option",
         "title = T\ncursor = good.cur\n",
         {"--codepage", "437"},
         "pointwright: --codepage: unknown code page '437'"},
        {"character outside the code page",
         "title = T\nlicence = pl.txt\ncursor = good.cur\n",
         {},
         "pointwright: pl.txt:3: 'ł' (U+0142) cannot be written in code page 1252", 2},
        {"title outside the code page",
         "title = Złote\ncursor = good.cur\n",
         {},
         "pointwright: lib.txt:1: 'ł' (U+0142) cannot be written in code page 1252", 2},
        {"name outside the code page",
         "title = T\ncursor = łuk.cur\n",
         {},
         "pointwright: łuk.cur: 'ł' (U+0142) cannot be written in code page 1252", 2},
        {"unknown key",
         "title = T\ncolour = red\ncursor = good.cur\n",
         {},
         "pointwright: lib.txt:2: unknown key 'colour'"},
        {"line without a key",
         "title = T\njust words\n",
         {},
         "pointwright: lib.txt:2: expected 'key = value'"},
        {"missing text file",
         "title = T\nabout = gone.txt\ncursor = good.cur\n",
         {},
         "pointwright: gone.txt: cannot be read"},
        {"text in an ANSI code page",
         "title = T\ninformation = latin1.txt\ncursor = good.cur\n",
         {},
         "pointwright: latin1.txt:1: not UTF-8 (byte 0xE9); it looks like Windows-1252 "
         "(Western European): save it as UTF-8"},
        {"a name before any cursor",
         "title = T\nname = Arrow\ncursor = good.cur\n",
         {},
         "pointwright: lib.txt:2: 'name' must follow the 'cursor' line it names"},
        {"a name for a folder",
         "title = T\ncursor = .\nname = All\n",
         {},
         "pointwright: lib.txt:3: 'name' names one cursor file, and . is a folder"},
        {"no cursors", "title = T\n", {}, "pointwright: lib.txt: no cursor files"},
        {"no title", "cursor = good.cur\n", {}, "pointwright: lib.txt: no title"},
        {"option outside the code page",
         "",
         {"--title", "Łuk", "--cursor", "good.cur"},
         "pointwright: --title: 'Ł' (U+0141) cannot be written in code page 1252", 2},
    };
    for (const Case &c : cases) {
        CAPTURE(c.what);
        // Every case builds in a folder of the same name and writes every input file any case
        // might need, so each case finds the same set.
        fs::path folder = Scratch("bad-input");
        FakeStub(folder);
        WriteFile(folder / "good.cur", TinyCursor());
        WriteFile(folder / "notes.cur", std::string("these are not cursors\n"));
        WriteFile(folder / fs::u8path("łuk.cur"), TinyCursor());
        Bytes sound = TinyAnimatedCursor();
        // Overwriting bytes 8 to 11, the RIFF form type, leaves a RIFF file that is no animated
        // cursor.
        std::copy_n("WAVE", 4, sound.begin() + 8);
        WriteFile(folder / "sound.ani", sound);
        // One byte more than PACKAGE_OFFSET; the expected message fixes that limit at 76800 bytes.
        WriteFile(folder / "big.exe", Bytes(PACKAGE_OFFSET + 1, 0x90));
        WriteFile(folder / "pl.txt", std::string("Licence\n\npo polsku: ł\n"));
        WriteFile(folder / "latin1.txt", std::string("caf\xE9\n"));

        // The command is build, then lib.txt when the case has a description, then the output,
        // then the fake stub unless the case names its own, and finally the case's arguments.
        std::vector<std::string> arguments = {"build"};
        if (!c.description.empty()) {
            WriteFile(folder / "lib.txt", c.description);
            arguments.push_back("lib.txt");
        }
        arguments.insert(arguments.end(), {"-o", "out.exe"});
        if (std::find(c.arguments.begin(), c.arguments.end(), "--stub") == c.arguments.end())
            arguments.insert(arguments.end(), {"--stub", "stub.exe"});
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        Run run = RunPointwright(folder, arguments);
        CHECK(run.status == 1);
        CHECK(run.err.substr(0, c.message.size()) == c.message);
        // Exactly one line, or two when a second line suggests a code page that holds the text.
        CHECK(std::count(run.err.begin(), run.err.end(), '\n') == c.lines);
        if (c.lines == 2)
            CHECK(run.err.find(": no code page is given, and 1252 cannot hold every text and "
                               "name; code page 1250 (or 1257) can: ") != std::string::npos);
        CHECK_FALSE(fs::exists(folder / "out.exe"));
        // Neither the installer nor a partial file may remain after a failure.
        CHECK_FALSE(LeftoversIn(folder));
    }
}

TEST_CASE("a failed build leaves an earlier installer as it was") {
    fs::path folder = Scratch("keep-old");
    FakeStub(folder);
    // An installer already in place must survive a build that fails on a bad cursor.
    WriteFile(folder / "out.exe", std::string("the earlier installer"));
    WriteFile(folder / "notes.cur", std::string("not a cursor"));
    Run run = RunPointwright(folder, {"build", "--title", "T", "--cursor", "notes.cur", "-o",
                                      "out.exe", "--stub", "stub.exe"});
    CHECK(run.status == 1);
    CHECK(ReadText(folder / "out.exe") == "the earlier installer");
}

TEST_CASE("names the installer will change are built with a warning") {
    fs::path folder = Scratch("warnings");
    FakeStub(folder);
    fs::create_directories(folder / "other");
    // con is a reserved device name on Windows, and the warning says the installer writes it as
    // "_con".
    WriteFile(folder / "con.cur", TinyCursor());
    // Arrow.cur and other/arrow.cur differ only in letter case; the different TinyCursor arguments
    // make their contents distinct, so the extracted copies can be matched.
    WriteFile(folder / "Arrow.cur", TinyCursor(0x10));
    WriteFile(folder / "other" / "arrow.cur", TinyCursor(0x20));
    // All three cursors go into one build, so the installer compares their names against each
    // other.
    Run run = RunPointwright(folder, {"build", "--title", "T", "--cursor", "con.cur", "--cursor",
                                      "Arrow.cur", "--cursor", "other/arrow.cur", "-o", "out.exe",
                                      "--stub", "stub.exe"});
    // Both are warnings only: the build succeeds, and the extract shows the installer's names,
    // _con.cur and arrow (2).cur.
    CHECK(run.status == 0);
    CHECK(run.err ==
          "pointwright: warning: con.cur: the installer will write \"con\" as \"_con\"\n"
          "pointwright: warning: other/arrow.cur: has the same name as Arrow.cur; the installer "
          "will give this one a numbered name\n");
    Run extract = RunPointwright(folder, {"extract", "out.exe", "back"});
    CHECK(extract.status == 0);
    CHECK(ReadFile(folder / "back" / "_con.cur") == TinyCursor());
    CHECK(ReadFile(folder / "back" / "Arrow.cur") == TinyCursor(0x10));
    CHECK(ReadFile(folder / "back" / "arrow (2).cur") == TinyCursor(0x20));
}

TEST_CASE("a website the installer would not open is built with a warning") {
    fs::path folder = Scratch("website");
    FakeStub(folder);
    WriteFile(folder / "Arrow.cur", TinyCursor());
    const std::string accepts =
        "\": it opens only an address that starts with http://, https:// or www., has no blank, "
        "control character or double quote, and is at most 2083 characters long\n";
    struct Case {
        std::string website, warning;
    } cases[] = {
        {"https://example.org/", ""},
        {"www.example.org", ""},
        {"HTTP://EXAMPLE.ORG", ""},
        {"example.org",
         "pointwright: warning: --website: the installer will not offer the website \"example.org" +
             accepts},
        {"ftp://example.org/",
         "pointwright: warning: --website: the installer will not offer the website "
         "\"ftp://example.org/" +
             accepts},
        {"http://" + std::string(2077, 'a'),
         "pointwright: warning: --website: the installer will not offer the website \"http://" +
             std::string(2077, 'a') + accepts},
    };
    for (const Case &c : cases) {
        CAPTURE(c.website);
        Run run = RunPointwright(folder, {"build", "--title", "T", "--website", c.website, "--cursor",
                                          "Arrow.cur", "-o", "out.exe", "--stub", "stub.exe"});
        // An address the installer would not open is a warning, not an error, so every case
        // builds.
        CHECK(run.status == 0);
        CHECK(run.err == c.warning);
    }
    // The same from a description, with its line.
    WriteFile(folder / "lib.txt", std::string("title = T\nwebsite = example.org\ncursor = Arrow.cur\n"));
    Run described = RunPointwright(folder, {"build", "lib.txt", "-o", "out.exe", "--stub", "stub.exe"});
    CHECK(described.err.rfind("pointwright: warning: lib.txt:2: the installer will not offer", 0) == 0);
}

TEST_CASE("double-byte names come back whole in their code page") {
    // カーソル and ポインタ: in code page 932 their second bytes include 0x5C and 0x7C.
    fs::path folder = Scratch("double-byte");
    FakeStub(folder);
    WriteFile(folder / "カーソル.cur", TinyCursor(0x10));
    WriteFile(folder / "ポインタ.cur", TinyCursor(0x20));
    // With --codepage 932, the title and names are encoded in that code page and no warning is
    // expected.
    Run run = RunPointwright(folder, {"build", "--title", "カーソル", "--codepage", "932", "--cursor",
                                      "カーソル.cur", "--cursor", "ポインタ.cur", "-o", "out.exe",
                                      "--stub", "stub.exe"});
    CHECK(run.status == 0);
    CHECK(run.err == "");
    // The package does not record its code page: bytes that form Shift-JIS characters are
    // read as such, with a warning.
    Run extract = RunPointwright(folder, {"extract", "out.exe", "back"});
    // Without --codepage, extract must guess 932 from the bytes and warn. Its second warning says
    // a rebuild from the written library.txt would differ, because this installer used the fake
    // stub.
    CHECK(extract.status == 0);
    CHECK(extract.err == "pointwright: warning: out.exe: its texts or names hold bytes above "
                         "0x7F and no --codepage was given: they are read in Shift-JIS "
                         "(Japanese, code page 932), in which they form valid double-byte "
                         "characters (as they also do in 936); give --codepage if they look "
                         "wrong\n"
                         "pointwright: warning: back/library.txt: builds an installer that "
                         "differs from out.exe: its stub is not the one built into this "
                         "pointwright (build with the same --stub)\n");
    // The files come back under their full names and with their own contents.
    CHECK(ReadFile(folder / "back" / "カーソル.cur") == TinyCursor(0x10));
    CHECK(ReadFile(folder / "back" / "ポインタ.cur") == TinyCursor(0x20));
    Run given = RunPointwright(folder, {"inspect", "out.exe", "--codepage", "932"});
    CHECK(given.err.empty());
    // With the code page given, inspect decodes the title and stays silent.
    CHECK(given.out.find("title: カーソル\n") == 0);
}

TEST_CASE("a cursor the installer would leave out is not stored, and inspect names it") {
    fs::path folder = Scratch("undecodable");
    FakeStub(folder);
    Bytes cursor = TinyCursor();
    cursor[22] = 108; // an image header of a later version, which the installer leaves out
    WriteFile(folder / "v5.cur", cursor);
    WriteFile(folder / "good.cur", TinyCursor());
    const std::string warning =
        "pointwright: warning: v5.cur: the installer can decode no image from this file: it "
        "holds no image of a kind the installer reads, neither a 40-byte bitmap header nor a "
        "PNG stream and ";

    // Cursor files may be given without --cursor.
    Run run = RunPointwright(folder, {"build", "--title", "T", "v5.cur", "good.cur", "-o",
                                      "out.exe", "--stub", "stub.exe"});
    CHECK(run.status == 0);
    // v5.cur is dropped with a warning, and good.cur alone is stored.
    CHECK(run.err == warning + "would leave it out: not stored\n");
    Run inspect = RunPointwright(folder, {"inspect", "out.exe"});
    CHECK(inspect.out.find("entries: 1\n    static           86 bytes  good\n") !=
          std::string::npos);
    CHECK(inspect.out.find("not listed") == std::string::npos);
    CHECK(ReadFile(folder / "out.exe").size() < PACKAGE_OFFSET + 200); // one cursor's worth

    // Kept on request (an installer made by another tool looks the same to inspect).
    Run kept = RunPointwright(folder, {"build", "--title", "T", "v5.cur", "good.cur", "-o",
                                       "kept.exe", "--stub", "stub.exe", "--keep-undecodable"});
    // With --keep-undecodable the file is stored anyway, and inspect then lists it apart from the
    // entries, with the reason.
    CHECK(kept.status == 0);
    // The warning ends differently here: the file is stored as asked, though the installer will
    // still leave it out.
    CHECK(kept.err == warning + "will leave it out (stored, as asked)\n");
    inspect = RunPointwright(folder, {"inspect", "kept.exe"});
    CHECK(inspect.out.find("entries: 1\n    static           86 bytes  good\n"
                           "not listed: 1 stored entry the installer leaves out:\n"
                           "    static           86 bytes  v5  (the installer can decode no "
                           "image from this file: it holds no image of a kind the installer "
                           "reads, neither a 40-byte bitmap header nor a PNG stream)\n") !=
          std::string::npos);

    // Nothing left to install is no installer.
    Run none = RunPointwright(
        folder, {"build", "--title", "T", "v5.cur", "-o", "none.exe", "--stub", "stub.exe"});
    // With v5.cur as the only cursor nothing would be shown, so the build fails and no installer
    // is written.
    CHECK(none.status == 1);
    CHECK(none.err.find("pointwright: command line: the installer can show none of the 1 cursor "
                        "files") != std::string::npos);
    CHECK_FALSE(fs::exists(folder / "none.exe"));
}

TEST_CASE("inspect and extract refuse files without a sound package") {
    fs::path folder = Scratch("no-package");
    FakeStub(folder);
    WriteFile(folder / "good.cur", TinyCursor());
    REQUIRE(RunPointwright(folder, {"build", "--title", "T", "--cursor", "good.cur", "-o",
                                    "out.exe", "--stub", "stub.exe"})
                .status == 0);
    // The damaged and short copies both start from a good installer, so only their package data
    // differs.
    Bytes installer = ReadFile(folder / "out.exe");
    Bytes damaged = installer;
    // Flipping bits in the byte ten from the end damages the package data while keeping the file's
    // size.
    damaged[damaged.size() - 10] ^= 0x55;
    WriteFile(folder / "damaged.exe", damaged);
    // One byte short of the built installer.
    WriteFile(folder / "short.exe", Bytes(installer.begin(), installer.end() - 1));

    struct Case {
        const char *file;
        const char *message;
    } cases[] = {
        {"stub.exe", "pointwright: stub.exe: no package"},
        {"short.exe", "pointwright: short.exe: no package"},
        {"damaged.exe", "pointwright: damaged.exe: the package is damaged"},
        {"missing.exe", "pointwright: missing.exe: cannot be read"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.file);
        // Both inspect and extract must fail with status 1 and a single line for each file.
        for (std::vector<std::string> arguments :
             {std::vector<std::string>{"inspect", c.file},
              std::vector<std::string>{"extract", c.file, "back"}}) {
            Run run = RunPointwright(folder, arguments);
            CHECK(run.status == 1);
            CHECK(run.err.rfind(c.message, 0) == 0);
            CHECK(std::count(run.err.begin(), run.err.end(), '\n') == 1);
        }
        // extract must not create its output folder when the package is refused.
        CHECK_FALSE(fs::exists(folder / "back"));
    }
}

TEST_CASE("language sections that hide a page or a '#' the installer drops are built with a "
          "warning") {
    // Each case pairs an information text and a licence text with the exact warnings build must
    // print; an empty expected text means no warning at all.
    struct Case {
        std::string what, information, licence, err;
    } cases[] = {
        {"a licence for german readers only",
         "",
         "#ifgerman\nNur auf Deutsch.\n#endif\n",
         "pointwright: warning: licence.txt: empty in english, french, dutch, russian, chinese, "
         "serbian: the licence page will not be shown in those languages\n"},
        {"a '#' alone, not one after a directive on its line",
         "Welcome.\n#ifenglish # the English part\nPress #1, then #2.\n#endif\n# done\n",
         "",
         "pointwright: warning: information.txt:3: '#' starts no language directive and will "
         "be dropped\n"
         "pointwright: warning: information.txt:5: '#' starts no language directive and will "
         "be dropped\n"},
        {"a section no installer language shows",
         "#ifitalian\nSolo in italiano.\n#endif\n",
         "",
         "pointwright: warning: information.txt: empty in every language the installer speaks: "
         "the information page will never be shown\n"},
        {"sections beside text for every language",
         "#ifdutch\n#endif\nFor everyone.\n",
         "Common text.\n#iffrench\nTexte.\n#endif\n",
         ""},
        {"no directives at all", "Just words.\n", "Licence text.\n", ""},
        {"empty texts", "", "", ""},
    };
    for (const Case &c : cases) {
        CAPTURE(c.what);
        fs::path folder = Scratch("language-warnings");
        FakeStub(folder);
        WriteFile(folder / "good.cur", TinyCursor());
        WriteFile(folder / "information.txt", c.information);
        WriteFile(folder / "licence.txt", c.licence);
        Run run = RunPointwright(folder, {"build", "--title", "T", "--information",
                                          "information.txt", "--licence", "licence.txt",
                                          "--cursor", "good.cur", "-o", "out.exe", "--stub",
                                          "stub.exe"});
        // Warnings never fail the build.
        CHECK(run.status == 0);
        CHECK(run.err == c.err);
    }
}

TEST_CASE("a misspelt language directive fails the build, every one named") {
    fs::path folder = Scratch("directive-slips");
    FakeStub(folder);
    WriteFile(folder / "good.cur", TinyCursor());
    WriteFile(folder / "licence.txt", std::string("#ifenglsh\nEnglish.\n#endif\n"
                                                  "#ifdeutsch\nDeutsch.\n#endif\n"));
    WriteFile(folder / "information.txt", std::string("Read #1 first.\n#ifen\nHi.\n#endf\n"));
    Run run = RunPointwright(folder, {"build", "--title", "T", "--licence", "licence.txt",
                                      "--information", "information.txt", "good.cur", "-o",
                                      "out.exe", "--stub", "stub.exe"});
    CHECK(run.status == 1);
    // Every misspelling is reported with a suggested directive, information.txt before licence.txt
    // even though the licence is given first.
    CHECK(run.err == "pointwright: information.txt:2: '#ifen' is not a language directive (did "
                     "you mean '#ifenglish'?)\n"
                     "pointwright: information.txt:4: '#endf' is not a language directive (did "
                     "you mean '#endif'?)\n"
                     "pointwright: licence.txt:1: '#ifenglsh' is not a language directive (did "
                     "you mean '#ifenglish'?)\n"
                     "pointwright: licence.txt:4: '#ifdeutsch' is not a language directive (did "
                     "you mean '#ifgerman'?)\n");
    CHECK_FALSE(fs::exists(folder / "out.exe"));
}

TEST_CASE("inspect --lang shows the information and licence texts as that language sees them") {
    fs::path folder = Scratch("inspect-lang");
    FakeStub(folder);
    WriteFile(folder / "good.cur", TinyCursor());
    WriteFile(folder / "information.txt", std::string("Hello.\n"
                                                      "#ifgerman\nGuten Tag.\n#endif\n"
                                                      "#ifenglish\nGood day.\n#endif\n"));
    WriteFile(folder / "licence.txt", std::string("#ifgerman\nLizenz.\n#endif\n"));
    WriteFile(folder / "about.txt", std::string("#ifgerman\nÜber.\n#endif\n"));
    // The about text and the licence each hold only a german section, so the English UI sees no
    // licence.
    REQUIRE(RunPointwright(folder, {"build", "--title", "T", "--about", "about.txt",
                                    "--information", "information.txt", "--licence",
                                    "licence.txt", "--cursor", "good.cur", "-o", "out.exe",
                                    "--stub", "stub.exe"})
                .status == 0);

    // The about text is never filtered, in any language.
    const std::string about = "about:\n    #ifgerman\n    Über.\n    #endif\n";
    // Each case gives inspect's options and the exact output from "about:" up to the "installer:"
    // line.
    struct Case {
        std::vector<std::string> options;
        std::string texts; // from the about text to the licence
    } cases[] = {
        {{"--lang", "de"},
         about + "information:\n    Hello.\n    Guten Tag.\nlicence: Lizenz.\n"},
        {{"--lang=en"},
         about + "information:\n    Hello.\n    Good day.\n"
                 "licence: (none in english; the installer shows no licence page)\n"},
        {{},
         about + "information:\n    Hello.\n    #ifgerman\n    Guten Tag.\n    #endif\n"
                 "    #ifenglish\n    Good day.\n    #endif\n"
                 "licence:\n    #ifgerman\n    Lizenz.\n    #endif\n"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.texts);
        std::vector<std::string> arguments = {"inspect", "out.exe"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        Run run = RunPointwright(folder, arguments);
        CHECK(run.status == 0);
        // The texts are compared as the stretch between those two lines, so the rest of inspect's
        // output does not matter here.
        size_t from = run.out.find("about:"), to = run.out.find("installer:");
        REQUIRE(to != std::string::npos);
        CHECK(run.out.substr(from, to - from) == c.texts);
    }

    // A language's English name is accepted as well as its code.
    Run named = RunPointwright(folder, {"inspect", "out.exe", "--lang", "German"});
    CHECK(named.status == 0);
    CHECK(named.out.find("licence: Lizenz.\n") != std::string::npos);
    Run unknown = RunPointwright(folder, {"inspect", "out.exe", "--lang", "italian"});
    // An unknown language is a usage error with status 2, where bad input gives 1.
    CHECK(unknown.status == 2);
    CHECK(unknown.err == "pointwright: --lang: unknown language 'italian' (use one of en, fr, "
                         "de, nl, ru, zh, sr, or the languages' names) (see pointwright inspect "
                         "--help)\n");
}

TEST_CASE("inspect tells a signed installer and bytes after the package") {
    fs::path folder = Scratch("inspect-signed");
    WriteFile(folder / "a.cur", TinyCursor());
    // No --stub here, so the stub built into pointwright is used; the cursor file is given without
    // --cursor.
    REQUIRE(RunPointwright(folder, {"build", "--title", "T", "a.cur", "-o", "out.exe"}).status == 0);
    const std::string quiet = " >/dev/null 2>&1";
    // A throwaway self-signed certificate is made with openssl, and the installer is signed with
    // osslsigncode; the whole command must return 0, or REQUIRE ends the test.
    REQUIRE(std::system(("cd " + Quote(folder.string()) +
                         " && openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 "
                         "-subj /CN=Test -keyout author.key -out author.crt" + quiet +
                         " && osslsigncode sign -certs author.crt -key author.key -h sha256 "
                         "-in out.exe -out signed.exe" + quiet)
                            .c_str()) == 0);
    // The unsigned size, which every expected line needs.
    const size_t size = ReadFile(folder / "out.exe").size();
    // Signing pads the installer to a multiple of 8 bytes, then appends the signature.
    const size_t signedSize = ReadFile(folder / "signed.exe").size();
    // The signature is what lies beyond the size rounded up to a multiple of 8; for example, 77001
    // bytes would round to 77008.
    const size_t signature = signedSize - (size + 7) / 8 * 8;
    Bytes trailing = ReadFile(folder / "out.exe");
    // Ten bytes past the package, which inspect must count separately.
    trailing.insert(trailing.end(), 10, 'x');
    WriteFile(folder / "trailing.exe", trailing);
    struct Case {
        std::string file, line;
    } cases[] = {
        {"out.exe", "installer: " + std::to_string(size) + " bytes, not signed\n"},
        {"signed.exe", "installer: " + std::to_string(signedSize) +
                           " bytes, signed (an Authenticode signature of " +
                           std::to_string(signature) + " bytes, not verified here)\n"},
        {"trailing.exe", "installer: " + std::to_string(size + 10) + " bytes, not signed; 10 "
                         "other bytes after the package, which the installer never reads\n"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.file);
        Run run = RunPointwright(folder, {"inspect", c.file});
        CHECK(run.status == 0);
        // In all three files the package line gives the unsigned installer's package size, so
        // neither the signature nor the trailing bytes are counted into the package.
        CHECK(run.out.find("\n" + c.line + "package: " + std::to_string(size - PACKAGE_OFFSET - 4) +
                           " bytes, packed from ") != std::string::npos);
    }
}
