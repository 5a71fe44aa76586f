# Writes the installer stub's bytes as a C++ source for pointwright:
#   cmake -DINPUT=fernhold-stub.exe -DOUTPUT=embedded_stub.cpp -P embed-stub.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 32 bytes keep the file readable by editors and compilers alike.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} by cmake/embed-stub.cmake.
#include \"pointwright/embedded_stub.h\"

namespace pointwright {

const unsigned char EmbeddedStub[] = {
${bytes}
};
const std::size_t EmbeddedStubSize = ${size};

} // namespace pointwright
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
