// DBC reader throughput on the largest file of the shared corpus, read into memory once.
// Reports bytes per second; the UTF-8 check that read_file adds is measured beside it.
#include <dbc/reader.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The static is filled by the first call and later calls return the same string, so whichever
// benchmark runs first loads the file, before its timed loop starts.
const std::string& largest_corpus_file() {
    static const std::string text = [] {
        fs::path largest;
        std::uintmax_t size = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(TROVO_CORPUS_DIR) / "dbc", ec)) {
            // Strictly greater from a start of 0: sizes 0, 40, 40 pick the first 40, and an empty
            // file is never chosen.
            if (entry.path().extension() == ".dbc" && entry.file_size() > size) {
                size = entry.file_size();
                largest = entry.path();
            }
        }
        // With no match the path is empty, the open fails and the result is an empty string.
        std::ifstream in(largest, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    return text;
}

void parse_largest(benchmark::State& state) {
    const std::string& text = largest_corpus_file();
    // Without this check the loop would time parsing an empty string.
    if (text.empty()) {
        state.SkipWithError("corpus folder missing");
        return;
    }
    for (auto _ : state) {
        // The result lives inside the loop body, so destroying it is timed too.
        auto db = dbc::parse(text);
        if (!db) state.SkipWithError(db.error().c_str());
        benchmark::DoNotOptimize(db);
    }
    // Total over the run: 10 iterations of 2,000,000 bytes give 20,000,000, which the library
    // divides by the time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(parse_largest)->Unit(benchmark::kMillisecond);

// Uses the same text as parse_largest, so the two rates compare directly.
void to_utf8_largest(benchmark::State& state) {
    const std::string& text = largest_corpus_file();
    for (auto _ : state) {
        auto utf8 = dbc::to_utf8(text);
        benchmark::DoNotOptimize(utf8);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(to_utf8_largest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
