// Allocations that fail on demand, for the loader's out-of-memory paths. core_tests is linked
// with --wrap for malloc, calloc, realloc, inflateInit_ and inflate: every call the portable
// code (and the tests) make goes through a counter first. Nothing of this reaches the stub.
#pragma once

// Counts allocations from now on; the nth of them (from 1) fails, none when n is 0. zlib's
// inflateInit and a stream's first inflate (which allocates its window) count as one each.
void FailNthAllocation(long n);

// Allocations counted since the last FailNthAllocation.
long AllocationsCounted();
