// Decoding the same traffic in every log format: MB/s, frames/s, and each format's time per frame
// as a ratio to the decimal dialect's in the same run, by wall time and by CPU time (on a shared,
// loaded host the wall time says little alone), and MF4's (sorted and unsorted, deflated and
// plain) as a ratio to BLF's. Prints figures; never fails on time.
//
// Each format that holds CAN FD is decoded again with the same traffic plus the demo's 64-byte
// CAN FD message (gen_asc --fd; the classic frames are the same), beside the classic log: time per
// frame and per data byte of both, and the CAN FD log's time per frame as a ratio to the classic.
//
// The logs (TROVO_BENCH_SECONDS of traffic for examples/demo.dbc, default 9500 s, about 1 GB in the
// decimal dialect) are generated once into the build tree by gen_asc and reused by later runs. Each
// is read once before it is measured, since the machine drops cold file cache.
#include "bench_support.hpp"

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

using bench_support::cpu_seconds;
using bench_support::NoReports;
using bench_support::read_all;

struct Format {
    const char* name;
    const char* options;  // for gen_asc
    bool fd_too;          // also decoded with --fd
};

struct Measured {
    double size_mb = 0, best = 0, best_cpu = 0;
    std::size_t frames = 0, data_bytes = 0;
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
    const std::vector<Format> formats = {
        {"asc-decimal", "--format asc-decimal", false},
        {"asc", "--format asc", true},
        {"trc", "--format trc", true},
        {"candump", "--format candump", true},
        {"blf", "--format blf --compression 6", true},
        {"blf-plain", "--format blf --compression 0", true},
        {"mf4", "--format mf4 --compression 6", true},
        {"mf4-plain", "--format mf4 --compression 0", true},
        {"mf4-unsort", "--format mf4 --unsorted --compression 6", true},
        {"mf4-unsort-p", "--format mf4 --unsorted --compression 0", true}};
    NoReports reports;
    trovo::DecodeOptions options;
    options.reports = &reports;
    double decimal_per_frame = 0, decimal_cpu_per_frame = 0;
    std::printf("%s s of traffic for demo.dbc in each format (best of 2 runs)\n", seconds.c_str());
    std::printf("%-12s %9s %8s %8s %10s %9s %9s %9s %9s\n", "format", "MB", "wall s", "MB/s", "M frames/s",
                "ns/frame", "CPU s", "wall x", "CPU x");
    // Generates the log unless it is there, decodes it twice and keeps the better run.
    const auto measure = [&](const Format& f, bool fd, Measured& m) {
        const std::string name = std::string(f.name) + (fd ? "-fd" : "");
        const fs::path log = build_dir / "bench" / ("formats_bench_" + seconds + "." + name);
        if (!fs::exists(log)) {
            if (!fs::exists(generator)) {
                std::fprintf(stderr, "build gen_asc first (%s)\n", generator.c_str());
                return false;
            }
            const std::string command = generator.string() + " --dbc " + dbc_path.string() +
                                        " --duration " + seconds + " --seed 1 " + f.options +
                                        (fd ? " --fd" : "") + " -o " + log.string() + ".tmp";
            if (std::system(command.c_str()) != 0) return false;
            fs::rename(log.string() + ".tmp", log);
        }
        m.size_mb = static_cast<double>(fs::file_size(log)) / 1e6;
        m.best = 1e30;
        m.best_cpu = 1e30;
        for (int round = 0; round < 2; ++round) {
            read_all(log);
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = cpu_seconds();
            const auto data = trovo::decode(log, *db, options);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            m.best_cpu = std::min(m.best_cpu, cpu_seconds() - cpu_start);
            if (!data) {
                std::fprintf(stderr, "%s\n", data.error().c_str());
                return false;
            }
            m.frames = 0;
            m.data_bytes = 0;
            for (const auto& entry : data->frames) {
                m.frames += entry.second.size();
                for (const trovo::CanFrame& frame : entry.second) m.data_bytes += frame.dlc;
            }
            m.best = std::min(m.best, took);
        }
        return true;
    };
    std::vector<std::pair<std::string, std::pair<Measured, Measured>>> fd_rows;  // classic, CAN FD
    std::vector<std::pair<std::string, Measured>> rows;
    for (const Format& f : formats) {
        Measured m;
        if (!measure(f, false, m)) return 1;
        rows.emplace_back(f.name, m);
        const double per_frame = m.best / static_cast<double>(m.frames);
        const double cpu_per_frame = m.best_cpu / static_cast<double>(m.frames);
        if (decimal_per_frame == 0) {
            decimal_per_frame = per_frame;
            decimal_cpu_per_frame = cpu_per_frame;
        }
        std::printf("%-12s %9.1f %8.3f %8.0f %10.2f %9.1f %9.3f %9.2f %9.2f\n", f.name, m.size_mb,
                    m.best, m.size_mb / m.best, static_cast<double>(m.frames) / m.best / 1e6,
                    per_frame * 1e9, m.best_cpu, per_frame / decimal_per_frame,
                    cpu_per_frame / decimal_cpu_per_frame);
        std::fflush(stdout);
        if (!f.fd_too) continue;
        Measured fd;
        if (!measure(f, true, fd)) return 1;
        fd_rows.push_back({f.name, {m, fd}});
    }

    // Frames and data bytes as the decoder stored them: a CAN FD frame of more than 8 bytes that
    // the reader skips counts neither.
    std::printf("\nclassic and CAN FD (--fd) traffic side by side (wall time, best of 2 runs)\n");
    std::printf("%-12s %8s %8s %9s %9s %8s %8s %9s %9s %9s\n", "format", "MB", "MB fd", "ns/frame",
                "fd", "ns/byte", "fd", "M frames", "fd", "fd/frame x");
    for (const auto& [name, pair] : fd_rows) {
        const auto& [classic, fd] = pair;
        const auto per = [](const Measured& m, std::size_t count) {
            return count > 0 ? m.best / static_cast<double>(count) * 1e9 : 0.0;
        };
        std::printf("%-12s %8.1f %8.1f %9.1f %9.1f %8.2f %8.2f %9.2f %9.2f %9.2f\n", name.c_str(),
                    classic.size_mb, fd.size_mb, per(classic, classic.frames), per(fd, fd.frames),
                    per(classic, classic.data_bytes), per(fd, fd.data_bytes),
                    static_cast<double>(classic.frames) / 1e6, static_cast<double>(fd.frames) / 1e6,
                    per(fd, fd.frames) / per(classic, classic.frames));
        std::fflush(stdout);
    }

    // MF4 against BLF, the other binary format, classic traffic: frames per second and their ratio.
    const auto row = [&](const std::string& name) -> const Measured* {
        for (const auto& [n, m] : rows) {
            if (n == name) return &m;
        }
        return nullptr;
    };
    std::printf(
        "\nMF4 against BLF (classic traffic, wall and CPU time per frame, best of 2 runs)\n");
    std::printf("%-12s %-10s %11s %11s %9s %9s\n", "format", "against", "M frames/s", "theirs",
                "wall x", "CPU x");
    for (const auto& [mf4, blf] :
         {std::pair{"mf4", "blf"}, std::pair{"mf4-plain", "blf-plain"},
          std::pair{"mf4-unsort", "blf"}, std::pair{"mf4-unsort-p", "blf-plain"}}) {
        const Measured* a = row(mf4);
        const Measured* b = row(blf);
        if (a == nullptr || b == nullptr) continue;
        const double fa = static_cast<double>(a->frames), fb = static_cast<double>(b->frames);
        std::printf("%-12s %-10s %11.2f %11.2f %9.2f %9.2f\n", mf4, blf, fa / a->best / 1e6,
                    fb / b->best / 1e6, (a->best / fa) / (b->best / fb),
                    (a->best_cpu / fa) / (b->best_cpu / fb));
    }
    return 0;
}
