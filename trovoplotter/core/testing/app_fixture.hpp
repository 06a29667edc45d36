// A temporary directory with tiny logs, the example DBC, and a way to wait for a decode job.
#pragma once

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/testing/scratch_directory.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace trovoplotter::testing {

inline const std::filesystem::path demo_dbc = std::filesystem::path(TROVO_EXAMPLES_DIR) / "demo.dbc";

// Two EngineData frames (key 291 of the example DBC) with CR LF line ends, as loggers write them.
inline const std::string tiny_log =
    "date Tue Mar 14 09:12:40 pm 2023\r\n"
    "base dec  timestamps absolute\r\n"
    "   0.010000 1  291             Rx   D 8 160 15 40 50 25 2 0 0\r\n"
    "   0.020000 1  291             Rx   D 8 192 15 41 50 25 2 0 0\r\n";

// Bare line feeds: no carriage return ends the header, so decoding fails.
inline const std::string broken_log = "date Tue Mar 14 09:12:40 pm 2023\n   0.010000 1  291 Rx D 0\n";

class AppFixture : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& content) const {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The example DBC without the default values of the four attributes decoding needs, as most
    // real DBC files are.
    std::filesystem::path write_dbc_without_defaults() const {
        std::ifstream in(demo_dbc);
        std::string text;
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("BA_DEF_DEF_ \"Frequency\"") && !line.starts_with("BA_DEF_DEF_ \"tv_")) {
                text += line + "\n";
            }
        }
        return write("no_defaults.dbc", text);
    }

    // Polls as the frame loop does until the pending job is gone.
    static void finish_job(PlotterApp& app) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (app.pending_job && std::chrono::steady_clock::now() < give_up) {
            take_decode_result(app);
            if (app.pending_job) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(app.pending_job) << "the decode job never delivered";
    }

    // Takes series results as the frame loop does until no series job runs.
    static void finish_series_jobs(PlotterApp& app) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (computing_series(app) && std::chrono::steady_clock::now() < give_up) {
            take_series_results(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(computing_series(app)) << "the series job never delivered";
    }

    // A record with the example DBC loaded and the given logs listed, nothing selected.
    PlotterApp app_with_files(std::initializer_list<std::filesystem::path> logs) const {
        PlotterApp app;
        load_dbc(app, demo_dbc);
        EXPECT_FALSE(app.databases.empty()) << "the example DBC does not load";
        for (const auto& log : logs) app.asc_files.push_back(log);
        return app;
    }

    const ScratchDirectory scratch_{"trovoplotter-app-test-"};
    const std::filesystem::path& dir_ = scratch_.path();
};

}  // namespace trovoplotter::testing
