/*
 * Checks that a stub's bytes are a 32-bit x86 Windows GUI program small enough to fit before the
 * package, and loads either an author's file or the embedded stub. LoadStub reads the bytes, then
 * StubProblem names the first fault in one clause; an empty answer lets the bytes through
 * unchanged.
 */
#include "pointwright/stub.h"

#include "package/format.h"
#include "pointwright/embedded_stub.h"
#include "pointwright/failure.h"

namespace pointwright {

namespace {

// Little-endian reads with no bounds check of their own: each caller must have made sure the bytes
// at `at` onward exist.
unsigned Uint16At(const Bytes &bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

unsigned long Uint32At(const Bytes &bytes, size_t at) {
    return Uint16At(bytes, at) | (static_cast<unsigned long>(Uint16At(bytes, at + 2)) << 16);
}

enum : unsigned {
    MACHINE_I386 = 0x14C,
    OPTIONAL_MAGIC_PE32 = 0x10B,
    SUBSYSTEM_WINDOWS_GUI = 2,
    // From the PE signature: 4 bytes, the 20-byte file header, then the optional header,
    // whose subsystem field is at offset 68.
    SUBSYSTEM_AT = 4 + 20 + 68,
};

} // namespace

std::string StubProblem(const Bytes &bytes) {
    if (bytes.size() > PACKAGE_OFFSET)
        return "the stub is " + std::to_string(bytes.size()) + " bytes, more than the " +
               std::to_string(PACKAGE_OFFSET) + " that fit before the package";
    const std::string notProgram = "not an installer stub (no Windows program)";
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        return notProgram;
    // The header's field at 60 holds the offset of the PE signature; the earlier size check of 64
    // bytes makes reading it possible.
    unsigned long pe = Uint32At(bytes, 60);
    // Testing pe against the size first keeps the subtraction from wrapping. Asking for the
    // subsystem field's two bytes also covers the machine and magic fields read below. For
    // example, a 100-byte file with pe 40 leaves 60 bytes, fewer than 94, and is refused.
    if (pe > bytes.size() || bytes.size() - pe < SUBSYSTEM_AT + 2 ||
        Uint32At(bytes, pe) != 0x00004550) // "PE\0\0"
        return notProgram;
    // The machine field sits 4 bytes in, just after the signature; the optional header's magic
    // follows the 20-byte file header, at 24.
    if (Uint16At(bytes, pe + 4) != MACHINE_I386 || Uint16At(bytes, pe + 24) != OPTIONAL_MAGIC_PE32)
        return "not an installer stub (a Windows program, but not a 32-bit x86 one)";
    if (Uint16At(bytes, pe + SUBSYSTEM_AT) != SUBSYSTEM_WINDOWS_GUI)
        return "not an installer stub (a Windows program, but not a graphical one)";
    return std::string();
}

Bytes LoadStub(const std::optional<std::filesystem::path> &file) {
    std::string where = file ? ShowPath(*file) : std::string("the built-in stub");
    Bytes bytes =
        file ? ReadFileBytes(*file) : Bytes(EmbeddedStub, EmbeddedStub + EmbeddedStubSize);
    std::string problem = StubProblem(bytes);
    if (!problem.empty())
        Fail(where, problem);
    return bytes;
}

} // namespace pointwright
