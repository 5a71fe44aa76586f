// Packing on every core: a few independent tasks spread over threads.
#ifndef POINTWRIGHT_PARALLEL_H
#define POINTWRIGHT_PARALLEL_H

#include <cstddef>
#include <functional>

namespace pointwright {

// How many threads pack: the environment's POINTWRIGHT_THREADS when set and not empty (1 to
// 64), else as many as the processor runs at once (at most 64). Fails for any other value of
// POINTWRIGHT_THREADS.
unsigned PackingThreads();

// Calls task(index) once for each index below count, on up to threads threads (0:
// PackingThreads()), the calling one among them. After a task fails no other starts, and the
// first failure is thrown here once every running task has returned.
void RunTasks(size_t count, unsigned threads, const std::function<void(size_t)> &task);

} // namespace pointwright

#endif
