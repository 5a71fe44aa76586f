// extract, then build from the library.txt it writes: the same installer, byte for byte.
#include <doctest/doctest.h>

#include "fixtures.h"
#include "pointwright/package_writer.h"

#include <algorithm>

using namespace fixtures;

namespace {

// Builds with arguments into first.exe, extracts it into back/ and builds back/library.txt
// into second.exe with the same options; returns extract's warnings.
std::string RoundTrip(const fs::path &folder, std::vector<std::string> arguments,
                      const std::vector<std::string> &options = {}) {
    // "build" goes first so the caller's list reads as build's own arguments, and the options go
    // after "-o first.exe" so that the same options can be appended unchanged to the second build.
    arguments.insert(arguments.begin(), "build");
    arguments.insert(arguments.end(), {"-o", "first.exe"});
    arguments.insert(arguments.end(), options.begin(), options.end());
    Run first = RunPointwright(folder, arguments);
    REQUIRE(first.status == 0);
    Run extract = RunPointwright(folder, {"extract", "first.exe", "back"});
    REQUIRE(extract.status == 0);
    // The second build reads only what extract wrote into back/, so anything the description fails
    // to carry shows up as a byte difference in the check below.
    std::vector<std::string> again = {"build", "back/library.txt", "-o", "second.exe"};
    again.insert(again.end(), options.begin(), options.end());
    Run second = RunPointwright(folder, again);
    CHECK(second.status == 0);
    // Compares the two installers as whole files: a single differing byte fails the round trip
    // even when both builds succeed.
    CHECK(ReadFile(folder / "second.exe") == ReadFile(folder / "first.exe"));
    // Only extract's standard error is returned; the two builds are judged only by their status
    // and by the comparison.
    return extract.err;
}

// Matches the words extract uses when it predicts that its library would rebuild a different
// installer, as the last test's expected messages show.
bool Differs(const std::string &warnings) {
    return warnings.find("builds an installer that differs") != std::string::npos;
}

} // namespace

TEST_CASE("the sample library comes back from its installer as a library that builds it again") {
    fs::path folder = Scratch("round-trip-sample");
    // Copying into the scratch folder keeps the sample's own files untouched, so they serve as the
    // reference for what extract writes.
    fs::copy(POINTWRIGHT_SAMPLE, folder / "sample");
    std::string warnings = RoundTrip(folder, {"sample/library.txt"});
    CHECK_FALSE(Differs(warnings));
    // Its texts come back as they were written, its cursors under their names.
    for (const char *text : {"about.txt", "information.txt", "licence.txt"})
        CHECK(ReadText(folder / "back" / text) == ReadText(folder / "sample" / text));
    // The animated cursor is compared as bytes, not as text.
    CHECK(ReadFile(folder / "back" / "busy.ani") == ReadFile(folder / "sample" / "busy.ani"));
}

TEST_CASE("a library of the real cursor corpus comes back and builds the same installer" *
          doctest::test_suite("corpus")) {
    const fs::path corpus = CorpusRoot();
    fs::path folder = Scratch("round-trip-corpus");
    // Every cursor file of it, those the installer leaves out kept, in one library.
    std::vector<std::string> library = {"--title", "Corpus"};
    for (const char *kind : {"cur", "ani"})
        for (const fs::directory_entry &entry : fs::directory_iterator(corpus / kind)) {
            Bytes file = ReadFile(entry.path());
            // Only files IsCursorFile accepts go in; of those, the ones the installer would leave
            // out still get stored because --keep-undecodable is passed.
            if (pointwright::IsCursorFile(file))
                library.push_back(entry.path().string());
        }
    // The count includes the two option strings, so this needs at least 49 cursor files and stops
    // early on a missing or nearly empty corpus.
    REQUIRE(library.size() > 50);
    // directory_iterator gives no fixed order; sorting from the third element keeps "--title
    // Corpus" in front and makes the library's order the same on every run.
    std::sort(library.begin() + 2, library.end());
    // The option goes to both builds, so left-out cursors are stored in first.exe and must be
    // stored again from what extract wrote.
    std::string warnings = RoundTrip(folder, library, {"--keep-undecodable"});
    CHECK_FALSE(Differs(warnings));
}

TEST_CASE("what a description line cannot hold still comes back: names, edge blanks, line "
          "breaks, left-out cursors, another code page") {
    fs::path folder = Scratch("round-trip-odd");
    fs::create_directories(folder / "other");
    WriteFile(folder / "con.cur", TinyCursor(0x11));               // the installer writes _con
    WriteFile(folder / "Arrow.cur", TinyCursor(0x22));
    WriteFile(folder / "other" / "arrow.cur", TinyCursor(0x33));   // numbered: arrow (2)
    WriteFile(folder / fs::u8path("łódź.ani"), TinyAnimatedCursor());
    Bytes v5 = TinyCursor(0x44);
    // Only this byte differs from an ordinary tiny cursor, and the expected warning below counts
    // exactly one left-out cursor.
    v5[22] = 108; // no image the installer decodes: left out
    WriteFile(folder / "v5.cur", v5);
    // A licence as Notepad saves "Unicode", with language sections.
    std::string licence = "\xFF\xFE";
    // Each ASCII character followed by a zero byte is its UTF-16LE form, after the FF FE byte
    // order mark; this works only for ASCII text like this.
    for (char c : std::string("#ifenglish\r\nRead me.\r\n#endif\r\n"))
        licence += std::string{c, '\0'};
    WriteFile(folder / "licence.txt", licence);
    // The title's line break and the subtitle's edge blanks cannot sit on a one-line value, so
    // they are expected back in files; code page 1250 holds the Polish letters of łódź.
    std::vector<std::string> library = {
        "--title",    "Two\nlines",    "--subtitle", "  padded  ", "--codepage", "1250",
        "--licence",  "licence.txt",   "con.cur",    "Arrow.cur",  "v5.cur",
        "other/arrow.cur", "łódź.ani"};
    std::string warnings = RoundTrip(folder, library, {"--keep-undecodable"});
    CHECK_FALSE(Differs(warnings));
    CHECK(warnings.find("1 stored cursor the installer leaves out (no image decodes) is written "
                        "into back/left-out; build stores them again only with "
                        "--keep-undecodable") != std::string::npos);
    const std::string description = ReadText(folder / "back" / "library.txt");
    // The title and the subtitle both come back as file references, one right after the other.
    CHECK(description.find("title-file = title.txt\nsubtitle-file = subtitle.txt\n") !=
          std::string::npos);
    // Cursors keep the order of the arguments; con gets a name line because its file was renamed,
    // Arrow.cur needs none, and a comment comes before the left-out cursor.
    CHECK(description.find("codepage = 1250\n"
                           "cursor = _con.cur\nname = con\n"
                           "cursor = Arrow.cur\n"
                           "# The installer leaves this cursor out: ") != std::string::npos);
    // The left-out cursor is stored under left-out/, other/arrow.cur is numbered while its name
    // stays arrow, and łódź.ani keeps its non-ASCII file name.
    CHECK(description.find("cursor = left-out/v5.cur\n"
                           "cursor = arrow (2).cur\nname = arrow\n"
                           "cursor = łódź.ani\n") != std::string::npos);
    // The title file holds the title exactly, with no line break added at its end.
    CHECK(ReadText(folder / "back" / "title.txt") == "Two\nlines");
    CHECK(ReadFile(folder / "back" / "left-out" / "v5.cur") == v5);
}

TEST_CASE("a double-byte library read without --codepage comes back in its code page") {
    fs::path folder = Scratch("round-trip-932");
    WriteFile(folder / "カーソル.cur", TinyCursor(0x10));
    WriteFile(folder / "ポインタ.ani", TinyAnimatedCursor());
    // The code page goes only into the first build's arguments and not into the options, so the
    // second build must take 932 from the description.
    std::string warnings = RoundTrip(
        folder, {"--title", "ポインタ集", "--codepage", "932", "カーソル.cur", "ポインタ.ani"});
    CHECK_FALSE(Differs(warnings));
    CHECK(ReadText(folder / "back" / "library.txt").find("codepage = 932\n") != std::string::npos);
}

TEST_CASE("an installer whose package build would lay out otherwise is extracted with a "
          "warning saying why") {
    fs::path folder = Scratch("round-trip-foreign");
    // The content is laid out directly rather than by build, so it can hold things build would
    // never store.
    pointwright::PackageContent content;
    content.texts[0] = "Foreign";
    content.texts[4] = "Lines that end\nin LF alone\n"; // build makes every line end CR LF
    // Entry b is three bytes and no cursor file, so extract skips it; entry a is expected back as
    // a.cur.
    content.entries = {{"a", TinyCursor()}, {"b", Bytes{'R', 'I', 'F'}}};
    // FakeStubBytes gives a stub other than pointwright's own, which causes the last expected
    // warning.
    WriteFile(folder / "foreign.exe",
              pointwright::AssembleInstaller(FakeStubBytes(), "stub",
                                             pointwright::PackBlock(pointwright::LayOutPackageBlock(content, "t"), {}, "t")));
    Run run = RunPointwright(folder, {"extract", "foreign.exe", "back", "--codepage", "1252"});
    // The warnings leave extract's status at success.
    CHECK(run.status == 0);
    // The exact standard error: one warning from reading the installer, then one for each reason
    // the rebuilt installer would differ, in this order.
    CHECK(run.err == "pointwright: warning: foreign.exe: entry 2 is no cursor file, which build "
                     "would store: it is not extracted\n"
                     "pointwright: warning: back/library.txt: builds an installer that differs "
                     "from foreign.exe: the about does not come back the same from UTF-8 (line "
                     "ends other than CR LF, or bytes code page 1252 does not define)\n"
                     "pointwright: warning: back/library.txt: builds an installer that differs "
                     "from foreign.exe: entry 2 is not extracted\n"
                     "pointwright: warning: back/library.txt: builds an installer that differs "
                     "from foreign.exe: its stub is not the one built into this pointwright "
                     "(build with the same --stub)\n");
    CHECK(ReadFile(folder / "back" / "a.cur") == TinyCursor());
}
