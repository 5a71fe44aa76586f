/*
 * Gives platform.h its POSIX form. Code page text goes through iconv with UTF-32LE on the other
 * side, and encoding is accepted only when decoding gives back the same text. New files are opened
 * with O_EXCL, so a name that exists is never written through. Names to remove on a signal sit in
 * a list of nodes that are reused but never freed; the handler walks it without a lock, and
 * InterruptionsHeld blocks those same signals in the calling thread. Ticker runs its own thread,
 * and a condition variable stops it.
 */
#include "pointwright/platform.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace pointwright {

namespace {

// glibc names every accepted Windows code page "CPnnnn" and, unlike some iconv builds,
// converts without best-fit unless "//TRANSLIT" is asked for.
std::string IconvName(int codePage) {
    // Code page 1252 becomes "CP1252".
    return "CP" + std::to_string(codePage);
}

// Owns one iconv descriptor. iconv_open signals failure with (iconv_t)-1, which is why ok()
// compares against it and the destructor closes only a real handle.
class Converter {
  public:
    Converter(const std::string &to, const std::string &from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok())
            iconv_close(handle_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

// Four little-endian bytes per character, to match the "UTF-32LE" given to iconv: U+0141 becomes
// 41 01 00 00.
std::string Utf32Bytes(const std::u32string &text) {
    std::string bytes;
    bytes.reserve(text.size() * 4);
    for (char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((c >> shift) & 0xFF));
    return bytes;
}

} // namespace

bool EncodeCodePage(int codePage, const std::u32string &text, std::string &out) {
    out.clear();
    if (text.empty())
        return true;
    Converter converter(IconvName(codePage), "UTF-32LE");
    if (!converter.ok())
        return false;
    std::string in = Utf32Bytes(text);
    std::string buffer(text.size() * 4 + 16,
                       '\0'); // no accepted code page needs more than 2 bytes a character
    char *inAt = in.data();
    size_t inLeft = in.size();
    char *outAt = buffer.data();
    size_t outLeft = buffer.size();
    // The buffer is large enough for one call. If input is still left, iconv stopped at a
    // character the code page lacks.
    size_t result = iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft);
    // A positive result counts irreversible conversions: never accept one.
    if (result != 0 || inLeft != 0)
        return false;
    // Only the bytes produced are kept: the buffer's size minus the room left.
    out.assign(buffer.data(), buffer.size() - outLeft);
    // Some mappings are one-way (two characters to one byte); only a round trip proves that
    // the installer will show what the author wrote.
    return DecodeCodePage(codePage, out) == text;
}

// When iconv cannot open the code page, each byte becomes U+FFFD, so the count of characters still
// matches the bytes.
std::u32string DecodeCodePage(int codePage, const std::string &bytes) {
    std::u32string text;
    Converter converter("UTF-32LE", IconvName(codePage));
    if (!converter.ok())
        return std::u32string(bytes.size(), U'\uFFFD');
    std::string in = bytes;
    char *inAt = in.data();
    size_t inLeft = in.size();
    // Room for 256 characters per pass. A longer input ends a pass with E2BIG, and the loop
    // continues into a fresh buffer.
    std::string buffer(4 * 256, '\0');
    while (inLeft > 0) {
        char *outAt = buffer.data();
        size_t outLeft = buffer.size();
        size_t result = iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft);
        // errno is saved at once, before anything else in the loop can change it.
        int error = errno;
        size_t produced = buffer.size() - outLeft;
        // Every whole four-byte group is put back together as one little-endian character.
        for (size_t i = 0; i + 4 <= produced; i += 4) {
            const unsigned char *c = reinterpret_cast<const unsigned char *>(buffer.data() + i);
            text.push_back(static_cast<char32_t>(c[0] | (c[1] << 8) | (c[2] << 16) |
                                                 (static_cast<unsigned long>(c[3]) << 24)));
        }
        // A result other than -1 means all input was used, so the loop condition ends the loop.
        if (result != static_cast<size_t>(-1))
            continue;
        if (error == E2BIG)
            continue;
        // An undefined byte, or a lead byte without its trail: show it and go on.
        text.push_back(U'\uFFFD');
        // The offending byte is skipped and iconv's shift state reset. A lead byte left alone at
        // the end thus gives one U+FFFD and ends the input.
        ++inAt;
        --inLeft;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return text;
}

std::vector<std::string> CommandLineArguments(int argc, char **argv) {
    // The arguments pass through as the system gave them. With argc 0 both ends are argv, and the
    // list is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool MoveOver(const std::filesystem::path &from, const std::filesystem::path &to,
              std::string &errorText) {
    // rename replaces an existing destination in one step.
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    errorText = std::strerror(errno);
    return false;
}

NewFile::~NewFile() {
    if (handle_ >= 0)
        close(static_cast<int>(handle_));
}

bool NewFile::Create(const std::filesystem::path &path, std::string &errorText, bool *taken) {
    *taken = false;
    // O_EXCL with O_CREAT never follows a link at the name; O_NOFOLLOW says so twice.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) {
        *taken = errno == EEXIST;
        errorText = std::strerror(errno);
        return false;
    }
    handle_ = file;
    return true;
}

bool NewFile::Write(const void *bytes, size_t size, std::string &errorText) {
    const char *at = static_cast<const char *>(bytes);
    while (size > 0) {
        ssize_t written = write(static_cast<int>(handle_), at, size);
        // A write that a signal interrupts is retried, and a partial write moves on past the bytes
        // already written.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns zero is a failure, since retrying it could loop forever.
            errorText = written < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool NewFile::Close(std::string &errorText) {
    int file = static_cast<int>(handle_);
    // The handle is cleared before close, so the destructor never closes it a second time, even
    // when close fails.
    handle_ = -1;
    if (close(file) == 0)
        return true;
    errorText = std::strerror(errno);
    return false;
}

namespace {

// The names to remove, read by a signal handler: a list that only ever grows at its head,
// whose nodes are never freed, each holding its name behind an atomic pointer (null once
// it is no longer to be removed, and free again for another name).
struct CleanupNode {
    std::atomic<char *> path{nullptr};
    std::atomic<bool> folder{false};
    CleanupNode *next = nullptr;
};

std::atomic<CleanupNode *> CleanupList{nullptr};
std::mutex CleanupMutex; // between registrations; the handler takes no lock

const int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// Two passes over the list: files first, then folders, since rmdir removes only an empty folder.
// Walking from the head visits the newest entries first.
extern "C" void RemoveLeftoversThenEnd(int signal) {
    for (bool folders : {false, true})
        for (CleanupNode *node = CleanupList.load(); node; node = node->next) {
            const char *path = node->path.load();
            if (path && node->folder.load() == folders)
                folders ? rmdir(path) : unlink(path);
        }
    // Ended as the signal ends a program, so that the shell sees what happened.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallCleanupHandlers() {
    // Called only while CleanupMutex is held, so this plain flag is enough.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : CleanupSignals) {
        struct sigaction action {}, previous{};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue; // started with it ignored (nohup): it stays so
        action.sa_handler = RemoveLeftoversThenEnd;
        // Every signal is blocked while the handler runs, so a second signal cannot start another
        // walk partway through.
        sigfillset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

} // namespace

InterruptCleanup::InterruptCleanup(const std::filesystem::path &path, bool folder) {
    std::lock_guard<std::mutex> lock(CleanupMutex);
    InstallCleanupHandlers();
    CleanupNode *node = CleanupList.load();
    // The first node whose path is null is free and reused; only when none is free is a new node
    // added.
    while (node && node->path.load())
        node = node->next;
    if (!node) {
        node = new CleanupNode;
        node->next = CleanupList.load();
        // next is set before the node is published, so the handler never walks through a
        // half-linked node.
        CleanupList.store(node);
    }
    node->folder.store(folder);
    // The path is stored last, after folder, so the handler never pairs a new name with an old
    // folder flag.
    node->path.store(strdup(path.c_str()));
    node_ = node;
}

InterruptCleanup::~InterruptCleanup() {
    std::lock_guard<std::mutex> lock(CleanupMutex);
    CleanupNode *node = static_cast<CleanupNode *>(node_);
    // The node stays in the list for a later registration; only its copy of the name is freed.
    std::free(node->path.exchange(nullptr));
}

InterruptionsHeld::InterruptionsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof saved_, "room for a signal set");
    sigset_t held;
    sigemptyset(&held);
    for (int signal : CleanupSignals)
        sigaddset(&held, signal);
    // The signals are blocked in this thread only. The previous mask is kept in saved_ and
    // restored by the destructor.
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t *>(saved_));
}

InterruptionsHeld::~InterruptionsHeld() {
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t *>(saved_), nullptr);
}

std::filesystem::path ProgramPath(const char *argv0) {
    std::error_code error;
    // On Linux the link /proc/self/exe names the running program; elsewhere argv0 is returned as
    // given.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self;
    return argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
}

bool IdentifyFile(const std::filesystem::path &path, FileIdentity &identity) {
    struct stat status;
    // stat follows links, so a link and its target get the same identity.
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity.volume = static_cast<unsigned long long>(status.st_dev);
    identity.index = static_cast<unsigned long long>(status.st_ino);
    return true;
}

bool ErrorsToTerminal() { return isatty(STDERR_FILENO) == 1; }

// The shell has already expanded any pattern.
std::vector<std::string> ExpandWildcards(const std::string &argument) { return {argument}; }

struct Ticker::State {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stop = false;
    std::thread thread;
};

Ticker::Ticker(bool shown, std::function<void(int)> show) {
    if (!shown)
        return;
    state_ = std::make_unique<State>();
    State *state = state_.get();
    // The thread shows 0 at once and then waits up to a second between calls. show runs while the
    // mutex is held, so the destructor waits for a call in progress to end.
    state->thread = std::thread([state, show] {
        std::unique_lock<std::mutex> lock(state->mutex);
        for (int seconds = 0; !state->stop; ++seconds) {
            show(seconds);
            // The predicate covers spurious wakeups, and also a stop that was set before the wait
            // began.
            state->stopped.wait_for(lock, std::chrono::seconds(1), [state] { return state->stop; });
        }
    });
}

Ticker::~Ticker() {
    // Without shown no state was made and no thread started.
    if (!state_)
        return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop = true;
    }
    state_->stopped.notify_one();
    state_->thread.join();
}

} // namespace pointwright
