// What the decoding benchmarks share: a report sink that drops every line, generating a log,
// reading a file once so that it is in the page cache before it is measured, wall-clock and the
// process' CPU time.
#pragma once

#include <libtrovo/decode_options.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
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

// Generates a log of about `bytes` bytes for `dbc_path` into `log` with the build's gen_asc, unless
// it exists; false when that fails. `options` go to gen_asc as they are (a format, --fd).
inline bool generate(const std::filesystem::path& dbc_path, std::uint64_t bytes,
                     const std::filesystem::path& log, const std::string& options = "") {
    if (std::filesystem::exists(log)) return true;
    const std::filesystem::path build_dir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::filesystem::path generator = build_dir / "tools" / "gen_asc" / "gen_asc";
    if (!std::filesystem::exists(generator)) {
        std::fprintf(stderr, "build gen_asc first (%s)\n", generator.c_str());
        return false;
    }
    std::string command = generator.string();
    command += " --dbc ";
    command += dbc_path.string();
    command += " --size ";
    command += std::to_string(bytes);
    command += " --seed 1 ";
    if (!options.empty()) {
        command += options;
        command += ' ';
    }
    command += "-o ";
    command += log.string();
    command += ".tmp";
    std::printf("generating %s ...\n", log.c_str());
    if (std::system(command.c_str()) != 0) return false;
    std::filesystem::rename(log.string() + ".tmp", log);
    return true;
}

// Wall-clock seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the whole process: on a shared, loaded host the wall time says little alone.
inline double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench_support
