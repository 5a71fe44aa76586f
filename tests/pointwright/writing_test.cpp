// What pointwright leaves on disk when something is in its way or it is stopped half way:
// links planted where it writes are never written through, and a run that fails or is
// interrupted leaves nothing behind.
#include <doctest/doctest.h>

#include "fixtures.h"
#include "pointwright/failure.h"
#include "pointwright/files.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <unistd.h>

using namespace fixtures;

namespace {

// Sorted so that comparisons with a literal list do not depend on directory order; any temporary
// file left behind shows up as an extra name.
std::vector<std::string> Names(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A cursor of one image of noise: it decodes, and deflate cannot shrink it, so that a
// library of them packs quickly to about its own size.
Bytes NoiseCursor(std::mt19937 &random, int side = 128) {
    Bytes file;
    // Cursor file header in the standard CUR layout: reserved 0, type 2 for a cursor, one image.
    Put16(file, 0), Put16(file, 2), Put16(file, 1);
    // The directory entry's width, height, colour count and reserved byte are left zero, so the
    // bitmap header below gives the real dimensions.
    file.push_back(0), file.push_back(0), file.push_back(0), file.push_back(0);
    Put16(file, 0), Put16(file, 0);
    // Bitmap header, 32-bit pixels and a 1-bit mask: a side of 128 gives 40 + 65536 + 2048 = 67624
    // bytes, which is 67646 with the 22 header bytes, about 66 KiB.
    const uint32_t size = 40 + side * side * 4 + side * side / 8;
    // The image starts at 22, right after the 6-byte file header and the 16-byte entry.
    Put32(file, size), Put32(file, 22);
    // The height is twice the side because it counts the colour image and the mask together.
    Put32(file, 40), Put32(file, side), Put32(file, 2 * side);
    Put16(file, 1), Put16(file, 32);
    for (int i = 0; i < 6; ++i)
        Put32(file, 0);
    // Pixels and mask are filled alike with random words; for sides 128 and 256, size - 40 is a
    // multiple of 4, so the loop fills it exactly.
    for (uint32_t i = 0; i < size - 40; i += 4)
        Put32(file, random());
    return file;
}

// Runs pointwright in folder and sends it signal as soon as it creates a file there whose
// name holds "partial": its temporary installer. False when it ended before that.
bool InterruptWhenWriting(const fs::path &folder, const std::vector<std::string> &arguments,
                          int signal, int *status) {
    // The watch is set up before the fork, so a temporary file can never be created before anyone
    // is watching for it.
    int watch = inotify_init1(IN_CLOEXEC);
    REQUIRE(watch >= 0);
    REQUIRE(inotify_add_watch(watch, folder.c_str(), IN_CREATE) >= 0);
    pid_t child = fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        // In the child, _exit is used instead of returning, so the test runner's state copied by
        // fork never runs twice.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        // The child's output is thrown away so that it does not mix with the test's own.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1), dup2(null, 2);
        std::vector<char *> argv = {const_cast<char *>(POINTWRIGHT_PROGRAM)};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(POINTWRIGHT_PROGRAM, argv.data());
        _exit(127);
    }
    bool caught = false;
    // Aligned for inotify_event so that the cast below is valid.
    alignas(inotify_event) char events[4096];
    while (!caught) {
        pollfd ready = {watch, POLLIN, 0};
        // Waits at most 50 ms; when nothing is ready the length is 0, the event loop is skipped,
        // and the child's end is still checked below.
        ssize_t length = poll(&ready, 1, 50) == 1 ? read(watch, events, sizeof events) : 0;
        for (char *at = events; at < events + length;) {
            const inotify_event *event = reinterpret_cast<const inotify_event *>(at);
            // Events with len 0 carry no name and are passed over.
            if (event->len && std::string(event->name).find("partial") != std::string::npos) {
                kill(child, signal);
                caught = true;
            }
            // Each record is the fixed header followed by len bytes of padded name.
            at += sizeof(inotify_event) + event->len;
        }
        int done = 0;
        // WNOHANG keeps this check from blocking; a child that ends before any "partial" file
        // appears returns false with its own status.
        if (!caught && waitpid(child, &done, WNOHANG) == child) {
            close(watch);
            *status = done;
            return false;
        }
    }
    close(watch);
    // The blocking wait collects the status produced by the signal sent above.
    waitpid(child, status, 0);
    return caught;
}

} // namespace

TEST_CASE("a link planted at a temporary name is passed over, never written through") {
    fs::path folder = Scratch("planted-links");
    fs::path out = folder / "out.exe";
    WriteFile(folder / "victim", std::string("keep me"));
    // Temporary names 1 and 2 are taken up front by links, one to a real file and one dangling.
    fs::create_symlink("victim", pointwright::TemporaryPathFor(out, 1));
    fs::create_symlink("nowhere", pointwright::TemporaryPathFor(out, 2)); // dangling
    const std::string bytes = "the installer";
    unsigned long long next = 0;
    pointwright::WriteFileReplacing(
        out, {{reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()}},
        [&] { return ++next; });
    // Three names were drawn: the two links were passed over and the third was used.
    CHECK(next == 3);
    CHECK(ReadText(out) == bytes);
    CHECK_FALSE(fs::is_symlink(out));
    CHECK(ReadText(folder / "victim") == "keep me");
    // The dangling link was not followed, so its target was never created.
    CHECK_FALSE(fs::exists(folder / "nowhere"));
    CHECK(fs::is_symlink(pointwright::TemporaryPathFor(out, 1)));
    CHECK(fs::is_symlink(pointwright::TemporaryPathFor(out, 2)));
    // No file is left under the third temporary name once out is in place.
    CHECK_FALSE(fs::exists(pointwright::TemporaryPathFor(out, 3)));

    // A name that is always taken is given up after some tries, leaving nothing.
    fs::path blocked = folder / "blocked.exe";
    fs::create_symlink("victim", pointwright::TemporaryPathFor(blocked, 7));
    // The generator always returns 7, so every try meets the link; the write gives up with the
    // system's "File exists" text, as a Failure.
    CHECK_THROWS_WITH_AS(pointwright::WriteFileReplacing(blocked, {}, [] { return 7ull; }),
                         doctest::Contains("blocked.exe: cannot be written (File exists)"),
                         pointwright::Failure);
    CHECK_FALSE(fs::exists(blocked));
    CHECK(ReadText(folder / "victim") == "keep me");

    // A file made new, as extract makes them, is never made through a dangling link either.
    fs::create_symlink("made-there", folder / "Arrow.cur");
    pointwright::NewFiles made;
    // A dangling link counts as an existing file.
    CHECK_THROWS_WITH_AS(made.Write(folder / "Arrow.cur", "x"),
                         doctest::Contains("Arrow.cur: already exists"), pointwright::Failure);
    CHECK_FALSE(fs::exists(folder / "made-there"));
}

TEST_CASE("an output that is a link is replaced by the installer; its target is left alone") {
    fs::path folder = Scratch("output-link");
    FakeStub(folder);
    WriteFile(folder / "a.cur", TinyCursor());
    WriteFile(folder / "elsewhere.exe", std::string("someone's program"));
    fs::create_symlink("elsewhere.exe", folder / "out.exe");
    Run run = RunPointwright(
        folder, {"build", "--title", "T", "a.cur", "-o", "out.exe", "--stub", "stub.exe"});
    CHECK(run.status == 0);
    CHECK_FALSE(fs::is_symlink(folder / "out.exe"));
    CHECK(ReadText(folder / "elsewhere.exe") == "someone's program");
    // Only the expected names remain, so no temporary file was left beside out.exe.
    CHECK(Names(folder) == std::vector<std::string>{"a.cur", "elsewhere.exe", "out.exe",
                                                    "stub.exe"});
}

TEST_CASE("extract writes no file through a link, nor over a file, and then writes nothing") {
    fs::path folder = Scratch("extract-links");
    FakeStub(folder);
    WriteFile(folder / "Arrow.cur", TinyCursor());
    WriteFile(folder / "Busy.ani", TinyAnimatedCursor());
    REQUIRE(RunPointwright(folder, {"build", "--title", "T", "Arrow.cur", "Busy.ani", "-o",
                                    "out.exe", "--stub", "stub.exe"})
                .status == 0);
    fs::create_directories(folder / "back");
    WriteFile(folder / "victim", std::string("keep me"));
    // One link to an existing file and one dangling: both must be refused.
    for (const char *target : {"../victim", "../nowhere"}) {
        CAPTURE(target);
        // On the first pass nothing is there yet; fs::remove just returns false for a missing
        // path.
        fs::remove(folder / "back" / "Busy.ani");
        fs::create_symlink(target, folder / "back" / "Busy.ani");
        Run run = RunPointwright(folder, {"extract", "out.exe", "back"});
        CHECK(run.status == 1);
        CHECK(run.err ==
              "pointwright: back/Busy.ani: already exists; pointwright never overwrites a file\n");
        // Only the planted link remains, so no file extract may have written before it stopped is
        // left in back.
        CHECK(Names(folder / "back") == std::vector<std::string>{"Busy.ani"});
        CHECK(ReadText(folder / "victim") == "keep me");
        CHECK_FALSE(fs::exists(folder / "nowhere"));
    }
}

TEST_CASE("a run stopped by a signal half way through writing leaves nothing behind") {
    fs::path folder = Scratch("interrupted");
    FakeStub(folder);
    // A fixed seed keeps the noise, and so every size, the same from run to run.
    std::mt19937 random(7);
    fs::create_directories(folder / "noise");
    // In name order n0, n1, n10, n11, ...: the fourth is the large one.
    for (int i = 0; i < 12; ++i)
        WriteFile(folder / "noise" / ("n" + std::to_string(i) + ".cur"),
                  NoiseCursor(random, i == 11 ? 256 : 128));
    // The earlier output must survive every interrupted run unchanged.
    WriteFile(folder / "out.exe", std::string("the earlier installer"));
    const std::vector<std::string> before = Names(folder);

    SUBCASE("the file size limit ends a build while it writes (SIGXFSZ)") {
        // ulimit -f counts KiB: the installer's stub alone is larger.
        Run run = RunPointwright(folder, {"build", "--title", "T", "noise", "-o", "out.exe",
                                          "--stub", "stub.exe"},
                                 "ulimit -f 40");
        // 128 plus the signal number is the status of a run ended by that signal.
        CHECK(run.status == 128 + SIGXFSZ);
        CHECK(Names(folder) == before);
        CHECK(ReadText(folder / "out.exe") == "the earlier installer");
    }

    SUBCASE("the file size limit ends an extract after some files: every one goes again") {
        REQUIRE(RunPointwright(folder, {"build", "--title", "T", "noise", "-o", "whole.exe",
                                        "--stub", "stub.exe"})
                    .status == 0);
        // Files of 66 KB are written, then one of 263 KB meets the limit.
        Run run = RunPointwright(folder, {"extract", "whole.exe", "new/back"}, "ulimit -f 100");
        CHECK(run.status == 128 + SIGXFSZ);
        // Even new/, which the extract had to create for new/back, is gone.
        CHECK_FALSE(fs::exists(folder / "new"));
        // A second extract into the same place succeeds, so nothing left behind stands in its way,
        // even though extract never overwrites.
        CHECK(RunPointwright(folder, {"extract", "whole.exe", "new/back"}).status == 0);
        CHECK(ReadFile(folder / "new" / "back" / "n11.cur") ==
              ReadFile(folder / "noise" / "n11.cur"));
    }

    SUBCASE("Ctrl+C and SIGTERM while the installer is written") {
        // A library large enough that the write lasts longer than it takes to see it begin.
        for (int i = 12; i < 600; ++i)
            WriteFile(folder / "noise" / ("n" + std::to_string(i) + ".cur"), NoiseCursor(random));
        for (int signal : {SIGINT, SIGTERM}) {
            CAPTURE(signal);
            int status = 0;
            bool caught = InterruptWhenWriting(
                folder, {"build", "--title", "T", "noise", "-o", "out.exe", "--stub", "stub.exe"},
                signal, &status);
            // If the build finished before its temporary file was seen, the signal was never sent
            // and nothing below would mean anything.
            REQUIRE(caught);
            // The run must end by the signal itself, not by an ordinary exit.
            CHECK(WIFSIGNALED(status));
            CHECK(WTERMSIG(status) == signal);
            CHECK(Names(folder) == before);
            CHECK(ReadText(folder / "out.exe") == "the earlier installer");
        }
    }
}
