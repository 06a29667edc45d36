// A small fork-join pool for work that splits into independent pieces: `run` hands every piece to
// the calling thread and the pool's workers and returns when all are done. Runs come in bursts (a
// frame thins series after series), so workers, and the caller waiting for them, spin for a moment
// before they sleep: waking a sleeping thread costs more than a piece is worth. Idle past that,
// the pool costs no CPU.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace support {

class WorkerPool {
public:
    // `workers` threads besides the caller, or as many as the system lets it start; 0 runs
    // everything on the caller.
    explicit WorkerPool(std::size_t workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // How many pieces can run at once: the workers and the caller.
    std::size_t parallelism() const { return workers_.size() + 1; }

    // Calls piece(i) for every i in [0, count), in any order and on any of the threads, and
    // returns when all have returned. Pieces must only share read-only data and write apart. The
    // first exception a piece throws is rethrown here once all pieces are done. One run at a
    // time; a piece must not call run on the same pool.
    void run(std::size_t count, const std::function<void(std::size_t)>& piece);

    // The process's pool, with one thread per usable processor besides the caller.
    static WorkerPool& shared();

private:
    void work();
    // Takes and runs pieces of the current run until none are left. Called with `lock` held.
    void take_pieces(std::unique_lock<std::mutex>& lock);

    std::mutex run_mutex_;  // one run at a time
    std::mutex mutex_;      // guards everything below; the atomics are changed under it too
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* piece_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    std::atomic<std::size_t> unfinished_ = 0;  // read without the lock while spinning
    std::atomic<std::uint64_t> generation_ = 0;
    std::exception_ptr error_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace support
