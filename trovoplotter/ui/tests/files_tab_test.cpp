#include "frame_driver.hpp"

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace trovoplotter {
namespace {

using testing::FrameDriver;

const std::filesystem::path demo_dbc = std::filesystem::path(TROVO_EXAMPLES_DIR) / "demo.dbc";

class FilesTab : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("trovoplotter-files-test-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        log_ = dir_ / "run.asc";
        std::ofstream(log_, std::ios::binary) << "date Tue Mar 14 09:12:40 pm 2023\r\n"
                                                 "   0.010000 1  291  Rx   D 8 160 15 40 50 25 2 0 0\r\n";
        ui.view.tab = SidePanelTab::Files;
        ui.frame();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
    std::filesystem::path log_;
    FrameDriver ui;
};

TEST_F(FilesTab, LoadDbcAsksForDbcFilesAndLoadsTheChoice) {
    ui.dialog.answers = {std::nullopt, demo_dbc};
    ui.click_label("tab_area", "Load DBC");  // cancelled
    EXPECT_FALSE(ui.app.dbc);
    ui.click_label("tab_area", "Load DBC");
    EXPECT_TRUE(ui.app.dbc);
    EXPECT_EQ(ui.app.dbc_path, demo_dbc);
    ASSERT_EQ(ui.dialog.filters.size(), 2u);
    EXPECT_EQ(ui.dialog.filters[0], std::make_pair(std::string("DBC files"), std::string("dbc")));
}

TEST_F(FilesTab, AddAscAsksForAscFilesAndAddsOnePerClick) {
    ui.dialog.answers = {log_, std::nullopt, log_};
    for (int i = 0; i < 3; ++i) ui.click_label("tab_area", "Add ASC");
    EXPECT_EQ(ui.app.asc_files.size(), 2u);
    EXPECT_EQ(ui.app.selected_file, 0u) << "the first file added is selected";
    EXPECT_FALSE(ui.app.pending_job) << "nothing decodes without a DBC";
    ASSERT_EQ(ui.dialog.filters.size(), 3u);
    EXPECT_EQ(ui.dialog.filters[0], std::make_pair(std::string("ASC files"), std::string("asc")));
}

TEST_F(FilesTab, ClickingAnEntrySelectsIt) {
    ui.app.asc_files = {log_, dir_ / "other.asc"};
    ui.app.selected_file = 0;
    ui.frame();
    ui.click_item("file_list", FrameDriver::file_entry_id(1));
    EXPECT_EQ(ui.app.selected_file, 1u);
    ui.click_item("file_list", FrameDriver::file_entry_id(0));
    EXPECT_EQ(ui.app.selected_file, 0u);
}

TEST_F(FilesTab, CachedFileIsShownAtOnceWithoutModal) {
    load_dbc(ui.app, demo_dbc);
    ui.app.asc_files = {log_, log_};  // one path listed twice shares the cache entry
    ui.app.selected_file = 0;
    start_or_use_cached(ui.app, 0, RepaintHandle{});
    ui.frames_until_job_done();
    ui.app.active_data.reset();

    ui.click_item("file_list", FrameDriver::file_entry_id(1));
    EXPECT_EQ(ui.app.selected_file, 1u);
    EXPECT_FALSE(ui.app.pending_job);
    EXPECT_FALSE(FrameDriver::modal_open());
    EXPECT_EQ(ui.app.active_data, ui.app.decode_cache.at(log_.native()));
}

}  // namespace
}  // namespace trovoplotter
