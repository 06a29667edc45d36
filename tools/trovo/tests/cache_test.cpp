// The store cache as the commands use it: the same output with and without it, --no-cache leaves
// it alone, a damaged store is replaced, and `cache list|clear` show and empty it. Each test has
// its own XDG_CACHE_HOME, and its own XDG_CONFIG_HOME for the window's cache limit.
#include "log_fixture.hpp"

#include <libtrovo/log_store.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using trovo_cli_testing::ProcessRun;
using trovo_cli_testing::run_trovo;

const std::string examples = TROVO_EXAMPLES_DIR;

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    std::sort(lines.begin(), lines.end());
    return lines;
}

class CacheCommand : public ::testing::Test {
protected:
    void SetUp() override {
        cache_home = fs::temp_directory_path() / ("trovo_cache_" + std::to_string(::getpid()));
        fs::remove_all(cache_home);
        ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
        ::setenv("TROVO_STORE_MIN_BYTES", "0", 1);  // the example logs are small
        // The window's settings, where trovo finds the cache limit: never the user's.
        config_home = cache_home / "config";
        ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("TROVO_STORE_MIN_BYTES");
        fs::remove_all(cache_home);
    }
    // The cache limit as the window keeps it in its settings file.
    void window_keeps_limit(std::uint64_t bytes) const {
        fs::create_directories(config_home / "trovoplotter");
        std::ofstream(config_home / "trovoplotter" / "imgui.ini")
            << "[Panel][0000BEEF]\nCacheLimit=1\n\n[trovoplotter][Window]\nSize=800,"
               "600\nCacheLimit="
            << bytes << "\n\n";
    }
    std::vector<fs::path> stores() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cache_home / "trovoplotter", error))
            found.push_back(entry.path());
        return found;
    }
    fs::path cache_home;
    fs::path config_home;
};

TEST_F(CacheCommand, PrintsWhatADecodePrintsWhetherItDecodesOrReadsTheStore) {
    const std::vector<std::vector<std::string>> commands = {
        {"decode", examples + "/demo.dbc", examples + "/demo_fd.asc"},
        {"decode", "--j1939", examples + "/demo_j1939.dbc", examples + "/demo_j1939.asc"},
        {"export", examples + "/demo.dbc", examples + "/demo.asc", "EngineData.EngineSpeed"},
        {"tree", examples + "/demo.dbc", examples + "/demo_fd.asc"},
        {"frames", examples + "/demo_fd.asc"},
    };
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(command[0] + " " + command.back());
        const ProcessRun writing = run_trovo(command);  // decodes and keeps a store
        ASSERT_EQ(writing.status, 0) << writing.err;
        const auto kept = stores();
        ASSERT_EQ(kept.size(), 1u);
        // The store's time tells its last use: set it back to see the next run read it.
        const auto long_ago = fs::last_write_time(kept[0]) - std::chrono::hours(24);
        fs::last_write_time(kept[0], long_ago);
        const ProcessRun reading = run_trovo(command);
        ASSERT_EQ(reading.status, 0) << reading.err;
        EXPECT_GT(fs::last_write_time(kept[0]), long_ago);
        command.insert(command.begin() + 1, "--no-cache");
        const ProcessRun fresh = run_trovo(command);
        EXPECT_EQ(writing.out, fresh.out);
        EXPECT_EQ(reading.out, fresh.out);
        // Workers report in any order; a run that reads the store reports the lines again.
        EXPECT_EQ(sorted_lines(writing.err), sorted_lines(fresh.err));
        EXPECT_EQ(sorted_lines(reading.err), sorted_lines(fresh.err));
        fs::remove_all(cache_home);
    }
}

TEST_F(CacheCommand, NoCacheNeitherReadsNorWrites) {
    ASSERT_EQ(
        run_trovo({"decode", "--no-cache", examples + "/demo.dbc", examples + "/demo.asc"}).status,
        0);
    EXPECT_TRUE(stores().empty());
}

TEST_F(CacheCommand, ALogUnderTheSizeThresholdIsNotKept) {
    const std::vector<std::string> command = {"decode", examples + "/demo.dbc",
                                              examples + "/demo.asc"};
    const auto size = std::to_string(fs::file_size(examples + "/demo.asc"));
    ::setenv("TROVO_STORE_MIN_BYTES", (size + "1").c_str(), 1);  // ten times the log, and more
    ASSERT_EQ(run_trovo(command).status, 0);
    EXPECT_TRUE(stores().empty());
    ::setenv("TROVO_STORE_MIN_BYTES", size.c_str(), 1);  // exactly the log's size
    ASSERT_EQ(run_trovo(command).status, 0);
    EXPECT_EQ(stores().size(), 1u);
}

TEST_F(CacheCommand, ADamagedStoreIsDecodedAgainAndReplaced) {
    const std::vector<std::string> command = {"decode", examples + "/demo.dbc",
                                              examples + "/demo.asc"};
    const ProcessRun first = run_trovo(command);
    ASSERT_EQ(first.status, 0);
    const fs::path store = stores().at(0);
    const auto size = fs::file_size(store);
    const auto whole = [&] {
        std::ifstream in(store, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"cut in half", [&] { fs::resize_file(store, size / 2); }},
        // The file ends with the last frame array, which the header check does not cover.
        {"a frame's byte flipped",
         [&] {
             std::string bytes = whole;
             bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x10);
             std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        damage.apply();
        const ProcessRun again = run_trovo(command);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, first.out);
        EXPECT_EQ(fs::file_size(store), size);
        // The frames at the end are written again as they were.
        std::ifstream in(store, std::ios::binary);
        const std::string rewritten{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
        ASSERT_EQ(rewritten.size(), whole.size());
        EXPECT_EQ(rewritten.substr(rewritten.size() - 64), whole.substr(whole.size() - 64));
    }
}

TEST_F(CacheCommand, AStaleOrForeignStoreIsDecodedAgainAndReplaced) {
    fs::create_directories(cache_home);
    const fs::path log = cache_home / "drive.asc";
    const fs::path other = cache_home / "other.asc";
    fs::copy_file(examples + "/demo.asc", log);
    fs::copy_file(examples + "/demo_fd.asc", other);
    // Every frame with its bytes: a store that no longer stands for the log would show.
    const std::vector<std::string> command = {"frames", log.string()};
    const ProcessRun first = run_trovo(command);
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path store = stores().at(0);
    const auto read_log = [&] {
        std::ifstream in(log, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    const Case cases[] = {
        // Same size and modification time: only the hash of the log's first bytes tells.
        {"a data byte of the log changed in place",
         [&] {
             std::string text = read_log();
             const auto at = text.find("D 8   4   6");
             ASSERT_NE(at, std::string::npos);
             text[at + 6] = '5';
             const auto time = fs::last_write_time(log);
             std::ofstream(log, std::ios::binary | std::ios::trunc) << text;
             fs::last_write_time(log, time);
         }},
        {"the log rewritten later",
         [&] { fs::last_write_time(log, fs::last_write_time(log) + std::chrono::hours(1)); }},
        {"another log's store in its place",
         [&] {
             ASSERT_EQ(run_trovo({"frames", other.string()}).status, 0);
             for (const fs::path& kept : stores()) {
                 if (kept != store) fs::rename(kept, store);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        const ProcessRun again = run_trovo(command);
        ASSERT_EQ(again.status, 0) << again.err;
        std::vector<std::string> fresh_command = command;
        fresh_command.insert(fresh_command.begin() + 1, "--no-cache");
        EXPECT_EQ(again.out, run_trovo(fresh_command).out);
        // The store now stands for the log as it is: the next run reads it and prints the same.
        ASSERT_EQ(stores(), std::vector<fs::path>{store});
        EXPECT_EQ(run_trovo(command).out, again.out);
        const ProcessRun listed = run_trovo({"cache", "list"});
        EXPECT_NE(listed.out.find(log.string()), std::string::npos) << listed.out;
    }
    EXPECT_NE(run_trovo(command).out, first.out) << "the changed byte shows";
}

TEST_F(CacheCommand, ListsAndClearsTheStores) {
    ASSERT_EQ(run_trovo({"decode", examples + "/demo.dbc", examples + "/demo.asc"}).status, 0);
    ASSERT_EQ(run_trovo({"frames", examples + "/demo_fd.asc"}).status, 0);
    const ProcessRun list = run_trovo({"cache", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    for (const char* log : {"/demo.asc\t", "/demo_fd.asc\t"})
        EXPECT_NE(list.out.find(log), std::string::npos) << list.out;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3);

    const ProcessRun clear = run_trovo({"cache", "clear"});
    ASSERT_EQ(clear.status, 0);
    EXPECT_NE(clear.out.find("removed 2 stores"), std::string::npos) << clear.out;
    EXPECT_TRUE(stores().empty());
    EXPECT_EQ(run_trovo({"cache", "list"}).out.rfind("total: 0 stores, 0 bytes; limit ", 0), 0u);
    EXPECT_EQ(run_trovo({"cache", "shrink"}).status, 2);
}

TEST_F(CacheCommand, ListsEachStoreMostRecentlyUsedFirstThenTheTotalAgainstTheLimit) {
    ASSERT_EQ(run_trovo({"decode", examples + "/demo.dbc", examples + "/demo.asc"}).status, 0);
    ASSERT_EQ(run_trovo({"frames", examples + "/demo_fd.asc"}).status, 0);
    auto kept = trovo::list_stores(cache_home / "trovoplotter");
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.log_path < b.log_path; });
    // demo.asc used last, though written first.
    using namespace std::chrono;
    const auto at = [](int day, int hour) {
        return file_clock::from_sys(sys_seconds{sys_days{year{2023} / 3 / day} + hours(hour)});
    };
    fs::last_write_time(kept[0].store, at(15, 8));
    fs::last_write_time(kept[1].store, at(14, 22));
    ::setenv("TZ", "UTC", 1);
    const ProcessRun without_window = run_trovo({"cache", "list"});
    window_keeps_limit(5'000'000'000);
    const ProcessRun list = run_trovo({"cache", "list"});
    ::unsetenv("TZ");

    ASSERT_EQ(list.status, 0) << list.err;
    std::string expected = kept[0].log_path;
    expected += "\t" + std::to_string(kept[0].bytes) + "\t2023-03-15T08:00:00\n";
    expected += kept[1].log_path;
    expected += "\t" + std::to_string(kept[1].bytes) + "\t2023-03-14T22:00:00\n";
    expected += "total: 2 stores, " + std::to_string(kept[0].bytes + kept[1].bytes);
    expected += " bytes; limit 5000000000 bytes (set in the window)\n";
    EXPECT_EQ(list.out, expected);
    // Before the window's first start, the default rule.
    const std::string first_lines = expected.substr(0, expected.find("total: "));
    EXPECT_EQ(without_window.out.rfind(first_lines, 0), 0u) << without_window.out;
    EXPECT_NE(without_window.out.find(
                  "(20 % of the free disk space, at most 50 GB, until the window sets it)\n"),
              std::string::npos)
        << without_window.out;
}

// trovo trims the cache to the window's limit, not to one of its own: with room for one store, a
// second decode leaves only its own.
TEST_F(CacheCommand, WritingAStoreTrimsTheCacheToTheWindowsLimit) {
    window_keeps_limit(1);
    ASSERT_EQ(run_trovo({"decode", examples + "/demo.dbc", examples + "/demo.asc"}).status, 0);
    ASSERT_EQ(stores().size(), 1u);
    ASSERT_EQ(run_trovo({"frames", examples + "/demo_fd.asc"}).status, 0);
    const auto left = trovo::list_stores(cache_home / "trovoplotter");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(fs::path(left[0].log_path).filename(), "demo_fd.asc");
}

}  // namespace
