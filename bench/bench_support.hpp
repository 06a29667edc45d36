// What the decoding benchmarks share: a report sink that drops every line, reading a file once so
// that it is in the page cache before it is measured, and the process' CPU time.
#pragma once

#include <libtrovo/decode_options.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

namespace bench_support {

class NoReports final : public trovo::ReportSink {
public:
    void report(std::string_view) override {}
};

// Reads the whole file with read() into a reused buffer; returns the bytes read.
inline std::size_t read_all(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
}

// CPU time of the whole process: on a shared, loaded host the wall time says little alone.
inline double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench_support
