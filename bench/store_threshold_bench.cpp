// Below which log size the decoded store is not worth keeping: for generated logs from 10 kB to
// 100 MB, the best of several decodes against what the store costs (identify the log and write
// the store) and what it saves (identify the log, map the store and check its arrays). Prints
// milliseconds and ratios from one run; never fails on time.
#include "bench_support.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace fs = std::filesystem;

namespace {

// The fastest of `runs` calls, in milliseconds.
double best_ms(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

}  // namespace

int main() {
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path dbc_path = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    auto parsed = dbc::read_file(dbc_path);
    if (!parsed) return 1;
    bench_support::NoReports reports;
    trovo::DecodeOptions options;
    options.reports = &reports;
    const fs::path folder = build_dir / "bench" / "store_threshold";
    fs::create_directories(folder);
    const fs::path store = folder / "threshold.trovostore";

    std::printf("%10s %10s %12s %12s %14s\n", "log bytes", "decode ms", "+ store ms", "reopen ms",
                "reopen/decode");
    for (const std::uint64_t bytes :
         {10'000ull, 100'000ull, 1'000'000ull, 10'000'000ull, 100'000'000ull}) {
        const fs::path log = folder / ("log_" + std::to_string(bytes) + ".asc");
        if (!bench_support::generate(dbc_path, bytes, log)) return 1;
        bench_support::read_all(log);
        const int runs = bytes >= 100'000'000ull ? 3 : 9;
        const double decode_ms = best_ms(runs, [&] { (void)trovo::decode(log, *parsed, options); });
        const auto data = trovo::decode(log, *parsed, options);
        if (!data) return 1;
        const double store_ms = best_ms(runs, [&] {
            const auto identity = trovo::identify_log(log);
            (void)trovo::write_store(*data, *identity, 1, store);
        });
        bool read = false;
        const double reopen_ms = best_ms(runs, [&] {
            const auto identity = trovo::identify_log(log);
            const auto kept = trovo::read_store(store, *identity, 1, trovo::ArrayCheck::ByCaller);
            const auto* set = std::get_if<trovo::DataSet>(&kept);
            read = set != nullptr && trovo::arrays_intact(*set);
        });
        if (!read) return 1;
        std::printf("%10llu %10.2f %12.2f %12.2f %14.2f\n", static_cast<unsigned long long>(bytes),
                    decode_ms, store_ms, reopen_ms, reopen_ms / decode_ms);
    }
    fs::remove(store);
    return 0;
}
