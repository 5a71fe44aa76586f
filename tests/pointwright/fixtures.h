// Small cursor files, scratch folders and a way to run the pointwright program.
#ifndef TESTS_POINTWRIGHT_FIXTURES_H
#define TESTS_POINTWRIGHT_FIXTURES_H

#include <doctest/doctest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fixtures {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes &out, unsigned value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

inline void Put32(Bytes &out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void PutTag(Bytes &out, const char *tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A real 2 x 2, 32-bit cursor that the installer's decoder accepts; shade tells files apart.
inline Bytes TinyCursor(unsigned char shade = 0x40) {
    Bytes file;
    Put16(file, 0), Put16(file, 2), Put16(file, 1); // reserved, cursor, one image
    file.push_back(2), file.push_back(2), file.push_back(0), file.push_back(0);
    Put16(file, 1), Put16(file, 1);                  // hot spot
    Put32(file, 40 + 16 + 8), Put32(file, 22);       // image size and offset
    Put32(file, 40), Put32(file, 2), Put32(file, 4); // header; height counts XOR and AND rows
    Put16(file, 1), Put16(file, 32);
    for (int i = 0; i < 6; ++i)
        Put32(file, 0);
    for (int pixel = 0; pixel < 4; ++pixel)
        file.insert(file.end(), {shade, shade, shade, 0xFF});
    for (int row = 0; row < 2; ++row)
        Put32(file, 0);
    return file;
}

// An animated cursor with one step for each shade, each step a TinyCursor of its shade,
// shown for displayRate jiffies or its own value in rates, when given.
inline Bytes TinyAnimatedCursor(std::vector<unsigned char> shades = {0x80},
                                uint32_t displayRate = 10, std::vector<uint32_t> rates = {}) {
    const uint32_t count = static_cast<uint32_t>(shades.size());
    Bytes body;
    PutTag(body, "ACON");
    PutTag(body, "anih");
    Put32(body, 36);
    for (uint32_t field : {36u, count, count, 0u, 0u, 0u, 0u, displayRate, 1u})
        Put32(body, field);
    if (!rates.empty()) {
        PutTag(body, "rate");
        Put32(body, static_cast<uint32_t>(4 * rates.size()));
        for (uint32_t rate : rates)
            Put32(body, rate);
    }
    Bytes list;
    PutTag(list, "fram");
    for (unsigned char shade : shades) {
        Bytes frame = TinyCursor(shade);
        PutTag(list, "icon");
        Put32(list, static_cast<uint32_t>(frame.size()));
        list.insert(list.end(), frame.begin(), frame.end());
    }
    PutTag(body, "LIST");
    Put32(body, static_cast<uint32_t>(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    Bytes file;
    PutTag(file, "RIFF");
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline void WriteFile(const fs::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const fs::path &path, const std::string &text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
}

inline Bytes ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const fs::path &path) {
    Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A fresh, empty folder named after the test.
inline fs::path Scratch(const std::string &name) {
    fs::path folder = fs::u8path(POINTWRIGHT_SCRATCH) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The least pointwright takes for a stub: a 32-bit x86 Windows GUI program's headers (the
// DOS header pointing at "PE\0\0", machine i386, a PE32 optional header, subsystem 2) in
// bytes that are otherwise a pattern, so that the installer's start is recognisable.
inline Bytes FakeStubBytes() {
    Bytes stub(3000);
    for (size_t i = 0; i < stub.size(); ++i)
        stub[i] = static_cast<unsigned char>(i * 7 + 1);
    auto put16 = [&](size_t at, unsigned value) {
        stub[at] = value & 0xFF;
        stub[at + 1] = (value >> 8) & 0xFF;
    };
    stub[0] = 'M', stub[1] = 'Z';
    put16(60, 128), put16(62, 0); // e_lfanew
    stub[128] = 'P', stub[129] = 'E', stub[130] = 0, stub[131] = 0;
    put16(128 + 4, 0x14C);  // machine: i386
    put16(128 + 24, 0x10B); // optional header: PE32
    put16(128 + 92, 2);     // subsystem: Windows GUI
    return stub;
}

inline fs::path FakeStub(const fs::path &folder) {
    WriteFile(folder / "stub.exe", FakeStubBytes());
    return folder / "stub.exe";
}

struct Run {
    int status;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string &argument) {
    std::string quoted = "'";
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs pointwright in folder, so that the messages show the paths as given; a shell command
// may go before it ("ulimit -f 40"). A program ended by a signal has the status 128 + signal.
inline Run RunPointwright(const fs::path &folder, const std::vector<std::string> &arguments,
                          const std::string &before = "") {
    std::string command = "cd " + Quote(folder.string()) + " && " +
                          (before.empty() ? "" : before + " && ") + Quote(POINTWRIGHT_PROGRAM);
    for (const std::string &argument : arguments)
        command += " " + Quote(argument);
    fs::path out = folder / ".stdout", err = folder / ".stderr";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    int status = std::system(command.c_str());
    Run run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    fs::remove(out);
    fs::remove(err);
    return run;
}

// The real cursor files beside the repository, which the "corpus" cases read: a case stops
// here when they are missing.
inline fs::path CorpusRoot() {
    const fs::path corpus = POINTWRIGHT_CORPUS;
    REQUIRE_MESSAGE(fs::is_directory(corpus / "cur"),
                    "no cursor corpus at \"" << corpus.string()
                                             << "\": set FERNHOLD_CURSOR_CORPUS");
    return corpus;
}

} // namespace fixtures

#endif
