/*
 * Lets a test make one chosen allocation fail, by standing in for malloc, calloc, realloc,
 * inflateInit_ and inflate under the linker's wrap names. Each wrapper first bumps the shared
 * counter through NextFails. When the counter reaches g_failAt, the wrapper returns null or
 * Z_MEM_ERROR instead of calling the real function. A successful inflateInit_ records its stream
 * in g_fresh, so that stream's first inflate counts once more and is then dropped from the list.
 */
#include "failing_alloc.h"

#include <cstddef>
#include <zlib.h>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *memory, size_t size);
int __real_inflateInit_(z_streamp stream, const char *version, int size);
int __real_inflate(z_streamp stream, int flush);
}

namespace {

long g_counted = 0;
long g_failAt = 0;

// Streams initialised and not yet inflated: zlib allocates their window on the first call.
z_streamp g_fresh[16];

bool NextFails()
{
    // The counter is bumped before the comparison, so the first call is number 1; with g_failAt at
    // 0 nothing ever matches.
    return ++g_counted == g_failAt;
}

bool TakeFresh(z_streamp stream)
{
    for (z_streamp &fresh : g_fresh)
        if (fresh == stream) {
            fresh = nullptr;
            return true;
        }
    return false;
}

}  // namespace

void FailNthAllocation(long n)
{
    g_counted = 0;
    g_failAt = n;
    for (z_streamp &fresh : g_fresh)
        fresh = nullptr;
}

long AllocationsCounted()
{
    return g_counted;
}

extern "C" {

void *__wrap_malloc(size_t size)
{
    return NextFails() ? nullptr : __real_malloc(size);
}

void *__wrap_calloc(size_t count, size_t size)
{
    return NextFails() ? nullptr : __real_calloc(count, size);
}

void *__wrap_realloc(void *memory, size_t size)
{
    return NextFails() ? nullptr : __real_realloc(memory, size);
}

int __wrap_inflateInit_(z_streamp stream, const char *version, int size)
{
    if (NextFails())
        return Z_MEM_ERROR;
    const int result = __real_inflateInit_(stream, version, size);
    if (result == Z_OK)
        for (z_streamp &fresh : g_fresh)
            if (!fresh) {
                // When all 16 slots are taken the stream is not recorded, and its first inflate
                // then counts nothing.
                fresh = stream;
                break;
            }
    return result;
}

int __wrap_inflate(z_streamp stream, int flush)
{
    // TakeFresh runs first, so only a stream still in g_fresh reaches the counter; any later
    // inflate on it goes straight to zlib.
    if (TakeFresh(stream) && NextFails())
        return Z_MEM_ERROR;
    return __real_inflate(stream, flush);
}

}  // extern "C"
