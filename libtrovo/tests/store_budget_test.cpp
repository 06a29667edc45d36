// The cache folder's budget: least recently used stores go first until the folder fits its limit,
// the store just written stays, and temporary files go only once they are old enough to be
// leftovers of crashed writes.
#include "collected_reports.hpp"

#include <libtrovo/log_store.hpp>
#include <libtrovo/stored_decode.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::minutes;

// A store folder filled with files of given sizes and ages. Trimming reads only names, sizes and
// times, so a file's bytes need not be a store's.
struct FakeFolder {
    struct File {
        std::string name;
        std::uint64_t bytes = 0;
        // How long before the folder was made the file counts as last used; a larger age is
        // removed earlier.
        fs::file_time_type::duration age{};
    };

    // The process id keeps test programs running side by side apart. Within one process each
    // FakeFolder has the same path, so only one may be alive at a time: a second would wipe the
    // first.
    fs::path path =
        fs::temp_directory_path() / ("trovo_store_budget_" + std::to_string(::getpid()));

    explicit FakeFolder(const std::vector<File>& files) {
        // Clears what a crashed run with the same process id may have left, which would otherwise
        // show up in names().
        fs::remove_all(path);
        fs::create_directories(path);
        // Read once, so that the ages of the files differ by exactly the amounts given.
        const auto now = fs::file_time_type::clock::now();
        for (const File& file : files) {
            // The stream is a temporary and closes at the end of this statement. It has to be
            // closed before the time is set, or its late write would make the file new again.
            std::ofstream(path / file.name) << std::string(file.bytes, 'x');
            fs::last_write_time(path / file.name, now - file.age);
        }
    }
    ~FakeFolder() { fs::remove_all(path); }

    // Sorted because a directory is listed in no particular order. Expected lists must be in the
    // same order, with names that begin with a dot ahead of letters.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path))
            found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST(TrimStores, RemovesTheLeastRecentlyUsedUntilTheFolderFits) {
    struct Case {
        const char* what;
        std::vector<FakeFolder::File> files;
        std::uint64_t limit;
        // File name of the store that must survive, or empty when none is protected.
        std::string keep;
        std::vector<std::string> left;
        // Number of stores removed and their bytes together, as trim_stores returns them.
        StoreTally removed;
    };
    // A folder exactly at its limit fits: 200 bytes against 200 lose nothing, and 450 against 400
    // lose just the oldest 50. The kept store's bytes still count, so with three stores of 100 and
    // a limit of 200 the second oldest goes in its place. In the last case neither the fresh
    // temporary file nor notes.txt counts towards the 100 bytes, and the stale temporary file is
    // removed without entering the tally.
    const std::vector<Case> cases = {
        {"under the limit nothing goes",
         {{"a.trovostore", 100, hours(3)}, {"b.trovostore", 100, hours(2)}},
         200,
         "b.trovostore",
         {"a.trovostore", "b.trovostore"},
         {0, 0}},
        {"the oldest go first, by last use and not by name",
         {{"a.trovostore", 100, hours(1)},
          {"b.trovostore", 100, hours(3)},
          {"c.trovostore", 100, hours(2)}},
         150,
         "",
         {"a.trovostore"},
         {2, 200}},
        {"removal stops as soon as the folder fits",
         {{"a.trovostore", 50, hours(3)},
          {"b.trovostore", 300, hours(2)},
          {"c.trovostore", 100, minutes(1)}},
         400,
         "c.trovostore",
         {"b.trovostore", "c.trovostore"},
         {1, 50}},
        {"the kept store stays even as the oldest",
         {{"a.trovostore", 100, hours(3)},
          {"b.trovostore", 100, hours(2)},
          {"c.trovostore", 100, hours(1)}},
         200,
         "a.trovostore",
         {"a.trovostore", "c.trovostore"},
         {1, 100}},
        {"a kept store over the limit alone stays, and every other goes",
         {{"a.trovostore", 500, minutes(0)},
          {"b.trovostore", 10, hours(1)},
          {"c.trovostore", 10, hours(2)}},
         300,
         "a.trovostore",
         {"a.trovostore"},
         {2, 20}},
        {"a limit of nothing keeps only the kept store",
         {{"a.trovostore", 1, hours(1)}, {"b.trovostore", 1, hours(2)}},
         0,
         "b.trovostore",
         {"b.trovostore"},
         {1, 1}},
        {"stale temporary files go, a write under way and other files stay",
         {{".a.trovostore.tmp.77.0", 1000, hours(2)},
          {".b.trovostore.tmp.77.1", 1000, minutes(5)},
          {"notes.txt", 1000, hours(5)},
          {"c.trovostore", 10, hours(5)}},
         100,
         "",
         {".b.trovostore.tmp.77.1", "c.trovostore", "notes.txt"},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeFolder folder(c.files);
        const fs::path keep = c.keep.empty() ? fs::path() : folder.path / c.keep;
        // The tally alone would miss a removed temporary file, so the names left in the folder are
        // compared as well.
        EXPECT_EQ(trim_stores(folder.path, c.limit, keep), c.removed);
        EXPECT_EQ(folder.names(), c.left);
    }
}

// A folder that does not exist counts as empty: both calls return a zero tally and an exception
// would fail the test.
TEST(TrimStores, AMissingFolderHasNothingToRemove) {
    EXPECT_EQ(trim_stores("/nonexistent/trovoplotter", 0, {}), StoreTally{});
    EXPECT_EQ(tally_stores("/nonexistent/trovoplotter"), StoreTally{});
}

TEST(ClearStores, RemovesEveryStoreButNotAWriteUnderWay) {
    const FakeFolder folder({{"a.trovostore", 100, hours(1)},
                             {"b.trovostore", 20, minutes(0)},
                             {".c.trovostore.tmp.9.0", 100, hours(2)},
                             {".d.trovostore.tmp.9.1", 100, minutes(1)}});
    // Only the two finished stores count, 100 + 20 = 120 bytes. Clearing reports the same tally
    // although the two-hour-old temporary file goes too, and the last check shows that the fresh
    // one left behind is not counted.
    EXPECT_EQ(tally_stores(folder.path), (StoreTally{2, 120}));
    EXPECT_EQ(clear_stores(folder.path), (StoreTally{2, 120}));
    EXPECT_EQ(folder.names(), std::vector<std::string>{".d.trovostore.tmp.9.1"});
    EXPECT_EQ(tally_stores(folder.path), StoreTally{});
}

TEST(DefaultStoreLimit, IsAFifthOfTheFreeSpaceAtMostFiftyGigabytes) {
    const fs::path temporary = fs::temp_directory_path();
    // The fifth is taken before the cap, so 100 GB free gives 20 GB, and from 250 GB free on the
    // limit stays at 50 GB.
    const std::uint64_t expected =
        std::min<std::uint64_t>(fs::space(temporary).available / 5, 50'000'000'000);
    // Free space moves while other programs write; a megabyte of slack covers it.
    const auto near = [&](std::uint64_t limit) {
        // Slack is added on both sides rather than subtracted, since the unsigned values would
        // wrap around on a disk with less than a megabyte to spare.
        return limit + 1'000'000 >= expected && limit <= expected + 1'000'000;
    };
    EXPECT_TRUE(near(default_store_limit(temporary)));
    // At first start the folder does not exist yet: the disk it will be made on counts.
    EXPECT_TRUE(near(default_store_limit(temporary / "not_made_yet" / "trovoplotter")));
}

// Writing a store trims the cache to the caller's limit, the new store surviving.
TEST(DecodeThroughStore, TrimsTheCacheAfterWritingAStore) {
    const FakeFolder cache({});
    // The decode finds its stores in this folder below XDG_CACHE_HOME, so the old store has to be
    // planted here before the call.
    const fs::path folder = cache.path / "trovoplotter";
    fs::create_directories(folder);
    std::ofstream(folder / "old.trovostore") << std::string(1000, 'x');
    fs::last_write_time(folder / "old.trovostore", fs::file_time_type::clock::now() - hours(1));
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved_value = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
    ::setenv("TROVO_STORE_MIN_BYTES", "0", 1);  // the example log is small

    testing_reports::CollectedReports reports;
    DecodeOptions options;
    options.reports = &reports;
    // With a limit of one byte any store is too large, so the old one must go and the new one
    // stays only because it was just written.
    const auto decoded = decode_through_store(std::string(TROVO_EXAMPLES_DIR) + "/demo.asc",
                                              Databases{}, options, StoreUse{true, 1});
    // The environment is restored before the first assertion: a failing ASSERT returns from the
    // test and would leave the changed variables to the tests after it.
    if (saved)
        ::setenv("XDG_CACHE_HOME", saved_value.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("TROVO_STORE_MIN_BYTES");

    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const auto left = list_stores(folder);
    // One store left means the old one was trimmed; its name and the log path recorded in it show
    // that the survivor is the one this decode wrote.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].store.filename(), "old.trovostore");
    EXPECT_EQ(fs::path(left[0].log_path).filename(), "demo.asc");
}

}  // namespace
}  // namespace trovo
