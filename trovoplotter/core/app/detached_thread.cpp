// The one answer to a thread that cannot start.
#include <trovoplotter/core/app/detached_thread.hpp>

#include <trovoplotter/core/app/report.hpp>

#include <string>

namespace trovoplotter {

void thread_refused(std::string_view what, const std::system_error& error) {
    fatal("cannot start the " + std::string(what) + " thread: " + error.code().message());
}

}  // namespace trovoplotter
