#include "pointwright/platform.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace pointwright {

namespace {

// glibc names every accepted Windows code page "CPnnnn" and, unlike some iconv builds,
// converts without best-fit unless "//TRANSLIT" is asked for.
std::string IconvName(int codePage) {
    return "CP" + std::to_string(codePage);
}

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
    size_t result = iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft);
    // A positive result counts irreversible conversions: never accept one.
    if (result != 0 || inLeft != 0)
        return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    // Some mappings are one-way (two characters to one byte); only a round trip proves that
    // the installer will show what the author wrote.
    return DecodeCodePage(codePage, out) == text;
}

std::u32string DecodeCodePage(int codePage, const std::string &bytes) {
    std::u32string text;
    Converter converter("UTF-32LE", IconvName(codePage));
    if (!converter.ok())
        return std::u32string(bytes.size(), U'\uFFFD');
    std::string in = bytes;
    char *inAt = in.data();
    size_t inLeft = in.size();
    std::string buffer(4 * 256, '\0');
    while (inLeft > 0) {
        char *outAt = buffer.data();
        size_t outLeft = buffer.size();
        size_t result = iconv(converter.get(), &inAt, &inLeft, &outAt, &outLeft);
        int error = errno;
        size_t produced = buffer.size() - outLeft;
        for (size_t i = 0; i + 4 <= produced; i += 4) {
            const unsigned char *c = reinterpret_cast<const unsigned char *>(buffer.data() + i);
            text.push_back(static_cast<char32_t>(c[0] | (c[1] << 8) | (c[2] << 16) |
                                                 (static_cast<unsigned long>(c[3]) << 24)));
        }
        if (result != static_cast<size_t>(-1))
            continue;
        if (error == E2BIG)
            continue;
        // An undefined byte, or a lead byte without its trail: show it and go on.
        text.push_back(U'\uFFFD');
        ++inAt;
        --inLeft;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return text;
}

std::vector<std::string> CommandLineArguments(int argc, char **argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool MoveOver(const std::filesystem::path &from, const std::filesystem::path &to,
              std::string &errorText) {
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    errorText = std::strerror(errno);
    return false;
}

std::filesystem::path ProgramPath(const char *argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self;
    return argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
}

bool IdentifyFile(const std::filesystem::path &path, FileIdentity &identity) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity.volume = static_cast<unsigned long long>(status.st_dev);
    identity.index = static_cast<unsigned long long>(status.st_ino);
    return true;
}

bool ErrorsToTerminal() { return isatty(STDERR_FILENO) == 1; }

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
    state->thread = std::thread([state, show] {
        std::unique_lock<std::mutex> lock(state->mutex);
        for (int seconds = 0; !state->stop; ++seconds) {
            show(seconds);
            state->stopped.wait_for(lock, std::chrono::seconds(1), [state] { return state->stop; });
        }
    });
}

Ticker::~Ticker() {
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
