// The installer stub an installer starts with: the one built into pointwright, or an
// author's own given with --stub, checked to be a program of the stub's kind.
#ifndef POINTWRIGHT_STUB_H
#define POINTWRIGHT_STUB_H

#include "pointwright/files.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pointwright {

// Empty when bytes are a 32-bit (i386) Windows GUI program that fits before the package;
// otherwise what is wrong with them, as one clause.
std::string StubProblem(const Bytes &bytes);

// The stub to build with: the file given, or the embedded one. A file that is no stub fails,
// naming it.
Bytes LoadStub(const std::optional<std::filesystem::path> &file);

} // namespace pointwright

#endif
