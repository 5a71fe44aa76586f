// Free file names: which candidates are probed, in which order, and what comes back.
#include "install/files.h"

#include <doctest/doctest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The file system as the name logic sees it: the names that are taken, and every probe.
std::set<std::string> g_taken;
std::vector<std::string> g_probes;
bool g_everythingTaken = false;

std::string Dest(const std::string &name) { return "C:\\Dest\\" + name; }

// A folder holding the given full paths, and nothing probed yet.
struct FakeFolder {
    explicit FakeFolder(std::vector<std::string> names, bool everything = false)
    {
        g_taken = std::set<std::string>(names.begin(), names.end());
        g_probes.clear();
        g_everythingTaken = everything;
    }
};

const size_t GUARD = 16;

// MakeUniqueFileName on path in a buffer of capacity bytes; the bytes after the buffer must
// stay untouched.
std::string Unique(const std::string &path, size_t capacity = TARGET_PATH_SIZE,
                   unsigned int codePage = 1252)
{
    REQUIRE(path.size() < capacity);
    std::vector<char> buffer(capacity + GUARD, '#');
    std::memcpy(buffer.data(), path.c_str(), path.size() + 1);
    MakeUniqueFileName(buffer.data(), static_cast<unsigned>(capacity), codePage);
    CHECK(std::string(buffer.begin() + capacity, buffer.end()) == std::string(GUARD, '#'));
    return buffer.data();
}

}  // namespace

bool FileExists(const char *path)
{
    g_probes.push_back(path);
    return g_everythingTaken || g_taken.count(path) != 0;
}

TEST_CASE("the candidates of a name, probed in order from the plain form up")
{
    // With the first two candidates taken, exactly the first three are probed and the third
    // is the answer: that pins the base name, the extension and the numbered form.
    struct Case {
        const char *given, *first, *second, *third;
    };
    const Case cases[] = {
        {"Arrow.cur", "Arrow.cur", "Arrow (2).cur", "Arrow (3).cur"},
        {"Arrow (2).cur", "Arrow.cur", "Arrow (2).cur", "Arrow (3).cur"},
        {"Arrow(2).cur", "Arro.cur", "Arro (2).cur", "Arro (3).cur"},
        {"ab(2).cur", "a.cur", "a (2).cur", "a (3).cur"},
        {"a(2).cur", "a(2).cur", "a(2) (2).cur", "a(2) (3).cur"},
        {"(2).cur", "(2).cur", "(2) (2).cur", "(2) (3).cur"},
        {"Hand (copy) (3).ani", "Hand (copy).ani", "Hand (copy) (2).ani", "Hand (copy) (3).ani"},
        {"Hand (copy).ani", "Hand.ani", "Hand (2).ani", "Hand (3).ani"},
        {"Arrow).cur", "Arrow).cur", "Arrow) (2).cur", "Arrow) (3).cur"},
        {"my.arrow.cur", "my.arrow.cur", "my.arrow (2).cur", "my.arrow (3).cur"},
        {".cur", ".cur", ".cur (2)", ".cur (3)"},
        {"Arrow.", "Arrow", "Arrow (2)", "Arrow (3)"},
        // The number between the parentheses is not read, nor is the character before them.
        {"Arrow (x).cur", "Arrow.cur", "Arrow (2).cur", "Arrow (3).cur"},
        {"Arrow_(7).cur", "Arrow.cur", "Arrow (2).cur", "Arrow (3).cur"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.given);
        FakeFolder folder({Dest(c.first), Dest(c.second)});
        CHECK(Unique(Dest(c.given)) == Dest(c.third));
        CHECK(g_probes == std::vector<std::string>{Dest(c.first), Dest(c.second), Dest(c.third)});
    }
}

TEST_CASE("an earlier number restarts from the plain name, and a gap is filled first")
{
    SUBCASE("a taken numbered name goes back to the plain one when that is free")
    {
        FakeFolder folder({Dest("Arrow (2).cur")});
        CHECK(Unique(Dest("Arrow (2).cur")) == Dest("Arrow.cur"));
    }
    SUBCASE("a gap in the numbering")
    {
        FakeFolder folder({Dest("Arrow.cur"), Dest("Arrow (3).cur"), Dest("Arrow (4).cur")});
        CHECK(Unique(Dest("Arrow.cur")) == Dest("Arrow (2).cur"));
    }
    SUBCASE("a dot in the folder part is no extension")
    {
        FakeFolder folder({"C:\\Dir.d\\name"});
        CHECK(Unique("C:\\Dir.d\\name") == "C:\\Dir.d\\name (2)");
        CHECK(g_probes == std::vector<std::string>{"C:\\Dir.d\\name", "C:\\Dir.d\\name (2)"});
    }
    SUBCASE("a double-byte name whose second byte is 0x5C stays whole (code page 932)")
    {
        // Folder ソ, file 表 (both end in 0x5C): "\x83\x5c" is neither the folder's end nor
        // the last backslash.
        const std::string folder = "C:\\\x83\x5c", taken = folder + "\\\x95\x5c.cur";
        FakeFolder fake({taken});
        CHECK(Unique(taken, TARGET_PATH_SIZE, 932) == folder + "\\\x95\x5c (2).cur");
        char result[64];
        FindFreeFileName(result, sizeof result, folder.c_str(), "\x95\x5c", "cur", 932);
        CHECK(std::string(result) == folder + "\\\x95\x5c (2).cur");
    }
    SUBCASE("the character in front of an earlier number goes whole (code page 932)")
    {
        // 矢印(2): 印 is "\x88\xf3"; a byte cut from it would leave a lone lead byte. 印(2)
        // alone would be stripped to nothing and stays.
        const std::string arrow = "\x96\xee\x88\xf3";
        FakeFolder fake({Dest(arrow + "(2).cur"), Dest("\x88\xf3(2).cur")});
        CHECK(Unique(Dest(arrow + "(2).cur"), TARGET_PATH_SIZE, 932) == Dest("\x96\xee.cur"));
        CHECK(Unique(Dest("\x88\xf3(2).cur"), TARGET_PATH_SIZE, 932) ==
              Dest("\x88\xf3(2) (2).cur"));
    }
    SUBCASE("a file right under the drive root keeps a single backslash")
    {
        FakeFolder folder({"C:\\Arrow.cur"});
        CHECK(Unique("C:\\Arrow.cur") == "C:\\Arrow (2).cur");
    }
}

TEST_CASE("every number up to 99999 taken: the empty string, after the last one was probed")
{
    FakeFolder folder({}, true);
    CHECK(Unique(Dest("Arrow.cur")) == "");
    REQUIRE(g_probes.size() == 99999);
    CHECK(g_probes.back() == Dest("Arrow (99999).cur"));
}

TEST_CASE("the pieces put together by FindFreeFileName")
{
    struct Case {
        const char *folder, *base, *extension, *result;
    };
    const Case cases[] = {
        {"C:\\Dest", "Arrow", "cur", "C:\\Dest\\Arrow.cur"},
        {"C:\\Dest\\", "Arrow", "cur", "C:\\Dest\\Arrow.cur"},
        {"C:\\Dest", "", "cur", "C:\\Dest\\Untitled.cur"},
        {"C:\\Dest", "Arrow", "", "C:\\Dest\\Arrow"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.result);
        FakeFolder folder({});
        char result[64];
        FindFreeFileName(result, sizeof result, c.folder, c.base, c.extension, 1252);
        CHECK(std::string(result) == c.result);
    }
}

TEST_CASE("a result that would not fit the caller's buffer is the empty string")
{
    // "C:\Dest\Arrow.cur" takes 18 bytes with its terminator, "...Arrow (2).cur" 22 and
    // "...Arrow (10).cur" 23. The buffer must hold the whole path given, taken up to k.
    struct Case {
        int takenUpTo;  // 1: Arrow.cur; k > 1: Arrow.cur and Arrow (2).cur to Arrow (k).cur
        size_t capacity;
        const char *result;
    };
    const Case cases[] = {
        {1, 18, ""},
        {1, 21, ""},
        {1, 22, "Arrow (2).cur"},
        {9, 22, ""},
        {9, 23, "Arrow (10).cur"},
        {0, 18, "Arrow.cur"},
    };
    for (const Case &c : cases) {
        CAPTURE(c.takenUpTo);
        CAPTURE(c.capacity);
        std::vector<std::string> taken;
        if (c.takenUpTo >= 1)
            taken.push_back(Dest("Arrow.cur"));
        for (int n = 2; n <= c.takenUpTo; n++)
            taken.push_back(Dest("Arrow (" + std::to_string(n) + ").cur"));
        FakeFolder folder(taken);
        std::string expected = *c.result ? Dest(c.result) : "";
        CHECK(Unique(Dest("Arrow.cur"), c.capacity) == expected);
        // A candidate that could not be handed back is not even looked for.
        CHECK(g_probes.size() == static_cast<size_t>(c.takenUpTo) + (*c.result ? 1 : 0));
    }
}

TEST_CASE("pieces longer than the 512-byte work buffers give the empty string")
{
    const std::string longFolder = "C:\\" + std::string(600, 'd');
    const size_t big = 2048;
    struct Case {
        std::string path, result;
    };
    const Case cases[] = {
        {longFolder + "\\Arrow.cur", ""},
        {Dest(std::string(600, 'n') + ".cur"), ""},
        {Dest("Arrow." + std::string(600, 'x')), ""},
    };
    for (const Case &c : cases) {
        CAPTURE(c.path.size());
        FakeFolder folder({});
        CHECK(Unique(c.path, big) == c.result);
    }
}

TEST_CASE("no candidate longer than the 259 characters the file functions take is offered")
{
    // In a buffer that would hold more, numbered names stop where the platform's paths do.
    const size_t big = 2048;
    const auto path = [](size_t length) {
        return Dest(std::string(length - Dest("").size() - 4, 'n') + ".cur");
    };
    struct Case {
        size_t given;
        bool taken;
        std::string result;
    };
    const Case cases[] = {
        {259, false, path(259)},
        {259, true, ""},
        {256, true, ""},  // " (2)" makes 260
        {255, true, Dest(std::string(255 - Dest("").size() - 4, 'n') + " (2).cur")},
    };
    for (const Case &c : cases) {
        CAPTURE(c.given);
        CAPTURE(c.taken);
        FakeFolder folder(c.taken ? std::vector<std::string>{path(c.given)}
                                  : std::vector<std::string>{});
        CHECK(Unique(path(c.given), big) == c.result);
    }
}

TEST_CASE("paths the copy page never passes")
{
    SUBCASE("no folder part: refused without a probe")
    {
        for (const char *path : {"Arrow.cur", "\\Arrow.cur", ""}) {
            CAPTURE(path);
            FakeFolder folder({});
            CHECK(Unique(path) == "");
            CHECK(g_probes.empty());
        }
    }
    SUBCASE("an empty file name: the untitled candidates")
    {
        FakeFolder folder({Dest("Untitled")});
        CHECK(Unique("C:\\Dest\\") == Dest("Untitled (2)"));
    }
    SUBCASE("a path not terminated within its buffer: refused, nothing read past it")
    {
        FakeFolder folder({});
        char buffer[8];
        std::memcpy(buffer, "C:\\Dest\\", 8);
        MakeUniqueFileName(buffer, sizeof buffer, 1252);
        CHECK(buffer[0] == 0);
        CHECK(g_probes.empty());
    }
}
