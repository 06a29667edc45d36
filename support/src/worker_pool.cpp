// The fork-join pool: one mutex for its bookkeeping; pieces run outside it.
#include <support/worker_pool.hpp>

#include <support/usable_processors.hpp>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <system_error>
#include <utility>

namespace support {

namespace {

// The pool whose piece this thread is running: a piece that calls run on its own pool would wait
// for itself.
thread_local const WorkerPool* pool_of_running_piece = nullptr;

// Calls `ready` until it returns true or about a tenth of a millisecond has passed.
template <class Ready>
void spin_until(const Ready& ready) {
    constexpr auto budget = std::chrono::microseconds(100);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() - start > budget) return;
    }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t workers) {
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers: the caller takes every piece they leave
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::max<std::size_t>(usable_processors(), 1) - 1);
    return pool;
}

void WorkerPool::run(std::size_t count, const std::function<void(std::size_t)>& piece) {
    if (count == 0) return;
    assert(pool_of_running_piece != this && "a piece must not call run on its own pool");
    const std::lock_guard one_run(run_mutex_);
    std::unique_lock lock(mutex_);
    piece_ = &piece;
    count_ = count;
    next_ = 0;
    unfinished_ = count;
    error_ = nullptr;
    ++generation_;
    if (count > 1) wake_.notify_all();
    take_pieces(lock);
    if (unfinished_ != 0) {
        lock.unlock();
        spin_until([this] { return unfinished_.load() == 0; });
        lock.lock();
        done_.wait(lock, [this] { return unfinished_ == 0; });
    }
    piece_ = nullptr;
    if (std::exception_ptr error = std::exchange(error_, nullptr)) std::rethrow_exception(error);
}

void WorkerPool::take_pieces(std::unique_lock<std::mutex>& lock) {
    while (next_ < count_) {
        const std::size_t i = next_++;
        const std::function<void(std::size_t)>& piece = *piece_;
        lock.unlock();
        std::exception_ptr error;
        const WorkerPool* const outer = std::exchange(pool_of_running_piece, this);
        try {
            piece(i);
        } catch (...) {
            error = std::current_exception();
        }
        pool_of_running_piece = outer;
        lock.lock();
        if (error && !error_) error_ = error;
        if (--unfinished_ == 0) done_.notify_all();
    }
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = generation_;
    for (;;) {
        const auto started = [&] { return stopping_.load() || generation_.load() != seen; };
        if (!started()) {
            lock.unlock();
            spin_until(started);
            lock.lock();
        }
        wake_.wait(lock, started);
        if (stopping_) return;
        seen = generation_;
        take_pieces(lock);
    }
}

}  // namespace support
