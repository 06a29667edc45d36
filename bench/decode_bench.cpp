// Decode throughput on two large generated logs, the demo DBC's traffic (lines of ~75 bytes) and
// short lines (~56 bytes, 200 identifiers with 2 to 4 data bytes, as busy buses log them): MB/s,
// frames/s, the ratios to plain read() of the same file and to two threads that only touch every
// page of its mapping, in the same run, and peak memory per stored frame. Prints figures; never
// fails on time.
//
// Then the demo traffic in Vector ASC twice, classic and with its 64-byte CAN FD message (gen_asc
// --fd; the classic frames are the same), and the two side by side: time per frame, per data
// byte stored and per byte of file.
//
// The logs (TROVO_BENCH_BYTES each, default 1 GB) are generated once into the build tree by gen_asc
// and reused by later runs. Each is read once before measuring, since the machine drops cold file
// cache.
#include "bench_support.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench_support::cpu_seconds;
using bench_support::read_all;
using bench_support::seconds_since;

// Maps the file and touches one byte of every page, half of the pages on each of two threads:
// the page faults alone, which a decode of the mapping cannot avoid. Returns the seconds taken.
double touch_pages_on_two_threads(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0.0;
    const std::size_t size = fs::file_size(path);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(fd);
        return 0.0;
    }
    const auto* bytes = static_cast<const volatile char*>(mapped);
    const auto start = std::chrono::steady_clock::now();
    const auto touch = [&](std::size_t begin, std::size_t end, unsigned& sum) {
        for (std::size_t at = begin; at < end; at += 4096) sum += static_cast<unsigned char>(bytes[at]);
    };
    unsigned sums[2] = {0, 0};
    std::thread other(touch, size / 2, size, std::ref(sums[1]));
    touch(0, size / 2, sums[0]);
    other.join();
    const double seconds = seconds_since(start);
    ::munmap(mapped, size);
    ::close(fd);
    return seconds + 0.0 * (sums[0] + sums[1]);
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

// Writes a DBC of 200 standard identifiers with 2 to 4 data bytes, 100 frames a second each.
void write_short_line_dbc(const fs::path& path) {
    std::ofstream out(path);
    out << "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ECU\n\n";
    for (int m = 0; m < 200; ++m) {
        const int dlc = 2 + m % 3;
        out << "BO_ " << 256 + m * 5 << " Short" << m << ": " << dlc << " ECU\n";
        out << " SG_ Value" << m << " : 0|" << 8 * dlc << "@1+ (1,0) [0|0] \"\" ECU\n\n";
    }
    out << "BA_DEF_ BO_ \"Frequency\" INT 0 65535;\n"
           "BA_DEF_ SG_ \"tv_shift\" INT 0 65535;\n"
           "BA_DEF_ SG_ \"tv_scale\" INT 0 65535;\n"
           "BA_DEF_ SG_ \"tv_decimal_places\" INT 0 255;\n"
           "BA_DEF_DEF_ \"Frequency\" 100;\n"
           "BA_DEF_DEF_ \"tv_shift\" 0;\n"
           "BA_DEF_DEF_ \"tv_scale\" 1;\n"
           "BA_DEF_DEF_ \"tv_decimal_places\" 2;\n";
}

// The best of a log's decode runs, for comparing logs.
struct Best {
    double seconds = 1e30, file_mb = 0;
    std::size_t frames = 0, data_bytes = 0;
};

// Decodes the log three times and prints the figures of each run.
bool measure(const char* title, const fs::path& log, const fs::path& dbc_path,
             Best* best = nullptr) {
    const auto db = dbc::read_file(dbc_path);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return false;
    }
    const double size_mb = static_cast<double>(fs::file_size(log)) / 1e6;

    read_all(log);  // warm the page cache
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    read_all(log);
    const double read_seconds = seconds_since(start);
    const double read_cpu = cpu_seconds() - cpu_start;
    const double touch_seconds = touch_pages_on_two_threads(log);

    // Silence the per-line reports of the header lines while measuring.
    std::fflush(stderr);
    const int saved_stderr = ::dup(2);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    std::printf("%s: file %.1f MB; read(): %.3f s = %.0f MB/s, %.3f s CPU; touching its pages on 2 threads: %.3f s\n",
                title, size_mb, read_seconds, size_mb / read_seconds, read_cpu, touch_seconds);
    for (int round = 0; round < 3; ++round) {
        read_all(log);
        std::ofstream("/proc/self/clear_refs") << "5";  // peak memory counted from here
        ::dup2(null_fd, 2);
        start = std::chrono::steady_clock::now();
        cpu_start = cpu_seconds();
        const auto data = trovo::decode(log, *db);
        const double seconds = seconds_since(start);
        const double cpu = cpu_seconds() - cpu_start;
        ::dup2(saved_stderr, 2);
        if (!data) {
            std::fprintf(stderr, "%s\n", data.error().c_str());
            return false;
        }
        std::size_t frames = 0, data_bytes = 0;
        for (const auto& entry : data->frames) {
            frames += entry.second.size();
            for (const trovo::CanFrame& frame : entry.second) data_bytes += frame.dlc;
        }
        if (best != nullptr && seconds < best->seconds) {
            *best = {seconds, size_mb, frames, data_bytes};
        }
        const std::size_t peak_kb = kilobytes(status_field("VmHWM:"));
        // The peak holds the frames, the workers' buffers and whatever pages of the file the
        // reader mapped in (the decimal dialect reads its chunks with pread and maps few).
        const double peak_bytes = static_cast<double>(peak_kb) * 1024.0;
        std::printf(
            "decode run %d: %.3f s = %.0f MB/s, %.2f M frames/s (%zu frames, %.1f bytes per line, %zu threads), "
            "%.3f s CPU = %.0f MB per CPU second\n"
            "  decode / read(): wall %.2f, CPU %.2f; decode / page touch: %.2f; peak RSS %.0f MB = %.1f bytes per "
            "frame (a frame is %zu)\n",
            round + 1, seconds, size_mb / seconds, static_cast<double>(frames) / seconds / 1e6, frames,
            size_mb * 1e6 / static_cast<double>(frames), data->threads, cpu, size_mb / cpu, seconds / read_seconds,
            cpu / read_cpu, seconds / touch_seconds, peak_bytes / 1e6, peak_bytes / static_cast<double>(frames),
            sizeof(trovo::CanFrame));
    }
    ::close(null_fd);
    ::close(saved_stderr);
    return true;
}

}  // namespace

int main() {
    const char* bytes_env = std::getenv("TROVO_BENCH_BYTES");
    const std::uint64_t bytes = bytes_env ? std::strtoull(bytes_env, nullptr, 10) : 1000000000ull;
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path generator = build_dir / "tools" / "gen_asc" / "gen_asc";
    const fs::path demo_dbc = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    const fs::path short_dbc = build_dir / "bench" / "decode_bench_short_lines.dbc";
    write_short_line_dbc(short_dbc);
    const fs::path demo_log = build_dir / "bench" / ("decode_bench_" + std::to_string(bytes) + ".asc");
    const fs::path short_log = build_dir / "bench" / ("decode_bench_short_lines_" + std::to_string(bytes) + ".asc");
    if (!bench_support::generate(demo_dbc, bytes, demo_log) ||
        !bench_support::generate(short_dbc, bytes, short_log)) {
        return 1;
    }
    if (!measure("demo traffic", demo_log, demo_dbc)) return 1;
    std::printf("\n");
    if (!measure("short lines", short_log, short_dbc)) return 1;

    const std::string size = std::to_string(bytes);
    const fs::path asc_log = build_dir / "bench" / ("decode_bench_vector_" + size + ".asc");
    const fs::path fd_log = build_dir / "bench" / ("decode_bench_vector_fd_" + size + ".asc");
    if (!bench_support::generate(demo_dbc, bytes, asc_log, "--format asc") ||
        !bench_support::generate(demo_dbc, bytes, fd_log, "--format asc --fd")) {
        return 1;
    }
    Best classic, fd;
    std::printf("\n");
    if (!measure("demo traffic, Vector ASC", asc_log, demo_dbc, &classic)) return 1;
    std::printf("\n");
    if (!measure("demo traffic with CAN FD, Vector ASC", fd_log, demo_dbc, &fd)) return 1;
    // Frames and data bytes as the decoder stored them: a CAN FD frame it skips counts neither.
    const auto per = [](const Best& b, double count) {
        return count > 0 ? b.seconds / count * 1e9 : 0.0;
    };
    std::printf(
        "\nclassic and CAN FD side by side (best run): ns per frame, per data byte, per file "
        "byte\n");
    std::printf("%-8s %10s %12s %9s %11s %11s\n", "traffic", "M frames", "M data bytes", "ns/frame",
                "ns/data B", "ns/file B");
    for (const auto& [name, b] :
         {std::pair<const char*, const Best&>{"classic", classic}, {"CAN FD", fd}}) {
        std::printf("%-8s %10.2f %12.2f %9.1f %11.3f %11.4f\n", name,
                    static_cast<double>(b.frames) / 1e6, static_cast<double>(b.data_bytes) / 1e6,
                    per(b, static_cast<double>(b.frames)),
                    per(b, static_cast<double>(b.data_bytes)), per(b, b.file_mb * 1e6));
    }
    std::printf(
        "CAN FD / classic per frame: %.2f, per data byte: %.2f\n",
        per(fd, static_cast<double>(fd.frames)) / per(classic, static_cast<double>(classic.frames)),
        per(fd, static_cast<double>(fd.data_bytes)) /
            per(classic, static_cast<double>(classic.data_bytes)));
    return 0;
}
