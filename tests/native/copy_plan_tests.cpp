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

TEST_CASE("the pacing's schedule, reckoned from the copy's start")
{
    struct Case {
        unsigned elapsed, done, count, wait;
    };
    const Case cases[] = {
        {0, 0, 3, 500},     // before the first file
        {120, 0, 3, 380},
        {500, 1, 3, 60},    // three files: 60 ms after each
        {575, 2, 3, 45},
        {700, 2, 3, 0},     // behind the schedule: no wait
        {0, 1, 300, 501},   // 300 files share 500 ms: 500 * k / 300 from the start
        {0, 3, 300, 505},
        {0, 300, 300, 1000},  // nothing lost to rounding over the files
        {990, 300, 300, 10},
        {0, 0, 0, 500},     // no file: the pause before
    };
    for (const Case &c : cases) {
        CAPTURE(c.elapsed);
        CAPTURE(c.done);
        CAPTURE(c.count);
        CHECK(PacingWait(c.elapsed, c.done, c.count) == c.wait);
    }
}

TEST_CASE("the pacing adds at most two seconds by the clock, whatever the timer's resolution")
{
    // Time in microseconds. GetTickCount reads the last tick; a wait ends at the first tick at
    // or after its timeout, as the copy page's WaitAnswering does on Windows, whose default
    // tick is 15.625 ms (a 1 ms wait lasts a whole tick).
    struct Clock {
        unsigned long long now, tick;
        unsigned read() const { return static_cast<unsigned>(now / tick * tick / 1000); }
        void wait(unsigned milliseconds)
        {
            const unsigned start = read();
            while (read() - start < milliseconds) {
                const unsigned long long due = now + 1000ull * (milliseconds - (read() - start));
                now = (due + tick - 1) / tick * tick;
            }
        }
    };
    for (unsigned long long tick : {1000ull, 15625ull}) {
        for (unsigned count : {1u, 8u, 9u, 300u, 499u, 5000u}) {
            for (unsigned long long work : {300ull, 40000ull}) {
                CAPTURE(tick);
                CAPTURE(count);
                CAPTURE(work);
                // The copy page's loop: the schedule's waits, then the pause after the last.
                Clock clock = {7000, tick};
                const unsigned long long begin = clock.now;
                const unsigned start = clock.read();
                unsigned long long early = 0;  // the most a file started before its place
                clock.wait(PacingWait(clock.read() - start, 0, count));
                for (unsigned done = 1; done <= count; done++) {
                    const unsigned long long place = 1000ull * PacingWait(0, done - 1, count);
                    if (place > clock.now - begin + early)
                        early = place - (clock.now - begin);
                    clock.now += work;
                    clock.wait(PacingWait(clock.read() - start, done, count));
                }
                const unsigned long long copied = clock.now;
                clock.wait(PAUSE_AFTER);
                const unsigned long long schedule = 1000ull * PacingWait(0, count, count);
                CHECK(schedule <= 1000000);
                CHECK(copied - begin - count * work <= schedule + tick);
                CHECK(clock.now - begin - count * work <= schedule + 1000000 + 2 * tick);
                CHECK(early <= tick);
                // The end stays in view, and a quick copy keeps every pause.
                CHECK(clock.now - copied + tick >= 1000000);
                if (work * count < schedule)
                    CHECK(copied - begin + tick >= schedule);
            }
        }
    }
}
