// Where each cursor is written, what the copy page shows for it, and how the bar moves.
#include "install/copy_plan.h"
#include "install/files.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

TEST_CASE("the bar after each file, then one short of full")
{
    struct Case {
        unsigned count;
        std::vector<unsigned> positions;
    };
    const Case cases[] = {
        {3, {33, 66, 100}},
        {1, {100}},
        {7, {14, 28, 42, 57, 71, 85, 100}},
        {0, {}},
    };
    for (const Case &c : cases) {
        CAPTURE(c.count);
        CopyProgress progress;
        StartCopyProgress(&progress, c.count);
        std::vector<unsigned> seen;
        for (unsigned k = 0; k < c.count; k++)
            seen.push_back(AdvanceCopyProgress(&progress));
        CHECK(seen == c.positions);
    }
    CHECK(FINAL_COPY_POSITION == 99);
}

TEST_CASE("target paths lie directly inside the folder, within the path limit")
{
    struct Case {
        std::string folder, name;
        int animated;
        const char *path;  // null: refused
        unsigned int codePage = 1252;
    };
    // "C:\D\" and ".cur" leave 250 characters for a name in 259.
    const std::string longest(250, 'n'), tooLong(251, 'n');
    const Case cases[] = {
        {"C:\\Dest", "Arrow", 0, "C:\\Dest\\Arrow.cur"},
        {"C:\\Dest\\", "Busy", 1, "C:\\Dest\\Busy.ani"},
        {"C:\\", "Arrow", 0, "C:\\Arrow.cur"},
        {"C:\\Dest", "", 0, "C:\\Dest\\.cur"},
        // The extension follows every name, so dots alone name an ordinary file.
        {"C:\\Dest", "..", 0, "C:\\Dest\\...cur"},
        {"C:\\Dest", "Loading...", 0, "C:\\Dest\\Loading....cur"},
        {"C:\\Dest", "CON", 0, nullptr},
        {"C:\\Dest", "com\xb2 ", 0, nullptr},
        {"C:\\Dest", "com\xb2 ", 0, "C:\\Dest\\com\xb2 .cur", 1251},
        // ソ ends in 0x5C in code page 932: neither a separator in the name nor the folder's
        // closing backslash.
        {"C:\\Dest", "\x83\x5c", 0, "C:\\Dest\\\x83\x5c.cur", 932},
        {"C:\\Dest", "\x83\x5c", 0, nullptr, 1252},
        {"C:\\\x83\x5c", "Arrow", 0, "C:\\\x83\x5c\\Arrow.cur", 932},
        {"C:\\\x83\x5c\\", "Arrow", 0, "C:\\\x83\x5c\\Arrow.cur", 932},
        {"C:\\Dest", "\x83/", 0, nullptr, 932},
        {"C:\\Dest", "..\\Evil", 0, nullptr},
        {"C:\\Dest", "a/b", 0, nullptr},
        {"C:\\Dest", "D:evil", 0, nullptr},
        {"C:\\D", longest, 0, "*"},
        {"C:\\D", tooLong, 0, nullptr},
    };
    for (const Case &c : cases) {
        CAPTURE(c.name);
        char out[TARGET_PATH_SIZE];
        bool made = ComposeTargetPath(out, sizeof out, c.folder.c_str(), c.name.c_str(),
                                      c.animated, c.codePage);
        CHECK(made == (c.path != nullptr));
        std::string expected = !c.path ? "" : std::string(c.path) == "*" ? "C:\\D\\" + c.name + ".cur" : c.path;
        CHECK(std::string(out) == expected);
    }
    char small[16];
    CHECK_FALSE(ComposeTargetPath(small, sizeof small, "C:\\Dest", "Arrow", 0, 1252));
    CHECK(std::string(small).empty());
}

TEST_CASE("the file label keeps the extension of a name too long for it")
{
    char label[FILE_LABEL_SIZE];
    ComposeFileLabel(label, "Arrow", 0, 1252);
    CHECK(std::string(label) == "Arrow.cur");
    const std::string name(263, 'x');
    ComposeFileLabel(label, name.c_str(), 1, 1252);
    CHECK(std::string(label) == std::string(251, 'x') + ".ani");

    // 251 bytes would end inside the 126th ソ: the label stops before it.
    std::string wide;
    for (int i = 0; i < 131; i++)
        wide += "\x83\x5c";
    ComposeFileLabel(label, wide.c_str(), 0, 932);
    CHECK(std::string(label) == wide.substr(0, 250) + ".cur");
}
