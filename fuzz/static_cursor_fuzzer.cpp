// The static cursor decoder over hostile bytes. Seed with the corpus:
//   build/fuzz/fuzz_static_cursor -max_len=16384 -rss_limit_mb=4096 ../shared/corpus/cur
#include "cursor_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    FuzzDecoder(DecodeStaticCursor, data, size);
    return 0;
}
