/*
 * Works out how many threads pack and spreads independent tasks over them. PackingThreads takes
 * POINTWRIGHT_THREADS when it is set, else the processor's count, and always keeps the result
 * within 1 to 64. RunTasks shares one atomic counter between the calling thread and its helpers,
 * so each index is handed out exactly once. The first exception is kept and thrown again after
 * every helper has joined.
 */
#include "pointwright/parallel.h"

#include "pointwright/failure.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pointwright {

namespace {

// More threads than this would not pack faster on any machine pointwright meets, and each
// holds a packer's working memory (zopfli's some 15 MB).
constexpr unsigned MostThreads = 64;

} // namespace

unsigned PackingThreads() {
    const char *given = std::getenv("POINTWRIGHT_THREADS");
    if (given && *given) {
        std::string text = given;
        // At most two digits, so stoul can neither throw nor overflow: "08" gives 8, while "0",
        // "65", "-1" and "4x" all fail.
        bool digits = !text.empty() && text.size() <= 2 &&
                      std::all_of(text.begin(), text.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
        unsigned count = digits ? static_cast<unsigned>(std::stoul(text)) : 0;
        if (count < 1 || count > MostThreads)
            Fail("POINTWRIGHT_THREADS", "'" + text + "' is not a number of threads from 1 to " +
                                            std::to_string(MostThreads));
        return count;
    }
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, MostThreads);
}

void RunTasks(size_t count, unsigned threads, const std::function<void(size_t)> &task) {
    if (threads == 0)
        threads = PackingThreads();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        // The failed flag is checked before an index is taken, so after a failure no new task
        // starts, though tasks already running finish.
        for (size_t index; !failed && (index = next++) < count;) {
            try {
                task(index);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    // Threads beyond the number of tasks would find nothing to do: 3 tasks with 8 threads start 2
    // helpers, and the caller is the third.
    size_t wanted = std::min<size_t>(threads, count);
    for (size_t helper = 1; helper < wanted; ++helper) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // fewer threads: the same bytes, later
        }
    }
    // The caller works as well, so every task still runs when no helper could be started.
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace pointwright
