// Decoding J1939 traffic: the cost of matching by parameter group and putting transport sessions
// together. The same generated log (examples/demo_j1939.dbc, gen_asc --j1939: three sources per
// group, BAM and RTS/CTS sessions) is decoded with the DBC read as J1939 and with the same DBC
// stripped of its J1939 marks (every frame filed by its own identifier), and a log of classic
// traffic of about as many frames is decoded beside them, the three taking turns (best of 3
// rounds). Prints wall and CPU time per frame and ratios; never fails on time.
//
// The logs (TROVO_BENCH_FRAMES frames, default 10 M, Vector ASC) are generated once into the
// build tree by gen_asc and reused by later runs; each is read once before it is measured.
#include "bench_support.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench_support::cpu_seconds;
using bench_support::NoReports;
using bench_support::read_all;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The DBC without what makes its messages J1939 ones.
std::string without_j1939_marks(const std::string& text) {
    std::istringstream in(text);
    std::string kept, line;
    while (std::getline(in, line)) {
        if (line.starts_with("BA_ \"VFrameFormat\"") || line.starts_with("BA_ \"ProtocolType\""))
            continue;
        kept += line + "\n";
    }
    return kept;
}

struct Measured {
    double best = 1e30;
    double best_cpu = 1e30;
    std::size_t frames = 0;
    std::size_t matched_keys = 0;
    trovo::TransportCounts transport;
};

// One decode of `log`, kept where it beats the runs before.
bool measure(const fs::path& log, const dbc::Database& db, Measured& m) {
    NoReports reports;
    trovo::DecodeOptions options;
    options.reports = &reports;
    read_all(log);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    const auto data = trovo::decode(log, db, options);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.best_cpu = std::min(m.best_cpu, cpu_seconds() - cpu_start);
    if (!data) {
        std::fprintf(stderr, "%s\n", data.error().c_str());
        return false;
    }
    m.best = std::min(m.best, took);
    m.frames = 0;
    m.matched_keys = 0;
    for (const auto& entry : data->frames) m.frames += entry.second.size();
    for (const auto& entry : data->metadata) m.matched_keys += entry.second.j1939 ? 1 : 0;
    m.transport = data->transport;
    return true;
}

}  // namespace

int main() {
    const char* frames_env = std::getenv("TROVO_BENCH_FRAMES");
    const double frames = frames_env != nullptr ? std::atof(frames_env) : 10e6;
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path generator = build_dir / "tools" / "gen_asc" / "gen_asc";
    const fs::path j1939_dbc = fs::path(TROVO_EXAMPLES_DIR) / "demo_j1939.dbc";
    const fs::path classic_dbc = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    const auto as_j1939 = dbc::parse(file_text(j1939_dbc));
    const auto plain = dbc::parse(without_j1939_marks(file_text(j1939_dbc)));
    const auto classic = dbc::read_file(classic_dbc);
    if (!as_j1939 || !plain || !classic) {
        std::fprintf(stderr, "cannot read the example databases\n");
        return 1;
    }
    // Seconds of traffic for about `frames` frames: the J1939 demo sends about 650 frames a
    // second, the classic demo about 1,060.
    const auto make = [&](const fs::path& dbc_path, double per_second, const char* extra,
                          const char* name) {
        const std::string seconds = std::to_string(static_cast<long long>(frames / per_second));
        const fs::path log = build_dir / "bench" / ("j1939_bench_" + seconds + "_" + name + ".asc");
        if (!fs::exists(log)) {
            const std::string command = generator.string() + " --dbc " + dbc_path.string() +
                                        " --duration " + seconds + " --seed 1 --format asc " +
                                        extra + " -o " + log.string() + ".tmp";
            if (std::system(command.c_str()) != 0) return fs::path();
            fs::rename(log.string() + ".tmp", log);
        }
        return log;
    };
    const fs::path j1939_log = make(j1939_dbc, 650, "--j1939", "j1939");
    const fs::path classic_log = make(classic_dbc, 1060, "", "classic");
    if (j1939_log.empty() || classic_log.empty()) {
        std::fprintf(stderr, "cannot generate the logs (build gen_asc first: %s)\n",
                     generator.c_str());
        return 1;
    }

    // Rounds take turns, so that what the kernel does with memory between runs falls on all.
    Measured j, p, c;
    for (int round = 0; round < 3; ++round) {
        if (!measure(j1939_log, *as_j1939, j) || !measure(j1939_log, *plain, p) ||
            !measure(classic_log, *classic, c)) {
            return 1;
        }
    }
    const auto per_frame = [](const Measured& m) {
        return m.best / static_cast<double>(m.frames) * 1e9;
    };
    const auto cpu_per_frame = [](const Measured& m) {
        return m.best_cpu / static_cast<double>(m.frames) * 1e9;
    };
    std::printf("decode, best of 3 runs\n");
    std::printf("%-34s %10s %8s %9s %8s %9s %8s\n", "log and DBC", "frames", "wall s", "ns/frame",
                "x J1939", "CPU ns/f", "CPU x");
    const auto row = [&](const char* what, const Measured& m) {
        std::printf("%-34s %10zu %8.3f %9.1f %8.2f %9.1f %8.2f\n", what, m.frames, m.best,
                    per_frame(m), per_frame(m) / per_frame(j), cpu_per_frame(m),
                    cpu_per_frame(m) / cpu_per_frame(j));
    };
    row("J1939 log, DBC read as J1939", j);
    row("J1939 log, same DBC not J1939", p);
    row("classic log, demo.dbc", c);
    std::printf(
        "\nJ1939 matching: %zu keys filed by group and source; transport: %zu complete, %zu "
        "dropped\n",
        j.matched_keys, j.transport.complete, j.transport.dropped());
    std::printf("J1939 decode per frame / classic log per frame: wall %.2f, CPU %.2f\n",
                per_frame(j) / per_frame(c), cpu_per_frame(j) / cpu_per_frame(c));
    std::printf("J1939 decode per frame / same log not J1939:    wall %.2f, CPU %.2f\n",
                per_frame(j) / per_frame(p), cpu_per_frame(j) / cpu_per_frame(p));
    return 0;
}
