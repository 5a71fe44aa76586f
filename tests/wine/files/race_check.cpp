// race-check: the installer's file creation when a name is taken between the probe and the
// creation. The stub's CreateFreshFile is built again here against a FileExists that plays
// the other program: for the names it is told to race, it creates the file and then answers
// that the name is free. Any way of creating that opens an existing file (CREATE_ALWAYS,
// OPEN_ALWAYS, TRUNCATE_EXISTING) would then write into that file.
//
//   race-check.exe DRIVE      DRIVE ("S:") a scratch drive; the cases work in DRIVE\race
//
// Prints one line per case and exits 0 when every case passes, 1 otherwise.
#include "install/files.h"
#include "install/fresh_file.h"
#include "tests/wine/common/console.h"

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> g_racing;  // names the other program takes right after their probe

const char kEarlier[] = "earlier bytes", kNew[] = "new cursor";

bool WriteBytes(const std::string &path, const char *bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr);
    CloseHandle(file);
    return true;
}

std::string ReadBytes(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[256];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

}  // namespace

bool FileExists(const char *path)
{
    if (g_racing.erase(path)) {
        WriteBytes(path, kEarlier);
        return false;
    }
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        Print("usage: race-check.exe DRIVE");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\race";
    CreateDirectoryA(folder.c_str(), nullptr);
    struct Case {
        const char *name;
        std::vector<std::string> racing;  // taken after their probe
        std::string expected;             // the name the new file gets
    };
    const Case cases[] = {
        {"Arrow.cur", {"Arrow.cur"}, "Arrow (2).cur"},
        {"Busy.ani", {"Busy.ani", "Busy (2).ani"}, "Busy (3).ani"},
        {"Hand.cur", {}, "Hand.cur"},
    };
    int failures = 0;
    for (const Case &c : cases) {
        g_racing.clear();
        for (const std::string &name : c.racing)
            g_racing.insert(folder + "\\" + name);
        char path[TARGET_PATH_SIZE];
        snprintf(path, sizeof path, "%s\\%s", folder.c_str(), c.name);
        HANDLE file = CreateFreshFile(path);
        std::string problem;
        if (file == INVALID_HANDLE_VALUE) {
            problem = "no file was created";
        } else {
            DWORD written = 0;
            WriteFile(file, kNew, static_cast<DWORD>(strlen(kNew)), &written, nullptr);
            CloseHandle(file);
            if (path != folder + "\\" + c.expected)
                problem = std::string("created ") + path + ", expected " + c.expected;
            else if (ReadBytes(path) != kNew)
                problem = "the new file holds " + ReadBytes(path);
        }
        for (const std::string &name : c.racing)
            if (ReadBytes(folder + "\\" + name) != kEarlier)
                problem += " " + name + " now holds \"" + ReadBytes(folder + "\\" + name) + "\"";
        if (problem.empty()) {
            Print("ok   %s", c.name);
        } else {
            Print("FAIL %s: %s", c.name, problem.c_str());
            failures++;
        }
    }
    return failures ? 1 : 0;
}
