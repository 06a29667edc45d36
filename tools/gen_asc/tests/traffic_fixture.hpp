// What the generator's tests share: the example database, a DBC from text, the whole traffic of a
// run, and a log written by the library read back whole.
#pragma once

#include "format_writers.hpp"
#include "log_generator.hpp"

#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace gen_asc_testing {

inline constexpr std::uint32_t battery_cells_key = 784;  // the example's CAN FD message

inline dbc::Database parsed(const std::string& text) {
    auto db = dbc::parse(text);
    EXPECT_TRUE(db.ok()) << db.error();
    return db.ok() ? std::move(db).value() : dbc::Database{};
}

inline dbc::Database demo_database() {
    auto db = dbc::read_file(std::filesystem::path(TROVO_EXAMPLES_DIR) / "demo.dbc");
    EXPECT_TRUE(db.ok()) << db.error();
    return db.ok() ? std::move(db).value() : dbc::Database{};
}

inline gen_asc::Options options_for(double seconds, std::uint64_t seed, bool fd) {
    gen_asc::Options options;
    options.duration = seconds;
    options.seed = seed;
    options.fd = fd;
    return options;
}

inline std::vector<gen_asc::Traffic::Event> all_events(const dbc::Database& db,
                                                       const gen_asc::Options& options) {
    gen_asc::Traffic traffic(db, options);
    std::vector<gen_asc::Traffic::Event> events;
    gen_asc::Traffic::Event event;
    while (traffic.next(event)) events.push_back(event);
    return events;
}

// The whole file gen_asc's library writes in `format`.
inline std::string written(gen_asc::Format format, const dbc::Database& db,
                           const gen_asc::Options& options) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) return {};
    gen_asc::write_log_as(format, db, options, out);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    const std::size_t read = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(read);
    return text;
}

}  // namespace gen_asc_testing
