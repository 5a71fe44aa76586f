/*
 * Runs the built pointwright program from start to finish through RunPointwright, which runs it in
 * a scratch folder and collects its exit status, standard output and standard error. Each case
 * sets up cursors, texts, descriptions and a fake stub with the fixtures, runs one command line
 * and compares the messages word for word. The tests hold the program to three exit statuses: 0
 * for success, 1 for bad inputs or outputs, and 2 for usage errors. They also check what was or
 * was not written: a refused build must leave every input unchanged and no output behind.
 */
#include <doctest/doctest.h>

#include "fixtures.h"
#include "package/format.h"

#include <algorithm>
#include <unistd.h>

using namespace fixtures;

namespace {

// Counts newline characters, so a last line is counted only when it ends in a newline; the version
// check uses this to mean exactly one terminated line.
size_t Lines(const std::string &text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// With position 0, compare never throws; when text is shorter than start, the compared parts
// differ in length and the result is false.
bool StartsWith(const std::string &text, const std::string &start) {
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

// Seven ways of naming an input as the output must each be refused with status 1 and leave every
// input file unchanged: by plain path, by a spelling with . and .., by hard link and by symbolic
// link.
TEST_CASE("an output that is one of the inputs is refused before anything is written") {
    fs::path folder = Scratch("output-is-input");
    FakeStub(folder);
    fs::create_directories(folder / "art");
    WriteFile(folder / "art" / "a.cur", TinyCursor());
    WriteFile(folder / "art" / "b.cur", TinyCursor(0x99));
    WriteFile(folder / "about.txt", std::string("About.\n"));
    WriteFile(folder / "lib.txt", std::string("title = T\nabout = about.txt\n"
                                              "cursor = art/a.cur\ncursor = art/b.cur\n"));
    // The link target is relative, so link.exe resolves to art/b.cur inside folder; the expected
    // message names the input as the description spells it, not as the link spells it.
    fs::create_symlink("art/b.cur", folder / "link.exe");
    fs::create_hard_link(folder / "about.txt", folder / "hard.exe");

    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"a cursor",
         {"build", "lib.txt", "-o", "art/a.cur"},
         "art/a.cur: is the same file as the input art/a.cur"},
        {"a cursor spelled otherwise",
         {"build", "lib.txt", "-o", "./art/../art/b.cur"},
         "./art/../art/b.cur: is the same file as the input art/b.cur"},
        {"the description",
         {"build", "lib.txt", "-o", "lib.txt"},
         "lib.txt: is the same file as the input lib.txt"},
        {"the stub",
         {"build", "lib.txt", "-o", "stub.exe"},
         "stub.exe: is the same file as the input stub.exe"},
        {"a text, by a hard link",
         {"build", "lib.txt", "-o", "hard.exe"},
         "hard.exe: is the same file as the input about.txt"},
        {"a cursor, by a symbolic link",
         {"build", "lib.txt", "-o", "link.exe"},
         "link.exe: is the same file as the input art/b.cur"},
        {"a cursor given on the command line",
         {"build", "--title", "T", "art", "-o", "art/b.cur"},
         "art/b.cur: is the same file as the input art/b.cur"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.what);
        std::vector<std::string> arguments = c.arguments;
        // Every case gets --stub, so the stub file is itself an input and can be named as the
        // output.
        arguments.insert(arguments.end(), {"--stub", "stub.exe"});
        Run run = RunPointwright(folder, arguments);
        CHECK(run.status == 1);
        CHECK(run.err ==
              "pointwright: " + c.message + ": pointwright never writes over its inputs\n");
        CHECK(ReadFile(folder / "art" / "a.cur") == TinyCursor());
        CHECK(ReadFile(folder / "art" / "b.cur") == TinyCursor(0x99));
        CHECK(ReadFile(folder / "stub.exe") == FakeStubBytes());
        CHECK(ReadText(folder / "about.txt") == "About.\n");
        // No path under folder may contain the word partial, so a refused build has left no
        // half-written output anywhere.
        CHECK(std::none_of(fs::recursive_directory_iterator(folder),
                           fs::recursive_directory_iterator(), [](const fs::directory_entry &item) {
                               return item.path().string().find("partial") != std::string::npos;
                           }));
    }
}

// The first half checks the default stub: a build without --stub must begin with the bytes of the
// stub file the build produced. The second half checks that stubs given by --stub are refused by
// their headers or their size, each with status 1 and no output written.
TEST_CASE("the built-in stub is the one the build made; --stub takes only a stub") {
    fs::path folder = Scratch("stub");
    WriteFile(folder / "a.cur", TinyCursor());
    Run run = RunPointwright(folder, {"build", "--title", "T", "a.cur", "-o", "out.exe"});
    REQUIRE(run.status == 0);
    Bytes stub = ReadFile(POINTWRIGHT_STUB);
    Bytes installer = ReadFile(folder / "out.exe");
    // The installer must reach past the package offset, so that both the stub and the package are
    // present before the prefix is compared.
    REQUIRE(installer.size() > PACKAGE_OFFSET);
    CHECK(Bytes(installer.begin(), installer.begin() + stub.size()) == stub);

    Bytes pe = FakeStubBytes();
    // Returns a copy of the fake stub with one 16-bit little-endian value written at the given
    // offset, so each case spoils exactly one header field.
    auto with = [&](size_t at, unsigned value) {
        Bytes changed = pe;
        changed[at] = value & 0xFF;
        changed[at + 1] = (value >> 8) & 0xFF;
        return changed;
    };
    // The first three cases share one message. Three bytes of text, a PNG signature, and a DOS
    // header whose PE offset of 4000 lies past the 3000-byte fake stub all count as no Windows
    // program.
    const std::string notProgram = "not an installer stub (no Windows program)";
    struct Case {
        const char *what;
        Bytes bytes;
        std::string problem;
    } cases[] = {
        {"three bytes of text", Bytes{'h', 'i', '\n'}, notProgram},
        {"a PNG picture", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},
         notProgram},
        {"MZ pointing past its end", with(60, 4000), notProgram},
        {"a 64-bit program", with(128 + 4, 0x8664),
         "not an installer stub (a Windows program, but not a 32-bit x86 one)"},
        {"a PE32+ optional header", with(128 + 24, 0x20B),
         "not an installer stub (a Windows program, but not a 32-bit x86 one)"},
        {"a console program", with(128 + 92, 3),
         "not an installer stub (a Windows program, but not a graphical one)"},
        {"an installer given as the stub", installer,
         "the stub is " + std::to_string(installer.size()) +
             " bytes, more than the 76800 that fit before the package"},
    };
    // The same given.exe is rewritten for each case. The output x.exe must never appear, not even
    // for the installer case, which is a real program but too large to serve as a stub.
    for (const Case &c : cases) {
        CAPTURE(c.what);
        WriteFile(folder / "given.exe", c.bytes);
        Run refused = RunPointwright(
            folder, {"build", "--title", "T", "a.cur", "-o", "x.exe", "--stub", "given.exe"});
        CHECK(refused.status == 1);
        CHECK(refused.err == "pointwright: given.exe: " + c.problem + "\n");
        CHECK_FALSE(fs::exists(folder / "x.exe"));
    }
}

TEST_CASE("cursors come positionally, after --cursor and as folders in name order") {
    fs::path folder = Scratch("positional");
    FakeStub(folder);
    // The folder set holds cursors of both kinds, mixed-case names and extensions, a text file and
    // a subfolder, so that folder expansion can be checked for order, extension case and depth.
    fs::create_directories(folder / "set" / "deeper");
    WriteFile(folder / "set" / "b.cur", TinyCursor(0x10));
    WriteFile(folder / "set" / "A.ani", TinyAnimatedCursor());
    WriteFile(folder / "set" / "c.CUR", TinyCursor(0x30));
    WriteFile(folder / "set" / "notes.txt", std::string("not a cursor"));
    WriteFile(folder / "set" / "deeper" / "d.cur", TinyCursor(0x40));
    WriteFile(folder / "z.cur", TinyCursor(0x50));
    fs::create_directories(folder / "empty");

    // Builds from the given cursor arguments with a fixed title, the given output and the fake
    // stub, so only the way the cursors are named varies between runs.
    auto build = [&](std::vector<std::string> cursors, const std::string &out) {
        std::vector<std::string> arguments = {"build", "--title", "T"};
        arguments.insert(arguments.end(), cursors.begin(), cursors.end());
        arguments.insert(arguments.end(), {"-o", out, "--stub", "stub.exe"});
        return RunPointwright(folder, arguments);
    };
    // This reference build names each cursor by --cursor, in the order z, A, b, c; the later
    // builds must produce identical bytes.
    REQUIRE(build({"--cursor", "z.cur", "--cursor", "set/A.ani", "--cursor", "set/b.cur",
                   "--cursor", "set/c.CUR"},
                  "options.exe")
                .status == 0);
    // Giving the folder set positionally must expand to A.ani, b.cur and c.CUR. So c.CUR is taken
    // despite its upper-case extension, while notes.txt and deeper/d.cur are left out.
    Run mixed = build({"z.cur", "set"}, "mixed.exe");
    CHECK(mixed.status == 0);
    CHECK(mixed.err.empty());
    CHECK(ReadFile(folder / "mixed.exe") == ReadFile(folder / "options.exe"));
    // --cursor=set takes a folder just as a positional argument does.
    CHECK(build({"--cursor", "z.cur", "--cursor=set"}, "cursor-folder.exe").status == 0);
    CHECK(ReadFile(folder / "cursor-folder.exe") == ReadFile(folder / "options.exe"));
    Run inspect = RunPointwright(folder, {"inspect", "mixed.exe"});
    // The sizes come from the fixtures: TinyCursor is 6 + 16 + 64 = 86 bytes, and the one-step
    // TinyAnimatedCursor is 8 + 154 = 162. Entry names are the file stems.
    CHECK(inspect.out.find("entries: 4\n    static           86 bytes  z\n"
                           "    animated        162 bytes  A\n    static           86 bytes  b\n"
                           "    static           86 bytes  c\n") != std::string::npos);

    // A folder with no cursor in it is an input error (status 1), not a usage error.
    Run empty = build({"empty"}, "empty.exe");
    CHECK(empty.status == 1);
    CHECK(empty.err == "pointwright: empty: the folder holds no .cur or .ani file\n");

    // A description file goes alone, and gives its name to the installer by default.
    WriteFile(folder / "lib.txt", std::string("title = T\ncursor = z.cur\n"));
    // Without -o the installer takes the description's stem, so lib.txt gives lib.exe.
    CHECK(RunPointwright(folder, {"build", "lib.txt", "--stub", "stub.exe"}).status == 0);
    CHECK(fs::exists(folder / "lib.exe"));
    // A text file among the cursors, as a shell pattern picks it up, is named.
    WriteFile(folder / "set" / "readme.txt", std::string("Cursors for the set.\n"));
    // A .txt file among the cursors is read as a description given alongside cursors, which is a
    // usage error, status 2.
    Run picked = build({"set/A.ani", "set/readme.txt", "set/b.cur"}, "picked.exe");
    CHECK(picked.status == 2);
    CHECK(StartsWith(picked.err, "pointwright: set/readme.txt is a text file, so it is read as "
                                 "a library description: give either"));
    Run unmatched = build({"set/*.cru", "z.cur"}, "unmatched.exe");
    CHECK(unmatched.status == 1);
    CHECK(unmatched.err == "pointwright: set/*.cru: no file matches this pattern\n");
    // A description together with a cursor file is a usage error even when the description alone
    // would build.
    Run both = RunPointwright(folder, {"build", "lib.txt", "z.cur", "--stub", "stub.exe"});
    CHECK(both.status == 2);
    CHECK(both.err == "pointwright: lib.txt is a text file, so it is read as a library "
                      "description: give either a library description or --title and cursor "
                      "files, not both (see pointwright build --help)\n");
}

// Each command's help must be reachable in four ways, and every usage error must exit with status
// 2 and one line that names the help to read.
TEST_CASE("help, version and usage errors") {
    fs::path folder = Scratch("usage");
    Run overview = RunPointwright(folder, {"--help"});
    CHECK(overview.status == 0);
    CHECK(StartsWith(overview.out, "usage: pointwright COMMAND"));
    for (const char *command : {"init", "build", "check", "inspect", "extract", "preview"}) {
        CAPTURE(command);
        std::string start = std::string("usage: pointwright ") + command + " ";
        // help COMMAND, COMMAND --help, COMMAND -h, and -h after another argument must all print
        // that command's usage to standard output with status 0.
        for (std::vector<std::string> arguments :
             {std::vector<std::string>{"help", command},
              std::vector<std::string>{command, "--help"}, std::vector<std::string>{command, "-h"},
              std::vector<std::string>{command, "x", "-h"}}) {
            Run run = RunPointwright(folder, arguments);
            CHECK(run.status == 0);
            CHECK(StartsWith(run.out, start));
            // Only the inspect page may contain inspect's usage line, and only at its start, so no
            // command's page prints the usage of other commands.
            CHECK(run.out.find("usage: pointwright inspect") ==
                  (std::string(command) == "inspect" ? 0 : std::string::npos));
        }
    }
    // --version must print one line, starting with the program name, to standard output.
    Run version = RunPointwright(folder, {"--version"});
    CHECK(version.status == 0);
    CHECK(StartsWith(version.out, "pointwright "));
    CHECK(Lines(version.out) == 1);

    // The cases cover repeated options, a value given to a flag, misspelt options and commands
    // (with a suggestion when one is close), a missing -o, and two descriptions. --colour is close
    // to no option, so it gets no suggestion.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"build", "-o", "a.exe", "-o", "b.exe"},
         "-o is given twice; it takes one value (see pointwright build --help)"},
        {{"build", "-o", "a.exe", "--output", "b.exe"},
         "--output is given twice; it takes one value (see pointwright build --help)"},
        {{"build", "--title", "A", "--title=B"},
         "--title is given twice; it takes one value (see pointwright build --help)"},
        {{"build", "--best", "--best"}, "--best is given twice (see pointwright build --help)"},
        {{"build", "--best=yes"}, "--best takes no value (see pointwright build --help)"},
        {{"build", "--license", "l.txt"},
         "unknown option '--license' (did you mean '--licence'?) (see pointwright build --help)"},
        {{"build", "--curser", "a.cur"},
         "unknown option '--curser' (did you mean '--cursor'?) (see pointwright build --help)"},
        {{"inspect", "x.exe", "--lnag", "de"},
         "unknown option '--lnag' (did you mean '--lang'?) (see pointwright inspect --help)"},
        {{"build", "--colour", "red"}, "unknown option '--colour' (see pointwright build --help)"},
        {{"biuld"}, "unknown command 'biuld' (did you mean 'build'?) (see pointwright --help)"},
        {{"help", "extrakt"},
         "no command 'extrakt' (did you mean 'extract'?) (see pointwright --help)"},
        {{"--verison"},
         "unknown option '--verison' (did you mean '--version'?) (see pointwright --help)"},
        {{"build", "--title", "T", "a.cur"},
         "build needs -o OUT.exe when the library is given by options (see pointwright build "
         "--help)"},
        {{"build", "a.txt", "b.txt"},
         "build takes one library description, not 2 (a.txt and b.txt) (see pointwright build "
         "--help)"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.message);
        Run run = RunPointwright(folder, c.arguments);
        // Every case here is a usage error: status 2 and exactly one message line.
        CHECK(run.status == 2);
        CHECK(run.err == "pointwright: " + c.message + "\n");
    }
}

// Problems are collected rather than stopping at the first one. Description lines come first, in
// their order, then texts and cursors that cannot be read or are not cursors.
TEST_CASE("every bad input is reported at once, and a description key gets the same hint") {
    fs::path folder = Scratch("many-problems");
    FakeStub(folder);
    WriteFile(folder / "good.cur", TinyCursor());
    WriteFile(folder / "notes.cur", std::string("these are not cursors\n"));
    WriteFile(folder / "lib.txt", std::string("title = T\nlicense = l.txt\nauthr = A\nsubtitle\n"
                                              "about = gone.txt\ncursor = good.cur\n"
                                              "cursor = notes.cur\n"));
    Run description = RunPointwright(folder, {"build", "lib.txt", "--stub", "stub.exe"});
    CHECK(description.status == 1);
    CHECK(description.err ==
          "pointwright: lib.txt:2: unknown key 'license' (did you mean 'licence'?)\n"
          "pointwright: lib.txt:3: unknown key 'authr' (did you mean 'author'?)\n"
          "pointwright: lib.txt:4: expected 'key = value'\n"
          "pointwright: gone.txt: cannot be read (No such file or directory)\n"
          "pointwright: notes.cur: not a cursor file\n");
    // A description with any error writes nothing, though some of its inputs are good.
    CHECK_FALSE(fs::exists(folder / "lib.exe"));

    Run options = RunPointwright(folder, {"build", "--title", "T", "--about", "gone.txt",
                                          "notes.cur", "-o", "out.exe", "--stub", "stub.exe"});
    CHECK(options.status == 1);
    CHECK(options.err == "pointwright: gone.txt: cannot be read (No such file or directory)\n"
                         "pointwright: notes.cur: not a cursor file\n");

    // No folder named empty exists in this scratch folder, so empty is a missing path here and is
    // reported as unreadable, in argument order.
    Run cursors =
        RunPointwright(folder, {"build", "--title", "T", "notes.cur", "good.cur", "gone.cur",
                                "empty", "-o", "out.exe", "--stub", "stub.exe"});
    CHECK(cursors.status == 1);
    CHECK(cursors.err == "pointwright: notes.cur: not a cursor file\n"
                         "pointwright: gone.cur: cannot be read (No such file or directory)\n"
                         "pointwright: empty: cannot be read (No such file or directory)\n");
    CHECK_FALSE(fs::exists(folder / "out.exe"));
}

TEST_CASE("a file that is no cursor is refused from its first bytes; a huge cursor is warned of") {
    fs::path folder = Scratch("sizes");
    FakeStub(folder);
    // Sparse: 64 GiB of nothing that no build could read whole in the time a test has.
    WriteFile(folder / "huge.cur", std::string("not a cursor at all"));
    // resize_file extends the file with a hole, so it is 64 GiB long but holds only the text. The
    // plain refusal with status 1 is expected whatever the length.
    fs::resize_file(folder / "huge.cur", 64ull << 30);
    Run refused = RunPointwright(
        folder, {"build", "--title", "T", "huge.cur", "-o", "out.exe", "--stub", "stub.exe"});
    CHECK(refused.status == 1);
    CHECK(refused.err == "pointwright: huge.cur: not a cursor file\n");
    fs::remove(folder / "huge.cur");

    // A cursor may carry bytes after its image: 17 MB of them.
    WriteFile(folder / "big.cur", TinyCursor());
    // A valid cursor padded with zeros to 17,000,000 bytes still builds with status 0; the warning
    // gives 17,000,000 / 1,000,000 = 17.0 MB.
    fs::resize_file(folder / "big.cur", 17000000);
    Run warned = RunPointwright(
        folder, {"build", "--title", "T", "big.cur", "-o", "out.exe", "--stub", "stub.exe"});
    CHECK(warned.status == 0);
    CHECK(warned.err == "pointwright: warning: big.cur: is 17.0 MB; the installer reads each "
                        "cursor whole into memory to list it, and no cursor needs a file this "
                        "large\n");
}

TEST_CASE("build reports every problem at once: a missing title beside missing cursors, a "
          "blank title, a missing output folder") {
    // In the first case, lib.txt lacks a title and names a missing cursor while -o points into the
    // missing folder dist. All three come back together: the title first, then the output, then
    // the cursor.
    fs::path folder = Scratch("all-at-once");
    FakeStub(folder);
    WriteFile(folder / "good.cur", TinyCursor());
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"build", "lib.txt", "-o", "dist/out.exe"},
         "pointwright: lib.txt: no title: a library needs one\n"
         "pointwright: dist/out.exe: cannot be written: there is no folder dist\n"
         "pointwright: gone.cur: cannot be read (No such file or directory)\n"},
        {{"build", "--title", " \t ", "good.cur", "-o", "out.exe"},
         "pointwright: --title: the title is blank: a library needs one the installer can "
         "show\n"},
        {{"build", "--title", "T", "good.cur", "-o", "good.cur/out.exe"},
         "pointwright: good.cur/out.exe: cannot be written: good.cur is not a folder\n"},
    };
    // The table holds only arguments, so lib.txt just has to exist before the loop runs the first
    // case.
    WriteFile(folder / "lib.txt", std::string("author = A\ncursor = gone.cur\n"));
    for (const Case &c : cases) {
        CAPTURE(c.err);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--stub", "stub.exe"});
        Run run = RunPointwright(folder, arguments);
        CHECK(run.status == 1);
        CHECK(run.err == c.err);
        // out.exe is the output named by the last two cases, and neither may create it.
        CHECK_FALSE(fs::exists(folder / "out.exe"));
    }
}

TEST_CASE("build says what it made; -q says nothing, -v names each cursor; check writes "
          "nothing") {
    fs::path folder = Scratch("summary");
    FakeStub(folder);
    WriteFile(folder / "Arrow.cur", TinyCursor());
    WriteFile(folder / "Busy.ani", TinyAnimatedCursor());
    Bytes icon = TinyCursor();
    // Offset 2 is the type field, which TinyCursor sets to 2. A value of 1 makes the same bytes an
    // icon, which builds but draws a warning about the hot spot.
    icon[2] = 1; // an icon file: no hot spot
    WriteFile(folder / "Logo.ico", icon);
    // This is the shared start of every run; the options of each run are appended after --stub.
    const std::vector<std::string> library = {"--title", "T", "Arrow.cur", "Busy.ani",
                                              "--stub", "stub.exe"};
    auto run = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments = {"build"};
        arguments.insert(arguments.end(), library.begin(), library.end());
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunPointwright(folder, arguments);
    };
    // The plain run must print only a one-line summary to standard output.
    Run plain = run({"-o", "out.exe"});
    CHECK(plain.status == 0);
    CHECK(plain.err.empty());
    const size_t size = ReadFile(folder / "out.exe").size();
    // 248 is 86 + 162. 333 fits the block checked in the layout test: 56 bytes of header and seven
    // texts, 4 for the entry count, 4 + 5 + 4 + 86 = 99 for Arrow and 4 + 4 + 4 + 162 = 174 for
    // Busy.
    CHECK(StartsWith(plain.out, "out.exe: 2 cursors (248 bytes of cursor files), package 333 "
                                "bytes packed to "));
    CHECK(plain.out.find("bytes (") != std::string::npos);
    // The size in KB is truncated to tenths by integer division, then cut to four characters. For
    // example, 77,250 bytes gives 772 / 10.0 = 77.2, which is printed as 77.200000 and cut to
    // 77.2; the cut assumes two digits before the point.
    CHECK(plain.out.find("%) by libdeflate at level 12, installer " +
                         std::to_string(size / 100 / 10.0).substr(0, 4) + " KB, in ") !=
          std::string::npos);
    CHECK(Lines(plain.out) == 1);

    // -q also silences warnings: neither Logo.ico's icon warning nor the warning about a name not
    // ending in .exe appears.
    Run quiet = run({"-o", "sheet.png", "-q", "Logo.ico"});
    CHECK(quiet.status == 0);
    CHECK(quiet.out.empty());
    CHECK(quiet.err.empty());
    Run verbose = run({"-o", "sheet.png", "--verbose", "Logo.ico"});
    CHECK(verbose.status == 0);
    CHECK(verbose.err ==
          "pointwright: warning: Logo.ico: is an icon, not a cursor: it has no hot spot, so "
          "Windows would point with its top left corner\n"
          "pointwright: warning: sheet.png: an installer is a Windows program, but its name "
          "does not end in .exe\n");
    // -v lists each cursor on standard output before the summary; Logo.ico comes after the two
    // library cursors because it was given last.
    CHECK(StartsWith(verbose.out, "Arrow.cur: static, 86 bytes, as \"Arrow\"\n"
                                  "Busy.ani: animated, 162 bytes, as \"Busy\"\n"
                                  "Logo.ico: static, 86 bytes, as \"Logo\"\n"
                                  "sheet.png: 3 cursors"));

    // check and build --dry-run must print the same report and write nothing, and neither needs
    // -o.
    for (const char *command : {"check", "build"}) {
        CAPTURE(command);
        std::vector<std::string> arguments = {command, "--title", "T", "Arrow.cur", "Busy.ani"};
        if (std::string(command) == "build")
            arguments.push_back("--dry-run");
        Run check = RunPointwright(folder, arguments);
        CHECK(check.status == 0);
        CHECK(check.out == "command line: no problem found: 2 cursors (248 bytes of cursor "
                           "files) in code page 1252; nothing was written\n");
    }
    // check reports input errors with status 1, as build does.
    Run failing = RunPointwright(folder, {"check", "--title", "T", "Arrow.cur", "gone.cur"});
    CHECK(failing.status == 1);
    CHECK(failing.err == "pointwright: gone.cur: cannot be read (No such file or directory)\n");
    // -q together with -v must be refused as a usage error, status 2.
    CHECK(RunPointwright(folder, {"build", "-q", "-v"}).status == 2);
}

TEST_CASE("init writes a description of a folder that builds as it is") {
    fs::path folder = Scratch("init");
    fs::create_directories(folder / "Autumn Set" / "more");
    WriteFile(folder / "Autumn Set" / "b.cur", TinyCursor(0x10));
    WriteFile(folder / "Autumn Set" / "A.ani", TinyAnimatedCursor());
    WriteFile(folder / "Autumn Set" / "more" / "c.cur", TinyCursor(0x30));
    // u8path keeps ł in UTF-8. The test expects this name to bring codepage = 1250 into the
    // description, a code page that has ł where 1252 has not.
    WriteFile(folder / "Autumn Set" / fs::u8path("łuk.cur"), TinyCursor(0x40));
    WriteFile(folder / "Autumn Set" / "License.TXT", std::string("Use freely.\n"));
    WriteFile(folder / "Autumn Set" / "notes.txt", std::string("not a text the installer shows"));
    Run init = RunPointwright(folder, {"init", "Autumn Set"});
    CHECK(init.status == 0);
    CHECK(init.err.empty());
    // Cursors are found in subfolders too (more/c.cur). License.TXT is taken as the licence while
    // notes.txt is not, and the message gives the build command to run next.
    CHECK(init.out == "Autumn Set/library.txt: 4 cursors, License.TXT as the licence; edit it, "
                      "then: pointwright build Autumn Set/library.txt\n");
    const std::string description = ReadText(folder / "Autumn Set" / "library.txt");
    CHECK(description.find("title = Autumn Set\n") != std::string::npos);
    CHECK(description.find("# about = about.txt\n") != std::string::npos);
    CHECK(description.find("licence = License.TXT\n"
                           "codepage = 1250\n"
                           "cursor = A.ani\ncursor = b.cur\ncursor = more/c.cur\n"
                           "cursor = łuk.cur\n") != std::string::npos);
    // Without -o the output is named library.exe after the description and appears in folder, the
    // working directory, not in Autumn Set.
    Run build = RunPointwright(folder, {"build", "Autumn Set/library.txt", "-q"});
    CHECK(build.status == 0);
    CHECK(build.err.empty());
    Run inspect = RunPointwright(folder, {"inspect", "library.exe"});
    CHECK(inspect.out.find("licence: Use freely.\n") != std::string::npos);
    CHECK(inspect.out.find("entries: 4\n") != std::string::npos);

    // Never over a description that is there; a folder without cursors has none to write.
    Run again = RunPointwright(folder, {"init", "Autumn Set"});
    CHECK(again.status == 1);
    CHECK(again.err == "pointwright: Autumn Set/library.txt: already exists; pointwright never "
                       "overwrites a file\n");
    fs::create_directories(folder / "empty");
    // A folder without cursors gets an error that mentions its subfolders, and no description
    // file.
    Run empty = RunPointwright(folder, {"init", "empty"});
    CHECK(empty.status == 1);
    CHECK(empty.err == "pointwright: empty: holds no .cur or .ani file, in it or in its folders\n");
    CHECK_FALSE(fs::exists(folder / "empty" / "library.txt"));
    // Written elsewhere, its paths lead to the folder.
    Run elsewhere = RunPointwright(folder, {"init", "Autumn Set", "-o", "set.txt", "-q"});
    CHECK(elsewhere.status == 0);
    CHECK(ReadText(folder / "set.txt").find("cursor = Autumn Set/more/c.cur\n") !=
          std::string::npos);
}
