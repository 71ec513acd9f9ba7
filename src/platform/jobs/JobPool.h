#pragma once
// JobPool: a few worker threads that run the items of one batch in parallel.
// The caller splits its work so items share nothing (one crowd region each,
// say); which thread runs an item never changes its result, so a batch gives
// the same result with one thread or sixteen. runEach returns once every item
// has run; the calling thread works on items too.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

class JobPool {
public:
    // The process's pool, started with defaultThreadCount() threads on first use.
    static JobPool& shared();
    // QUORVEL_JOB_THREADS when set, else hardware threads less one for the caller, at most 8,
    // at least 1 (the caller alone).
    static int defaultThreadCount();

    explicit JobPool(int threads);
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // Threads that run items, the caller included [Limit: >= 1].
    int threadCount() const { return static_cast<int>(workers_.size()) + 1; }
    // Stops the workers and starts `threads` - 1 new ones; not during runEach.
    void setThreadCount(int threads);

    // Calls item(i) for every i in [0, count) and returns when all have returned.
    // Items must not call runEach themselves.
    void runEach(std::size_t count, const std::function<void(std::size_t)>& item);

private:
    void start(int threads);
    void stop();
    void work();
    void drain();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* item_ = nullptr;
    std::size_t count_ = 0, next_ = 0, finished_ = 0;
    std::uint64_t batch_ = 0;
    bool quit_ = false;
};

}  // namespace quorvel
