/*
 * Hands out the items of one batch by index to the workers and the calling thread. runEach
 * publishes the batch under mutex_ and bumps batch_ to wake the workers; every thread then claims
 * indices in drain until none is left. The caller waits on done_ until finished_ reaches count_.
 */
#include "platform/jobs/JobPool.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel {

JobPool& JobPool::shared() {
    static JobPool pool(defaultThreadCount());
    return pool;
}

int JobPool::defaultThreadCount() {
    // Benchmarks and tests pin the count to compare runs.
    if (const char* env = std::getenv("QUORVEL_JOB_THREADS")) {
        const int n = std::atoi(env);
        if (n >= 1) return std::min(n, 64);
    }
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    // One thread is left for the caller: 8 hardware threads give 7, and an unknown count, reported
    // as 0, gives 1.
    return std::clamp(hardware - 1, 1, 8);
}

JobPool::JobPool(int threads) { start(threads); }

JobPool::~JobPool() { stop(); }

void JobPool::setThreadCount(int threads) {
    if (std::max(threads, 1) == threadCount()) return;
    stop();
    start(threads);
}

void JobPool::start(int threads) {
    quit_ = false;
    for (int i = 1; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { work(); });
}

void JobPool::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a worker about to sleep cannot miss the wake-up.
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

// Takes items of the current batch until none is left; called with the lock held.
void JobPool::drain() {
    // A worker that wakes after the batch has ended finds item_ null and goes back to waiting.
    while (item_ && next_ < count_) {
        const std::size_t i = next_++;
        const auto* item = item_;
        // The lock is released while the item runs; holding it would run the items one at a time.
        mutex_.unlock();
        (*item)(i);
        mutex_.lock();
        if (++finished_ == count_) done_.notify_all();
    }
}

void JobPool::work() {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = batch_;
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || batch_ != seen; });
        if (quit_) return;
        seen = batch_;
        drain();
    }
}

void JobPool::runEach(std::size_t count, const std::function<void(std::size_t)>& item) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        for (std::size_t i = 0; i < count; ++i) item(i);
        return;
    }
    std::unique_lock lock(mutex_);
    item_ = &item;
    count_ = count;
    next_ = finished_ = 0;
    ++batch_;
    wake_.notify_all();
    drain();
    // Other threads may still be running items here, and item_ points at the caller's function, so
    // returning earlier would leave them a dangling pointer.
    done_.wait(lock, [&] { return finished_ == count_; });
    item_ = nullptr;
    count_ = 0;
}

}  // namespace quorvel
