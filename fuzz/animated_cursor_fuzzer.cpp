// The animated cursor decoder over hostile bytes. Seed with the corpus:
//   build/fuzz/fuzz_animated_cursor -max_len=16384 -rss_limit_mb=4096 ../shared/corpus/ani
// A bounded -max_len keeps the worst case (every step decoding the largest frame) in memory.
#include "cursor_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    FuzzDecoder(DecodeAnimatedCursor, data, size);
    return 0;
}
