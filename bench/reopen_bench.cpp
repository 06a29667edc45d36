// Opening a log in the window, first and again: the time from the request to a built tree when
// the log is decoded (how every open went before decoded logs were kept) and when its kept store
// is mapped instead. The decode job is polled every 0.1 ms, as the frame loop takes its result at
// the next frame (add up to a frame for the window). The log is TROVO_BENCH_BYTES (default 1 GB)
// of generated traffic with the demo DBC; the stores go to a folder of the build tree. Prints
// figures and ratios from one run; never fails on time.
#include "bench_support.hpp"

#include <libtrovo/log_store.hpp>
#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Open {
    double to_tree_s = 0.0;
    std::size_t messages = 0;
    bool from_store = false;
};

// A new window (nothing decoded in memory) opening `log` with `dbc`.
Open open_in_a_new_window(const fs::path& log, const fs::path& dbc) {
    trovoplotter::PlotterApp app;
    app.store_use.on = true;
    trovoplotter::load_dbc(app, dbc);
    app.asc_files = {log};
    app.selected_file = 0;
    const auto start = std::chrono::steady_clock::now();
    trovoplotter::start_or_use_cached(app, 0, trovoplotter::RepaintHandle{});
    while (app.pending_job) {
        trovoplotter::take_decode_result(app);
        if (app.pending_job) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return {bench_support::seconds_since(start), app.tree.size(),
            app.active_data && app.active_data->from_store};
}

}  // namespace

int main() {
    const char* bytes_env = std::getenv("TROVO_BENCH_BYTES");
    const std::uint64_t bytes = bytes_env ? std::strtoull(bytes_env, nullptr, 10) : 1000000000ull;
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path dbc = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    const fs::path log = build_dir / "bench" / ("decode_bench_" + std::to_string(bytes) + ".asc");
    if (!bench_support::generate(dbc, bytes, log)) return 1;
    const fs::path cache_home = build_dir / "bench" / "reopen_cache";
    ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);

    std::printf("log %.0f MB\n", static_cast<double>(fs::file_size(log)) / 1e6);
    for (int run = 1; run <= 2; ++run) {
        fs::remove_all(cache_home);
        bench_support::read_all(log);
        const Open decoded = open_in_a_new_window(log, dbc);
        // The job writes the store after handing the data set over; wait until it is there.
        const auto folder = trovo::store_folder();
        while (!folder || trovo::list_stores(*folder).empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Open again = open_in_a_new_window(log, dbc);
        const Open third = open_in_a_new_window(log, dbc);
        if (decoded.from_store || !again.from_store || again.messages != decoded.messages) return 1;
        std::printf("run %d: %zu messages\n", run, decoded.messages);
        std::printf("  first open, decoded        %8.1f ms\n", 1e3 * decoded.to_tree_s);
        std::printf("  opened again, from store   %8.1f ms   %.0f x faster\n",
                    1e3 * again.to_tree_s, decoded.to_tree_s / again.to_tree_s);
        std::printf("  and again                  %8.1f ms   %.0f x faster\n",
                    1e3 * third.to_tree_s, decoded.to_tree_s / third.to_tree_s);
    }
    fs::remove_all(cache_home);
    return 0;
}
