// One thread per piece of work, all started before any is waited for, joined in order: the shape
// every reader decodes a file in. Each result is handed over on the calling thread as soon as it
// and all before it are done, so merging runs while later workers still parse.
#pragma once

#include <support/result.hpp>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace trovo {

// The text of a failure that escaped a worker as an exception.
std::string describe_worker_exception(std::exception_ptr exception);

// Runs work(i) for i in [0, count) on a thread each and calls take(i, result) in order of i.
// Returns the first failure in that order (a failed result, an exception, a thread that could not
// start, or what take returns), after every started thread has been joined.
template <class T>
std::optional<std::string> run_in_order(
    std::size_t count, const std::function<support::Result<T>(std::size_t)>& work,
    const std::function<std::optional<std::string>(std::size_t, T&&)>& take) {
    // Aligned apart so workers finishing at once don't share a cache line.
    struct alignas(128) Slot {
        std::optional<support::Result<T>> result;
        std::exception_ptr exception;
    };
    std::vector<Slot> slots(count);
    std::vector<std::thread> threads;
    threads.reserve(count);
    std::optional<std::string> failure;
    try {
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = slots[i];
            threads.emplace_back([i, &slot, &work]() noexcept {
                try {
                    slot.result.emplace(work(i));
                } catch (...) {
                    slot.exception = std::current_exception();
                }
            });
        }
    } catch (const std::system_error& e) {
        failure = std::string("cannot start a decode worker thread: ") + e.what();
    }
    // Every started thread is joined before the slots go, whatever happens in between.
    for (std::size_t i = 0; i < threads.size(); ++i) {
        threads[i].join();
        if (failure) continue;  // keep joining; the first failure in order stands
        Slot& slot = slots[i];
        try {
            if (slot.exception) {
                failure = describe_worker_exception(slot.exception);
            } else if (!slot.result->ok()) {
                failure = slot.result->error();
            } else {
                failure = take(i, std::move(slot.result->value()));
            }
        } catch (...) {
            failure = describe_worker_exception(std::current_exception());
        }
        slot.result.reset();
    }
    return failure;
}

}  // namespace trovo
