// Decode throughput on a large generated log: MB/s, frames/s, the ratio to plain read() of the
// same file in the same run, and peak memory per stored frame. Prints figures; never fails on time.
//
// The log (TROVO_BENCH_BYTES, default 1 GB) is generated once into the build tree by gen_asc and
// reused by later runs. It is read once before measuring, since the machine drops cold file cache.
#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the whole process: on a shared, loaded host the wall time says little alone.
double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads the whole file with read() into a reused buffer; returns the bytes read.
std::size_t read_all(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
}

std::string status_field(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) return line.substr(std::string(name).size());
    }
    return "";
}

std::size_t kilobytes(const std::string& field) { return std::strtoull(field.c_str(), nullptr, 10); }

}  // namespace

int main() {
    const char* bytes_env = std::getenv("TROVO_BENCH_BYTES");
    const std::uint64_t bytes = bytes_env ? std::strtoull(bytes_env, nullptr, 10) : 1000000000ull;
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path generator = build_dir / "tools" / "gen_asc" / "gen_asc";
    const fs::path dbc_path = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    const fs::path log = build_dir / "bench" / ("decode_bench_" + std::to_string(bytes) + ".asc");

    if (!fs::exists(log)) {
        if (!fs::exists(generator)) {
            std::fprintf(stderr, "build gen_asc first (%s)\n", generator.c_str());
            return 1;
        }
        const std::string command = generator.string() + " --dbc " + dbc_path.string() + " --size " +
                                    std::to_string(bytes) + " --seed 1 -o " + log.string() + ".tmp";
        std::printf("generating %s ...\n", log.c_str());
        if (std::system(command.c_str()) != 0) return 1;
        fs::rename(log.string() + ".tmp", log);
    }
    const auto db = dbc::read_file(dbc_path);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return 1;
    }
    const double size_mb = static_cast<double>(fs::file_size(log)) / 1e6;

    read_all(log);  // warm the page cache
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    read_all(log);
    const double read_seconds = seconds_since(start);
    const double read_cpu = cpu_seconds() - cpu_start;

    // Silence the per-line reports of the header lines while measuring.
    std::fflush(stderr);
    const int saved_stderr = ::dup(2);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    std::printf("file %.1f MB; read(): %.3f s = %.0f MB/s, %.3f s CPU\n", size_mb, read_seconds,
                size_mb / read_seconds, read_cpu);
    for (int round = 0; round < 3; ++round) {
        read_all(log);
        ::dup2(null_fd, 2);
        start = std::chrono::steady_clock::now();
        cpu_start = cpu_seconds();
        const auto data = trovo::decode(log, *db);
        const double seconds = seconds_since(start);
        const double cpu = cpu_seconds() - cpu_start;
        ::dup2(saved_stderr, 2);
        if (!data) {
            std::fprintf(stderr, "%s\n", data.error().c_str());
            return 1;
        }
        std::size_t frames = 0;
        for (const auto& entry : data->frames) frames += entry.second.size();
        const std::size_t peak_kb = kilobytes(status_field("VmHWM:"));
        // The peak includes the mapped file's pages; without them it is what the frames cost.
        const double peak_bytes = static_cast<double>(peak_kb) * 1024.0;
        const double file_bytes = size_mb * 1e6;
        std::printf(
            "decode run %d: %.3f s = %.0f MB/s, %.2f M frames/s (%zu frames, %zu threads), %.3f s CPU "
            "= %.0f MB per CPU second\n"
            "  decode / read(): wall %.2f, CPU %.2f; peak RSS %.0f MB, without the file %.1f bytes "
            "per frame (a frame is %zu)\n",
            round + 1, seconds, size_mb / seconds, static_cast<double>(frames) / seconds / 1e6, frames,
            data->threads, cpu, size_mb / cpu, seconds / read_seconds, cpu / read_cpu, peak_bytes / 1e6,
            (peak_bytes - file_bytes) / static_cast<double>(frames), sizeof(trovo::CanFrame));
    }
    return 0;
}
