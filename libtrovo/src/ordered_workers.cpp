// What a worker's escaped exception is called in a failure message.
#include "ordered_workers.hpp"

#include <new>

namespace trovo {

std::string describe_worker_exception(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return "a decode worker ran out of memory";
    } catch (const std::exception& e) {
        return std::string("a decode worker stopped: ") + e.what();
    } catch (...) {
        return "a decode worker stopped abnormally";
    }
}

}  // namespace trovo
