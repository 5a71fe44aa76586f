// The installer stub, built into pointwright so that the program needs no file beside it.
#ifndef POINTWRIGHT_EMBEDDED_STUB_H
#define POINTWRIGHT_EMBEDDED_STUB_H

#include <cstddef>

namespace pointwright {

extern const unsigned char EmbeddedStub[];
extern const std::size_t EmbeddedStubSize;

} // namespace pointwright

#endif
