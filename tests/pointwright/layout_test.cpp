/*
 * Checks the installer's byte layout and two library functions directly. A built installer is
 * inflated with zlib and compared field by field with a block assembled here, while IsCursorFile
 * and EntryName are called in this process. The layout must be the stub first, zero padding up to
 * PACKAGE_OFFSET, then the two 32-bit sizes P and U, then the zlib stream.
 */
#include <doctest/doctest.h>

#include "fixtures.h"
#include "package/format.h"
#include "pointwright/build.h"
#include "pointwright/failure.h"
#include "pointwright/package_writer.h"

#include <algorithm>
#include <zlib.h>

using namespace fixtures;

TEST_CASE(
    "an installer is the stub, padding, P, U and the block as one zlib stream, field for field") {
    fs::path folder = Scratch("layout");
    Bytes stub = ReadFile(FakeStub(folder));
    Bytes cursor = TinyCursor();
    WriteFile(folder / "x.cur", cursor);
    WriteFile(folder / "about.txt", std::string("a\nb"));
    WriteFile(folder / "lib.txt", std::string("title = T\nabout = about.txt\ncursor = x.cur\n"));

    Run run = RunPointwright(folder, {"build", "lib.txt", "-o", "out.exe", "--stub", "stub.exe"});
    REQUIRE(run.status == 0);
    CHECK(run.err.empty());

    Bytes expected;
    // N counts the bytes from the title's length through the licence: title 4 + 2 = 6, the 12 zero
    // bytes, subtitle, author and website 3 × 5 = 15, about 4 + 5 = 9, information and licence 2 ×
    // 5 = 10, so 52.
    Put32(expected, 52); // N: 6 + 12 + 3 * 5 + 9 + 2 * 5
    Put32(expected, 86); // total size: the one cursor
    Put32(expected, 2);  // title "T" and its NUL
    expected.insert(expected.end(), {'T', 0});
    expected.insert(expected.end(), 12, 0);
    for (int empty = 0; empty < 3; ++empty) { // subtitle, author, website
        Put32(expected, 1);
        expected.push_back(0);
    }
    // about.txt holds a\nb with no final line end; the LF becomes CR LF and a NUL ends it, for 5
    // bytes.
    Put32(expected, 5); // about, its line end made CR LF
    expected.insert(expected.end(), {'a', '\r', '\n', 'b', 0});
    for (int empty = 0; empty < 2; ++empty) { // information, licence
        Put32(expected, 1);
        expected.push_back(0);
    }
    // The entry count comes first, then K = 1 for the one-letter name x, then S = 86 and the
    // cursor bytes unchanged.
    Put32(expected, 1); // one entry: K, the name without NUL, S, the file
    Put32(expected, 1);
    expected.push_back('x');
    Put32(expected, 86);
    expected.insert(expected.end(), cursor.begin(), cursor.end());

    Bytes installer = ReadFile(folder / "out.exe");
    REQUIRE(installer.size() > PACKAGE_OFFSET + 8);
    // packed skips the 8 bytes of P and U.
    Bytes packed(installer.begin() + PACKAGE_OFFSET + 8, installer.end());
    // zlib's own inflate, as the installer's, takes the stream whole and exactly.
    Bytes inflated(expected.size() + 1);
    uLongf inflatedLength = inflated.size();
    REQUIRE(uncompress(inflated.data(), &inflatedLength, packed.data(), packed.size()) == Z_OK);
    inflated.resize(inflatedLength);
    CHECK(inflated == expected);
    CHECK(Bytes(installer.begin(), installer.begin() + stub.size()) == stub);
    // Every byte between the end of the stub and the package offset must be zero.
    CHECK(std::all_of(installer.begin() + stub.size(), installer.begin() + PACKAGE_OFFSET,
                      [](unsigned char b) { return b == 0; }));
    Bytes sizes;
    // P counts the 4 bytes of U plus the packed stream; U is the inflated size.
    Put32(sizes, static_cast<uint32_t>(4 + packed.size())); // P
    Put32(sizes, static_cast<uint32_t>(expected.size()));   // U
    CHECK(Bytes(installer.begin() + PACKAGE_OFFSET, installer.begin() + PACKAGE_OFFSET + 8) ==
          sizes);
}

TEST_CASE("only icon/cursor containers and RIFF ACON files count as cursors") {
    auto with = [](Bytes file, size_t at, unsigned value) {
        file[at] = value & 0xFF;
        file[at + 1] = (value >> 8) & 0xFF;
        return file;
    };
    Bytes cursor = TinyCursor();
    // The first 22 bytes are the 6-byte header and one 16-byte directory entry, without the image.
    Bytes directoryOnly(cursor.begin(), cursor.begin() + 22);
    Bytes wave = TinyAnimatedCursor();
    // Offset 8 holds the RIFF form type, which the fixture sets to ACON.
    std::copy_n("WAVE", 4, wave.begin() + 8);
    Bytes lowerRiff = TinyAnimatedCursor();
    std::copy_n("riff", 4, lowerRiff.begin());

    // In the directory-past-the-end case, a count of 2 asks for 6 + 2 × 16 = 38 bytes of directory
    // from a 22-byte file, so the file is refused.
    struct Case {
        const char *what;
        Bytes file;
        bool cursor;
    } cases[] = {
        {"cursor", cursor, true},
        {"icon", with(cursor, 2, 1), true},
        {"animated", TinyAnimatedCursor(), true},
        {"directory exactly filling the file", directoryOnly, true},
        {"directory past the end", with(directoryOnly, 4, 2), false},
        {"no images", with(cursor, 4, 0), false},
        {"reserved field set", with(cursor, 0, 1), false},
        {"type 3", with(cursor, 2, 3), false},
        {"five bytes", Bytes(cursor.begin(), cursor.begin() + 5), false},
        {"RIFF of another form", wave, false},
        {"lower-case riff", lowerRiff, false},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd'}, false},
    };
    for (const Case &c : cases) {
        CAPTURE(c.what);
        CHECK(pointwright::IsCursorFile(c.file) == c.cursor);
    }
}

TEST_CASE("entry names: the file name's stem, measured in the code page") {
    using pointwright::EntryName;
    // Only the folder and the last extension are dropped, so dots inside the stem stay.
    CHECK(EntryName("set.v2/Arrow.large.cur", 1252) == "Arrow.large");
    // 263 bytes is the longest name accepted; 264 throws a Failure that names the limit.
    CHECK(EntryName(std::string(263, 'a') + ".cur", 1252).size() == 263);
    CHECK_THROWS_WITH_AS(
        EntryName(std::string(264, 'a') + ".cur", 1252),
        doctest::Contains(".cur: the name is 264 bytes in code page 1252, more than the 263"),
        pointwright::Failure);
    // 150 letters are 300 bytes of UTF-8 but 150 in code page 1250; 150 ideographs are 300 in 936.
    std::string polish, chinese;
    for (int i = 0; i < 150; ++i)
        polish += "ł", chinese += "中";
    // The limit is counted in the target code page, not in UTF-8: 150 letters pass in 1250, while
    // 150 ideographs take 300 bytes in 936 and fail.
    CHECK(EntryName(fs::u8path(polish + ".cur"), 1250).size() == 150);
    CHECK_THROWS_WITH_AS(EntryName(fs::u8path(chinese + ".cur"), 936),
                         doctest::Contains("the name is 300 bytes in code page 936"),
                         pointwright::Failure);
}
