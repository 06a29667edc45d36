// Decoding the same traffic in every log format: MB/s, frames/s, and each format's time per frame
// as a ratio to the decimal dialect's in the same run, by wall time and by CPU time (on a shared,
// loaded host the wall time says little alone). Prints figures; never fails on time.
//
// The logs (TROVO_BENCH_SECONDS of traffic for examples/demo.dbc, default 9500 s, about 1 GB in the
// decimal dialect) are generated once into the build tree by gen_asc and reused by later runs. Each
// is read once before it is measured, since the machine drops cold file cache.
#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class NoReports final : public trovo::ReportSink {
public:
    void report(std::string_view) override {}
};

void read_all(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {}
    ::close(fd);
}

// CPU time of the whole process.
double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Format {
    const char* name;
    const char* options;  // for gen_asc
};

}  // namespace

int main() {
    const char* seconds_env = std::getenv("TROVO_BENCH_SECONDS");
    const std::string seconds = seconds_env != nullptr ? seconds_env : "9500";
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path generator = build_dir / "tools" / "gen_asc" / "gen_asc";
    const fs::path dbc_path = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    const auto db = dbc::read_file(dbc_path);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return 1;
    }
    const std::vector<Format> formats = {{"asc-decimal", "--format asc-decimal"},
                                         {"asc", "--format asc"},
                                         {"trc", "--format trc"},
                                         {"candump", "--format candump"},
                                         {"blf", "--format blf --compression 6"},
                                         {"blf-plain", "--format blf --compression 0"}};
    NoReports reports;
    trovo::DecodeOptions options;
    options.reports = &reports;
    double decimal_per_frame = 0, decimal_cpu_per_frame = 0;
    std::printf("%s s of traffic for demo.dbc in each format (best of 2 runs)\n", seconds.c_str());
    std::printf("%-12s %9s %8s %8s %10s %9s %9s %9s %9s\n", "format", "MB", "wall s", "MB/s", "M frames/s",
                "ns/frame", "CPU s", "wall x", "CPU x");
    for (const Format& f : formats) {
        const fs::path log = build_dir / "bench" / ("formats_bench_" + seconds + "." + f.name);
        if (!fs::exists(log)) {
            if (!fs::exists(generator)) {
                std::fprintf(stderr, "build gen_asc first (%s)\n", generator.c_str());
                return 1;
            }
            const std::string command = generator.string() + " --dbc " + dbc_path.string() + " --duration " +
                                        seconds + " --seed 1 " + f.options + " -o " + log.string() + ".tmp";
            if (std::system(command.c_str()) != 0) return 1;
            fs::rename(log.string() + ".tmp", log);
        }
        const double size_mb = static_cast<double>(fs::file_size(log)) / 1e6;
        double best = 1e30, best_cpu = 1e30;
        std::size_t frames = 0;
        for (int round = 0; round < 2; ++round) {
            read_all(log);
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = cpu_seconds();
            const auto data = trovo::decode(log, *db, options);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best_cpu = std::min(best_cpu, cpu_seconds() - cpu_start);
            if (!data) {
                std::fprintf(stderr, "%s\n", data.error().c_str());
                return 1;
            }
            frames = 0;
            for (const auto& entry : data->frames) frames += entry.second.size();
            best = std::min(best, took);
        }
        const double per_frame = best / static_cast<double>(frames);
        const double cpu_per_frame = best_cpu / static_cast<double>(frames);
        if (decimal_per_frame == 0) {
            decimal_per_frame = per_frame;
            decimal_cpu_per_frame = cpu_per_frame;
        }
        std::printf("%-12s %9.1f %8.3f %8.0f %10.2f %9.1f %9.3f %9.2f %9.2f\n", f.name, size_mb, best, size_mb / best,
                    static_cast<double>(frames) / best / 1e6, per_frame * 1e9, best_cpu, per_frame / decimal_per_frame,
                    cpu_per_frame / decimal_cpu_per_frame);
        std::fflush(stdout);
    }
    return 0;
}
