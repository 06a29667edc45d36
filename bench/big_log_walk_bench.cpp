// What the window does with a log, without a window: decode it, build the signal tree, compute the
// series of the signal with the most frames over the whole log, then pan across it and zoom in and
// out, thinning the visible points to a plot's width each time as a frame would. Prints the time
// of each step, the process's peak memory and how much of the big arrays went to disk; for the
// memory-limit run (bench/memory_limit.sh), where it must finish inside a cgroup limit a fraction
// of the log's decoded size.
//
//   big_log_walk_bench LOG DBC
#include "bench_support.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/disk_backed_memory.hpp>
#include <trovoplotter/core/plot/series_lines.hpp>
#include <trovoplotter/core/series/signal.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using bench_support::seconds_since;

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS").
double status_mib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0.0;
}

void report(const char* step, double seconds) {
    std::printf("%-28s %8.2f s   peak %7.0f MiB   resident %7.0f MiB   on disk %7.0f MiB\n", step,
                seconds, status_mib("VmHWM"), status_mib("VmRSS"),
                static_cast<double>(trovo::detail::disk_backed_bytes()) / (1 << 20));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace trovoplotter;
    if (argc != 3) {
        std::fputs("usage: big_log_walk_bench LOG DBC\n", stderr);
        return 2;
    }
    const auto db = dbc::read_file(argv[2]);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return 1;
    }

    auto start = Clock::now();
    trovo::DecodeOptions options;
    auto decoded = trovo::decode(argv[1], *db, options);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().c_str());
        return 1;
    }
    const trovo::DataSet& data = *decoded;
    std::size_t frames = 0;
    for (const auto& [key, sequence] : data.frames) frames += sequence.size();
    std::printf("%zu frames of %zu messages (%.0f MiB of frames)\n", frames, data.frames.size(),
                static_cast<double>(frames * sizeof(trovo::CanFrame)) / (1 << 20));
    report("decode", seconds_since(start));

    start = Clock::now();
    const std::vector<MessageNode> tree = build_tree(data);
    // The message with the most frames, and its first signal.
    const MessageNode* busiest = nullptr;
    std::size_t busiest_frames = 0;
    for (const MessageNode& message : tree) {
        if (message.children.empty()) continue;
        const auto found = data.frames.find(message.id.message_node_key());
        if (found != data.frames.end() && found->second.size() > busiest_frames) {
            busiest = &message;
            busiest_frames = found->second.size();
        }
    }
    report("tree", seconds_since(start));
    if (busiest == nullptr) {
        std::fputs("no message with signals\n", stderr);
        return 1;
    }

    start = Clock::now();
    const SeriesKey key = SeriesKey::values_of(busiest->children.front().id);
    const auto outline = outline_series(data, {}, key);
    auto series = compute_series(data, key);
    if (!outline || !series) {
        std::fputs("the signal gives no series\n", stderr);
        return 1;
    }
    std::printf("series %s of %s: %zu points\n", series->name.c_str(), busiest->label.c_str(),
                series->points.size());
    report("series", seconds_since(start));

    const PlottedSeries plotted(std::move(*series));
    const double first = plotted.points.front().time;
    const double last = plotted.points.back().time;
    constexpr double width = 1600.0;
    std::size_t drawn = 0;
    const auto draw = [&](double x0, double x1) {
        const SeriesLines lines = build_series_lines(plotted, x0, x1, width, std::nullopt);
        drawn += lines.points.size();
    };

    start = Clock::now();
    draw(first, last);                       // the whole log
    for (int step = 0; step < 40; ++step) {  // a tenth of the log at a time, left to right
        const double x0 = first + (last - first) * 0.0225 * step;
        draw(x0, x0 + (last - first) * 0.1);
    }
    report("pan 41 windows", seconds_since(start));

    start = Clock::now();
    const double middle = (first + last) / 2;
    for (double span = last - first; span > 1e-3; span /= 2)
        draw(middle - span / 2, middle + span / 2);  // in
    for (double span = 1e-3; span < last - first; span *= 2)
        draw(middle - span / 2, middle + span / 2);  // out
    report("zoom in and out", seconds_since(start));
    std::printf("%zu points drawn in all\n", drawn);
    return 0;
}
