// The window's store cache: the Clear cache and limit requests act on the cache folder (a temporary
// one: XDG_CACHE_HOME points into the test's directory) and say what they removed; the count the
// Files tab shows is taken again only every few seconds.
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/store_cache.hpp>
#include <trovoplotter/core/testing/scratch_directory.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

class StoreCache : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CACHE_HOME", scratch_.path().c_str(), 1);
        fs::create_directories(folder);
        app.store_use = {true, 12'300'000'000};
    }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }

    // A file trimming and clearing take for a store: they read only its name, size and time.
    void put_store(const std::string& name, std::size_t bytes, hours age) const {
        std::ofstream(folder / name) << std::string(bytes, 'x');
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }

    const testing::ScratchDirectory scratch_{"trovoplotter-store-cache-test-"};
    const fs::path folder = scratch_.path() / "trovoplotter";
    PlotterApp app;
};

TEST_F(StoreCache, ClearCacheEmptiesTheFolderAndSaysHowMuchItFreed) {
    put_store("a.trovostore", 1'500, hours(1));
    put_store("b.trovostore", 500, hours(2));
    std::ofstream(folder / "notes.txt") << "not a store";
    count_cache(app, std::chrono::steady_clock::now());
    EXPECT_EQ(cache_usage_text(app), "Cache: 2 logs, 2.0 KB of 12.3 GB");

    execute_file_requests(app, {ClearCache{}}, RepaintHandle{});
    EXPECT_EQ(files(), std::vector<std::string>{"notes.txt"});
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0],
              (AppMessage{MessageTopic::Cache, "Cleared the cache: 2 stores, 2.0 KB", true}));
    EXPECT_EQ(cache_usage_text(app), "Cache: 0 logs, 0 B of 12.3 GB") << "counted again at once";

    // Clearing again replaces the message rather than adding one.
    execute_file_requests(app, {ClearCache{}}, RepaintHandle{});
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text, "Cleared the cache: 0 stores, 0 B");
}

TEST_F(StoreCache, ANewLimitTrimsTheCacheOnlyOnceTheUserIsDone) {
    put_store("old.trovostore", 3'000, hours(3));
    put_store("mid.trovostore", 2'000, hours(2));
    put_store("new.trovostore", 1'000, hours(1));
    // The field sends every value typed: "0" on the way to "0.000005" must not empty the cache.
    execute_file_requests(app, {SetCacheLimit{0}, SetCacheLimit{5'000}}, RepaintHandle{});
    EXPECT_EQ(app.store_use.limit_bytes, 5'000u);
    EXPECT_EQ(files().size(), 3u);

    execute_file_requests(app, {TrimCache{}}, RepaintHandle{});
    EXPECT_EQ(files(), (std::vector<std::string>{"mid.trovostore", "new.trovostore"}));
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].text,
              "The cache is within its new limit of 5.0 KB: removed 1 store, 3.0 KB");
    EXPECT_EQ(cache_usage_text(app), "Cache: 2 logs, 3.0 KB of 5.0 KB");

    // Within the limit already: nothing goes, and no message stays about it.
    execute_file_requests(app, {SetCacheLimit{1'000'000}, TrimCache{}}, RepaintHandle{});
    EXPECT_EQ(files().size(), 2u);
    EXPECT_TRUE(app.messages.empty());
}

TEST_F(StoreCache, TheCountIsTakenAgainOnlyEveryFewSeconds) {
    const auto start = std::chrono::steady_clock::now();
    count_cache(app, start);
    EXPECT_EQ(cache_usage_text(app), "Cache: 0 logs, 0 B of 12.3 GB");
    put_store("a.trovostore", 2'000, hours(0));
    count_cache(app, start + cache_recount_interval / 2);
    EXPECT_EQ(cache_usage_text(app), "Cache: 0 logs, 0 B of 12.3 GB");
    count_cache(app, start + cache_recount_interval);
    EXPECT_EQ(cache_usage_text(app), "Cache: 1 log, 2.0 KB of 12.3 GB");

    // Off for this run (--no-cache): no count, and the folder is not listed.
    app.store_use.on = false;
    count_cache(app, start + cache_recount_interval);
    EXPECT_FALSE(app.cache_usage);
    EXPECT_EQ(cache_usage_text(app), "Cache: not used in this run");
}

TEST(CacheLimitField, GigabytesAreDecimalAndNeverNegative) {
    struct Case {
        double gigabytes;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {12.3, 12'300'000'000}, {0.0, 0},           {-1.0, 0},
        {std::nan(""), 0},      {0.0000015, 1'500}, {50.0, 50'000'000'000},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_of_gigabytes(c.gigabytes), c.bytes) << c.gigabytes;
    EXPECT_DOUBLE_EQ(gigabytes(12'300'000'000), 12.3);
}

}  // namespace
}  // namespace trovoplotter
