// The little that pointwright needs from the operating system beyond standard C++: code page
// conversion, the command line as UTF-8, and replacing a file in one step. POSIX builds use
// iconv; pointwright.exe uses the Windows conversion functions, so each converts exactly as
// its own system does.
#ifndef POINTWRIGHT_PLATFORM_H
#define POINTWRIGHT_PLATFORM_H

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pointwright {

// Encodes text in the ANSI code page. False when any character has no exact representation
// there: a best-fit or transliterated substitute would silently change what the author wrote.
bool EncodeCodePage(int codePage, const std::u32string &text, std::string &out);

// Decodes code page bytes; a byte (or byte pair) the code page does not define becomes
// U+FFFD, since this only serves to show the author what a package holds.
std::u32string DecodeCodePage(int codePage, const std::string &bytes);

// The arguments after the program name, as UTF-8 (on Windows argv is in the ANSI code page
// and loses any character outside it, so the wide command line is used instead).
std::vector<std::string> CommandLineArguments(int argc, char **argv);

// Moves from over to, replacing an existing to. False (with errorText set) on failure.
bool MoveOver(const std::filesystem::path &from, const std::filesystem::path &to,
              std::string &errorText);

// A file this program creates itself: only where nothing (no file, no link, not even a
// dangling one) has the name yet, so that nothing planted there is ever written through
// (O_CREAT | O_EXCL | O_NOFOLLOW here, CREATE_NEW on Windows). Closed when destroyed; it is
// the caller's to remove a file it does not keep.
class NewFile {
  public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // False with errorText when it cannot be made; *taken then tells that the name exists.
    bool Create(const std::filesystem::path &path, std::string &errorText, bool *taken);
    bool Write(const void *bytes, size_t size, std::string &errorText);
    bool Close(std::string &errorText);

  private:
    long long handle_ = -1;
};

// Names an interrupted run must not leave behind: while registered, a Ctrl+C, SIGTERM,
// SIGHUP, SIGQUIT or a file size limit (SIGXFSZ) removes the file or empty folder before the
// program ends as the signal would end it (on Windows: Ctrl+C, Ctrl+Break and closing the
// console). Files go before folders, the newest first.
class InterruptCleanup {
  public:
    InterruptCleanup(const std::filesystem::path &path, bool folder);
    ~InterruptCleanup(); // the name is no longer removed
    InterruptCleanup(const InterruptCleanup &) = delete;
    InterruptCleanup &operator=(const InterruptCleanup &) = delete;

  private:
    void *node_;
};

// Holds back what InterruptCleanup answers while it lives, so that a file can be created and
// registered for removal in one step: an interruption in between would leave it behind.
class InterruptionsHeld {
  public:
    InterruptionsHeld();
    ~InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld &) = delete;
    InterruptionsHeld &operator=(const InterruptionsHeld &) = delete;

  private:
    alignas(16) unsigned char saved_[128];
};

// Where the running program's file is, or an empty path when that cannot be told.
std::filesystem::path ProgramPath(const char *argv0);

// What makes a file itself, whatever the path that names it (links, "./", letter case):
// device and inode here, volume serial number and file index on Windows.
struct FileIdentity {
    unsigned long long volume = 0, index = 0;
    bool operator==(const FileIdentity &other) const {
        return volume == other.volume && index == other.index;
    }
};

// False when path names no existing file that can be looked at.
bool IdentifyFile(const std::filesystem::path &path, FileIdentity &identity);

// True when standard error goes to a terminal (or a console window), where progress shows.
bool ErrorsToTerminal();

// A command line argument holding '*' or '?' in its last part, expanded to the files it
// matches in name order: Windows leaves that to the program. Elsewhere the shell has done
// it, and the argument comes back as it is; so does a pattern that matches nothing.
std::vector<std::string> ExpandWildcards(const std::string &argument);

// While it lives, calls show(seconds since it started) about once a second from a thread of
// its own (when shown is true), so that a long step can show it is alive. pointwright.exe,
// whose zlib packs quickly, has no such thread.
class Ticker {
  public:
    Ticker(bool shown, std::function<void(int)> show);
    ~Ticker();
    Ticker(const Ticker &) = delete;
    Ticker &operator=(const Ticker &) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pointwright

#endif
