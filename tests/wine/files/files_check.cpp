// files-check: the installer's own folder and name operations (the stub's sources, built
// again here) on a real drive: which names count as taken, which numbered name comes back,
// and which levels of a folder path are made, kept or refused. The native tests pin the
// name logic against a set of names; this program catches what a real file system answers
// differently (folders, trailing dots, relative paths, drive roots).
//
//   files-check.exe DRIVE      DRIVE ("S:") must be an empty scratch drive: every case works
//                              in a folder of its own on it
//
// Prints one line per case and exits 0 when every case passes, 1 otherwise.
#include "install/files.h"
#include "tests/wine/common/console.h"
#include "tests/wine/common/is_file.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {


int g_failures = 0;

// One line per case: "ok" or "FAIL" with what went wrong.
void Report(const std::string &name, const std::string &problem)
{
    if (problem.empty()) {
        Print("ok   %s", name.c_str());
        return;
    }
    Print("FAIL %s: %s", name.c_str(), problem.c_str());
    g_failures++;
}

// What stands at a path, asked without the code under test.
bool IsFolder(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::string &path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool MakeFile(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, "taken", 5, &written, nullptr);
    CloseHandle(file);
    return true;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> List(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string Join(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    return "[" + text + "]";
}

// MakeUniqueFileName on folder\given, in a buffer of the copy page's size.
std::string Unique(const std::string &folder, const std::string &given)
{
    char path[TARGET_PATH_SIZE];
    snprintf(path, sizeof path, "%s\\%s", folder.c_str(), given.c_str());
    MakeUniqueFileName(path, sizeof path, GetACP());
    return path;
}

// A fresh folder for one case, made from a counter so that no two cases share one.
std::string NewFolder(const std::string &root)
{
    static int count = 0;
    std::string folder = root + "\\case" + std::to_string(++count);
    if (!MakeFolder(folder)) {
        Print("cannot make %s (error %lu)", folder.c_str(), GetLastError());
        ExitProcess(1);
    }
    return folder;
}

void CheckFileExists(const std::string &root)
{
    std::string folder = NewFolder(root);
    MakeFile(folder + "\\file.cur");
    MakeFolder(folder + "\\folder.cur");
    std::string problem;
    if (!FileExists((folder + "\\file.cur").c_str()))
        problem += "a file is not seen; ";
    if (FileExists((folder + "\\folder.cur").c_str()))
        problem += "a folder counts as a file; ";
    if (FileExists((folder + "\\missing.cur").c_str()))
        problem += "a missing name counts as a file; ";
    Report("FileExists: a file yes, a folder and nothing no", problem);
}

// The taken names are made as real files (or folders) first; the answer must be the
// expected name, still free.
struct NameCase {
    const char *title;
    const char *given;
    std::vector<const char *> files;
    std::vector<const char *> folders;
    const char *expected;
};

void CheckNames(const std::string &root)
{
    // The rows of names take the given name and the first two candidates, so the third comes
    // back (the fourth where the given name is the third); "Arrow." is made as "Arrow",
    // since Windows drops a trailing dot, and is taken all the same.
    const NameCase cases[] = {
        {"plain", "Arrow.cur", {"Arrow.cur", "Arrow (2).cur"}, {}, "Arrow (3).cur"},
        {"numbered", "Arrow (2).cur", {"Arrow.cur", "Arrow (2).cur"}, {}, "Arrow (3).cur"},
        {"no blank before (", "Arrow(2).cur", {"Arrow(2).cur", "Arro.cur", "Arro (2).cur"}, {},
         "Arro (3).cur"},
        {"one character left", "ab(2).cur", {"ab(2).cur", "a.cur", "a (2).cur"}, {}, "a (3).cur"},
        {"( second", "a(2).cur", {"a(2).cur", "a(2) (2).cur"}, {}, "a(2) (3).cur"},
        {"( first", "(2).cur", {"(2).cur", "(2) (2).cur"}, {}, "(2) (3).cur"},
        {"two parentheses", "Hand (copy) (3).ani",
         {"Hand (copy) (3).ani", "Hand (copy).ani", "Hand (copy) (2).ani"}, {},
         "Hand (copy) (4).ani"},
        {"words in parentheses", "Hand (copy).ani", {"Hand (copy).ani", "Hand.ani", "Hand (2).ani"},
         {}, "Hand (3).ani"},
        {"no (", "Arrow).cur", {"Arrow).cur", "Arrow) (2).cur"}, {}, "Arrow) (3).cur"},
        {"two dots", "my.arrow.cur", {"my.arrow.cur", "my.arrow (2).cur"}, {}, "my.arrow (3).cur"},
        {"dot first", ".cur", {".cur", ".cur (2)"}, {}, ".cur (3)"},
        {"dot last", "Arrow.", {"Arrow", "Arrow (2)"}, {}, "Arrow (3)"},
        {"a numbered name goes back to the plain one", "Arrow (2).cur", {"Arrow (2).cur"}, {},
         "Arrow.cur"},
        {"a gap is filled", "Arrow.cur", {"Arrow.cur", "Arrow (3).cur"}, {}, "Arrow (2).cur"},
        {"a folder named like a candidate is free", "Arrow.cur", {"Arrow.cur"},
         {"Arrow (2).cur"}, "Arrow (2).cur"},
    };
    for (const NameCase &c : cases) {
        std::string folder = NewFolder(root);
        std::string problem;
        for (const char *name : c.files)
            if (!MakeFile(folder + "\\" + name))
                problem += std::string("cannot make the file ") + name + "; ";
        for (const char *name : c.folders)
            if (!MakeFolder(folder + "\\" + name))
                problem += std::string("cannot make the folder ") + name + "; ";
        std::string expected = folder + "\\" + c.expected;
        std::string result = problem.empty() ? Unique(folder, c.given) : expected;
        if (result != expected)
            problem += "got \"" + result + "\", expected \"" + expected + "\"";
        else if (IsFile(result))
            problem += "the answer is taken";
        Report(std::string("MakeUniqueFileName ") + c.title + ": " + c.given + " -> " + c.expected,
               problem);
    }
}

// CreateFolderPath's answer, and whether the levels stand as they should afterwards.
void CheckFolderPath(const std::string &name, const std::string &path, bool expected,
                     const std::vector<std::string> &folders,
                     const std::vector<std::string> &absent)
{
    std::string problem;
    bool result = CreateFolderPath(path.c_str());
    if (result != expected)
        problem += std::string("returned ") + (result ? "true" : "false") + "; ";
    for (const std::string &folder : folders)
        if (!IsFolder(folder))
            problem += folder + " is no folder; ";
    for (const std::string &item : absent)
        if (Exists(item))
            problem += item + " was made; ";
    Report("CreateFolderPath " + name + ": \"" + path + "\"", problem);
}

// A drive letter with nothing behind it, for the level that cannot be made.
std::string MissingDrive()
{
    DWORD drives = GetLogicalDrives();
    for (char letter = 'Y'; letter > 'D'; letter--)
        if (!(drives & (1u << (letter - 'A'))) && !Exists(std::string(1, letter) + ":\\"))
            return std::string(1, letter) + ":";
    return "";
}

void CheckFolderPaths(const std::string &root)
{
    {
        std::vector<std::string> before = List(root);
        bool result = CreateFolderPath((root + "\\").c_str());
        std::vector<std::string> after = List(root);
        std::string problem;
        if (!result)
            problem += "returned false; ";
        if (after != before)
            problem += "the drive changed: " + Join(before) + " became " + Join(after);
        Report("CreateFolderPath the drive root: \"" + root + "\\\"", problem);
    }
    CheckFolderPath("a drive without its backslash", root, false, {}, {});

    std::string deep = NewFolder(root);
    CheckFolderPath("a deep path", deep + "\\a\\b\\c\\d", true,
                    {deep + "\\a", deep + "\\a\\b", deep + "\\a\\b\\c", deep + "\\a\\b\\c\\d"}, {});
    CheckFolderPath("a path that is all there", deep + "\\a\\b", true, {deep + "\\a\\b"},
                    {deep + "\\a\\b\\c\\d\\e"});

    std::string trailing = NewFolder(root);
    CheckFolderPath("one trailing backslash", trailing + "\\A\\B\\", true,
                    {trailing + "\\A", trailing + "\\A\\B"}, {});

    std::string withFile = NewFolder(root);
    MakeFile(withFile + "\\notes.txt");
    CheckFolderPath("a level that is a file", withFile + "\\notes.txt\\B\\C", false, {},
                    {withFile + "\\notes.txt\\B"});
    CheckFolderPath("a last level that is a file", withFile + "\\notes.txt", false, {}, {});
    {
        std::vector<std::string> names = List(withFile);
        Report("CreateFolderPath leaves the file that stopped it alone",
               IsFile(withFile + "\\notes.txt") && names.size() == 1
                   ? ""
                   : "the folder holds " + Join(names));
    }

    // The walk passes over position 2, so "ab" is never looked at or made, and "ab\cd"
    // cannot be made without it.
    std::string relative = NewFolder(root);
    if (!SetCurrentDirectoryA(relative.c_str()))
        Report("CreateFolderPath a relative path", "cannot enter " + relative);
    else
        CheckFolderPath("a relative path, from " + relative, "ab\\cd", false, {},
                        {relative + "\\ab"});

    // Refused whole: not even the first level is made.
    std::string tooLong = root + "\\long\\" + std::string(300, 'x');
    CheckFolderPath("a path longer than 259 characters", tooLong, false, {}, {root + "\\long"});

    std::string missing = MissingDrive();
    if (!missing.empty())
        CheckFolderPath("a drive that does not exist", missing + "\\A\\B", false, {}, {});
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        Print("usage: files-check.exe DRIVE (an empty scratch drive such as S:)");
        return 2;
    }
    std::string root = argv[1];
    if (!List(root).empty() || !IsFolder(root + "\\")) {
        Print("%s is not an empty drive", root.c_str());
        return 2;
    }
    CheckFileExists(root);
    CheckNames(root);
    CheckFolderPaths(root);
    Print(g_failures ? "%d case(s) failed" : "all cases passed", g_failures);
    return g_failures ? 1 : 0;
}
