// The decoded store against decoding: decode into memory, decode and write the store, reopen from
// the store (mapped, to a built tree) and read it back whole, on a generated log of
// TROVO_BENCH_BYTES (default 1 GB) with the demo DBC; prints seconds and ratios measured in the
// same run, and what checking the frame arrays costs. Never fails on time.
//
// The log and the store live in the build tree; each is read once before it is measured, since
// the machine drops file cache that has not been read for about a minute.
#include "bench_support.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

namespace fs = std::filesystem;

using bench_support::seconds_since;

int main() {
    const char* bytes_env = std::getenv("TROVO_BENCH_BYTES");
    const std::uint64_t bytes = bytes_env ? std::strtoull(bytes_env, nullptr, 10) : 1000000000ull;
    const fs::path build_dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const fs::path dbc_path = fs::path(TROVO_EXAMPLES_DIR) / "demo.dbc";
    std::string log_name = "decode_bench_";
    log_name += std::to_string(bytes);
    log_name += ".asc";
    const fs::path log = build_dir / "bench" / log_name;
    const fs::path store = build_dir / "bench" / "store_bench.trovostore";
    if (!bench_support::generate(dbc_path, bytes, log)) return 1;

    auto parsed = dbc::read_file(dbc_path);
    if (!parsed) return 1;
    bench_support::NoReports reports;
    trovo::DecodeOptions options;
    options.reports = &reports;
    const auto identity = trovo::identify_log(log);
    if (!identity) return 1;
    const std::uint64_t fingerprint = 1;

    std::printf("log %.0f MB\n", static_cast<double>(fs::file_size(log)) / 1e6);
    for (int run = 0; run < 2; ++run) {
        bench_support::read_all(log);
        auto start = std::chrono::steady_clock::now();
        auto data = trovo::decode(log, *parsed, options);
        const double decode_s = seconds_since(start);
        if (!data) return 1;
        std::size_t frames = 0, frame_bytes = 0;
        for (const auto& [key, sequence] : data->frames) frames += sequence.size();
        frame_bytes = frames * sizeof(trovo::CanFrame);

        start = std::chrono::steady_clock::now();
        std::uint64_t sum = 0;
        for (const auto& [key, sequence] : data->frames)
            sum += trovo::content_hash(std::as_bytes(std::span(sequence.data(), sequence.size())));
        const double hash_s = seconds_since(start);

        start = std::chrono::steady_clock::now();
        if (!trovo::write_store(*data, *identity, fingerprint, store).ok()) return 1;
        const double write_s = seconds_since(start);
        data = trovo::DataSet{};  // free the decoded arrays before reading

        // Reopening as the window does: the store read with its arrays mapped, then the tree.
        bench_support::read_all(store);
        start = std::chrono::steady_clock::now();
        auto mapped = trovo::read_store(store, *identity, fingerprint, trovo::ArrayCheck::ByCaller);
        const double mapped_s = seconds_since(start);
        if (!std::holds_alternative<trovo::DataSet>(mapped)) return 1;
        start = std::chrono::steady_clock::now();
        const auto tree = trovoplotter::build_tree(std::get<trovo::DataSet>(mapped));
        const double tree_s = seconds_since(start);
        // What the window then checks in the background, while the tree is shown.
        start = std::chrono::steady_clock::now();
        const bool intact = trovo::arrays_intact(std::get<trovo::DataSet>(mapped));
        const double check_s = seconds_since(start);
        mapped = trovo::DataSet{};

        // Every array read and checked before the data set is handed over.
        start = std::chrono::steady_clock::now();
        const auto read =
            trovo::read_store(store, *identity, fingerprint, trovo::ArrayCheck::OnRead);
        const double read_s = seconds_since(start);
        if (!std::holds_alternative<trovo::DataSet>(read) || !intact) return 1;

        std::printf("run %d: %zu frames (%.0f MB), store %.0f MB, %zu messages\n", run + 1, frames,
                    static_cast<double>(frame_bytes) / 1e6,
                    static_cast<double>(fs::file_size(store)) / 1e6, tree.size());
        std::printf("  decode into memory          %7.3f s\n", decode_s);
        std::printf("  write the store             %7.3f s   decode + write = %.2f x decode\n",
                    write_s, (decode_s + write_s) / decode_s);
        std::printf("  reopen: map the store       %7.3f s\n", mapped_s);
        std::printf(
            "          build the tree      %7.3f s   map + tree = %.1f ms, %.0f x faster "
            "than decoding\n",
            tree_s, 1e3 * (mapped_s + tree_s), decode_s / (mapped_s + tree_s));
        std::printf("  check the mapped arrays     %7.3f s   (after the tree is shown)\n", check_s);
        std::printf("  read and check every array  %7.3f s   = %.2f x decode\n", read_s,
                    read_s / decode_s);
        std::printf(
            "  hash the frame arrays       %7.3f s   = %.1f%% of decode, %.1f GB/s (%llx)\n",
            hash_s, 100.0 * hash_s / decode_s, static_cast<double>(frame_bytes) / hash_s / 1e9,
            static_cast<unsigned long long>(sum & 0xF));
    }
    fs::remove(store);
    return 0;
}
