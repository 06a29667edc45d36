// Starting the application's own threads (decode jobs, the live reader, the signal watcher): they
// run detached, and one the system refuses to create ends the program with a message, wherever
// it is started.
#pragma once

#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace trovoplotter {

// Reports that the thread `what` could not start, and ends the program.
[[noreturn]] void thread_refused(std::string_view what, const std::system_error& error);

// Runs `body` (which may own move-only things such as a channel end) on a new detached thread.
template <class Body>
void start_detached(std::string_view what, Body&& body) {
    try {
        std::thread(std::forward<Body>(body)).detach();
    } catch (const std::system_error& error) {
        thread_refused(what, error);
    }
}

}  // namespace trovoplotter
