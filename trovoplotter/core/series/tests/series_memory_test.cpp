// Series arrays when big mappings go to disk: the same points and index, and blocks on disk are
// not kept for reuse.
#include <trovoplotter/core/testing/model_fixture.hpp>

#include <libtrovo/disk_backed_memory.hpp>
#include <trovoplotter/core/series/series_memory.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace trovoplotter {
namespace {

namespace fs = std::filesystem;

class SeriesMemoryOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_);
        trovo::set_disk_backed_folder(folder_);
        series_memory::release_kept();
    }
    void TearDown() override {
        trovo::detail::set_disk_backed_threshold(trovo::detail::never_forced);
        trovo::detail::set_memory_decides(true);
        series_memory::release_kept();
        trovo::set_disk_backed_folder({});
        fs::remove_all(folder_);
    }
    // All big arrays on disk, or none whatever memory is left.
    static void force_disk(bool forced) {
        trovo::detail::set_disk_backed_threshold(forced ? 0 : trovo::detail::never_forced);
        trovo::detail::set_memory_decides(forced);
    }

    const fs::path folder_ =
        fs::temp_directory_path() / ("series_disk_backed_" + std::to_string(::getpid()));
};

TEST_F(SeriesMemoryOnDisk, ArraysGrowOnDiskAndAreNotKept) {
    struct Case {
        const char* what;
        bool forced;
    };
    for (const Case& c : {Case{"in memory", false}, Case{"on disk", true}}) {
        series_memory::release_kept();
        force_disk(c.forced);
        {
            SeriesArray<SeriesPoint> points;
            const std::size_t n = 300000;  // 4.8 MB, past the large block through several moves
            for (std::size_t i = 0; i < n; ++i)
                points.push_back({static_cast<double>(i), -static_cast<double>(i)});
            EXPECT_EQ(trovo::detail::disk_backed(points.data()), c.forced) << c.what;
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(points[i].time, static_cast<double>(i)) << c.what;
                ASSERT_EQ(points[i].value, -static_cast<double>(i)) << c.what;
            }
        }
        // Given back: a block in memory is kept, one on disk goes.
        EXPECT_EQ(series_memory::kept_bytes() > 0, !c.forced) << c.what;
    }
}

TEST_F(SeriesMemoryOnDisk, ABlockOnDiskReleasesTheKeptOnes) {
    { SeriesArray<double> kept(1 << 20, 1.0); }
    ASSERT_GT(series_memory::kept_bytes(), 0u);
    force_disk(true);
    SeriesArray<double> larger(4 << 20, 2.0);  // more than any kept block holds
    EXPECT_TRUE(trovo::detail::disk_backed(larger.data()));
    EXPECT_EQ(series_memory::kept_bytes(), 0u);
}

TEST_F(SeriesMemoryOnDisk, ASignalComputedOnDiskIsTheSameSeries) {
    const auto compute = [](bool forced) {
        force_disk(forced);
        trovo::DataSet set;
        std::vector<std::pair<double, std::uint64_t>> frames;
        for (std::uint64_t i = 0; i < 200000; ++i)
            frames.emplace_back(static_cast<double>(i) * 0.01, (i * 7919) % 65536);
        testing::add_message(set, 0x123,
                             {{"Speed", "km/h", 0, 16, dbc::ByteOrder::LittleEndian,
                               dbc::ValueType::Unsigned, 0.5, -10.0}},
                             frames);
        auto series = compute_signal(set, NodeId::signal(0x123, 0));
        EXPECT_EQ(trovo::detail::disk_backed(series->points.data()), forced);
        return std::move(*series);
    };
    const SignalSeries in_memory = compute(false);
    const SignalSeries on_disk = compute(true);
    ASSERT_EQ(in_memory.points.size(), 200000u);
    ASSERT_EQ(on_disk.points.size(), in_memory.points.size());
    EXPECT_EQ(std::memcmp(on_disk.points.data(), in_memory.points.data(),
                          in_memory.points.size() * sizeof(SeriesPoint)),
              0);
    ASSERT_EQ(on_disk.thinning.levels.size(), in_memory.thinning.levels.size());
    for (std::size_t level = 0; level < in_memory.thinning.levels.size(); ++level) {
        const auto& a = in_memory.thinning.levels[level].blocks;
        const auto& b = on_disk.thinning.levels[level].blocks;
        ASSERT_EQ(a.size(), b.size()) << level;
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])), 0) << level;
    }
    EXPECT_TRUE(on_disk.thinning.block_start_times == in_memory.thinning.block_start_times);
}

}  // namespace
}  // namespace trovoplotter
