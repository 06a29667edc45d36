/*
 * Exercises the files tab through whole frames: a test queues dialog answers, clicks entries and
 * buttons where the driver finds them, then checks the app's state or the text drawn. The fixture
 * writes a one-frame log into a scratch directory and draws the tab once, because items can be
 * located only in windows that exist. Decoding finishes some frames after it starts, so tests run
 * frames until the job is done before they look at its result. The cache tests point
 * XDG_CACHE_HOME into the scratch directory to stay away from the user's own cache.
 */
#include "frame_driver.hpp"

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/testing/scratch_directory.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

using testing::FrameDriver;

// TROVO_EXAMPLES_DIR has to be defined by the build as a string literal.
const std::filesystem::path demo_dbc = std::filesystem::path(TROVO_EXAMPLES_DIR) / "demo.dbc";

class FilesTab : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = dir_ / "run.asc";
        // Binary mode keeps the \r\n line ends as written on every platform. The temporary stream
        // closes at the end of the statement, so the file is complete before anything reads it.
        std::ofstream(log_, std::ios::binary) << "date Tue Mar 14 09:12:40 pm 2023\r\n"
                                                 "   0.010000 1  291  Rx   D 8 160 15 40 50 25 2 0 0\r\n";
        ui.view.tab = SidePanelTab::Files;
        ui.frame();
    }
    // Declared before dir_, which refers to the path inside it; members are initialised in this
    // order.
    const testing::ScratchDirectory scratch_{"trovoplotter-files-test-"};
    const std::filesystem::path& dir_ = scratch_.path();
    std::filesystem::path log_;
    FrameDriver ui;
};

TEST_F(FilesTab, LoadDbcAsksForDbcFilesAndLoadsTheChoice) {
    // Answers are taken in order, one per dialog, and nullopt stands for a cancelled one.
    ui.dialog.answers = {std::nullopt, demo_dbc};
    ui.click_label("tab_area", "Load DBC");  // cancelled
    EXPECT_TRUE(ui.app.databases.empty());
    ui.click_label("tab_area", "Load DBC");
    ASSERT_EQ(ui.app.databases.size(), 1u);
    EXPECT_EQ(ui.app.databases[0].path, demo_dbc);
    // The cancelled dialog is recorded too, hence two.
    ASSERT_EQ(ui.dialog.filters.size(), 2u);
    EXPECT_EQ(ui.dialog.filters[0], (std::vector<FileFilter>{{"DBC files", {"dbc"}}}));
}

TEST_F(FilesTab, AddAscOffersEveryLogFormatAndAddsOnePerClick) {
    const auto other = dir_ / "other.blf";
    std::ofstream(other) << "";
    // One answer per click: a log, a cancel, a second file, then the first again. Four dialogs
    // therefore leave two entries.
    ui.dialog.answers = {log_, std::nullopt, other, log_};
    for (int i = 0; i < 4; ++i) {
        ui.click_label("tab_area", "Add ASC");
        // A log decodes without a DBC too; the decoding modal holds the window meanwhile.
        if (ui.app.pending_job) ui.frames_until_job_done();
    }
    EXPECT_EQ(ui.app.asc_files, (std::vector<std::filesystem::path>{log_, other}))
        << "a file listed already is not listed twice";
    EXPECT_EQ(ui.app.selected_file, 0u) << "the first file added is selected, and again when added again";
    EXPECT_TRUE(ui.app.active_data);
    ASSERT_EQ(ui.dialog.filters.size(), 4u);
    EXPECT_EQ(ui.dialog.filters[0],
              (std::vector<FileFilter>{
                  {"CAN logs (*.asc *.blf *.mf4 *.trc *.log)", {"asc", "blf", "mf4", "trc", "log"}},
                  {"All files", {}}}));
}

TEST_F(FilesTab, ClickingAnEntrySelectsIt) {
    // The list is set directly, without a request, so a frame has to draw it before its entries
    // can be clicked.
    ui.app.asc_files = {log_, dir_ / "other.asc"};
    ui.app.selected_file = 0;
    ui.frame();
    ui.click_item("file_list", FrameDriver::file_entry_id(1));
    EXPECT_EQ(ui.app.selected_file, 1u);
    ui.frames_until_job_done();  // a log decodes without a DBC: this one fails, it is missing
    ui.click_item("file_list", FrameDriver::file_entry_id(0));
    EXPECT_EQ(ui.app.selected_file, 0u);
}

TEST_F(FilesTab, CachedFileIsShownAtOnceWithoutModal) {
    load_dbc(ui.app, demo_dbc);
    ui.app.asc_files = {log_, log_};  // one path listed twice shares the cache entry
    ui.app.selected_file = 0;
    // Decoding the first entry fills the cache under the log's path, the key that the second entry
    // shares.
    start_or_use_cached(ui.app, 0, RepaintHandle{});
    ui.frames_until_job_done();
    // Emptied so that the data found at the end can only have come from the click.
    ui.app.active_data.reset();

    ui.click_item("file_list", FrameDriver::file_entry_id(1));
    EXPECT_EQ(ui.app.selected_file, 1u);
    // A cache hit starts no job at all, so there is nothing to wait for and no modal to draw.
    EXPECT_FALSE(ui.app.pending_job);
    EXPECT_FALSE(FrameDriver::modal_open());
    EXPECT_EQ(ui.app.active_data, ui.app.decode_cache.at(log_.native()));
}

TEST_F(FilesTab, RightClickRemoveDropsALogAndItsCachedData) {
    load_dbc(ui.app, demo_dbc);
    const auto other = dir_ / "other.asc";
    std::filesystem::copy_file(log_, other);
    // Both requests arrive in one frame, as when two files are dropped on the window together.
    ui.frame({AddAsc{log_}, AddAsc{other}});
    ui.frames_until_job_done();
    ASSERT_TRUE(ui.app.decode_cache.contains(log_.native()));

    // Button 1 is the right one. It opens the context menu, and Remove is then looked up in that
    // popup, not in the list.
    ui.click(ui.locate("file_list", FrameDriver::file_entry_id(0)), 1);
    ui.click(ui.locate_in_popup("Remove"));
    EXPECT_EQ(ui.app.asc_files, (std::vector<std::filesystem::path>{other}));
    EXPECT_FALSE(ui.app.decode_cache.contains(log_.native()));
    EXPECT_FALSE(ui.app.active_data) << "the shown log went with it";
    // The other log is still listed, but it is not selected in the removed one's place.
    EXPECT_FALSE(ui.app.selected_file);
}

TEST_F(FilesTab, AFailedFileKeepsItsMarkAndReasonAfterTheMessageIsDismissed) {
    const auto broken = dir_ / "broken.asc";
    std::ofstream(broken) << "not a log\n";
    load_dbc(ui.app, demo_dbc);
    ::testing::internal::CaptureStderr();
    ui.frame({AddAsc{broken}});
    ui.frames_until_job_done();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ui.app.messages.size(), 1u);
    // Copied before the messages are cleared, to be compared with the tooltip later.
    const std::string reason = ui.app.messages[0].text;
    // Stands for dismissing the message: with the list empty, the reason can't be found on screen
    // merely because the message line still shows it.
    ui.app.messages.clear();

    // The search leaves the pointer on the entry, and the two frames that follow draw its tooltip.
    ui.move_to(ui.locate("file_list", FrameDriver::file_entry_id(0)));
    const std::string drawn = ui.frame_text();
    EXPECT_THAT(drawn, ::testing::HasSubstr(FrameDriver::on_screen("! broken.asc"))) << "the mark";
    EXPECT_THAT(drawn, ::testing::HasSubstr(FrameDriver::on_screen(broken.string()))) << "the tooltip's full path";
    EXPECT_THAT(drawn, ::testing::HasSubstr(FrameDriver::on_screen(reason))) << "and the reason";
}

// The button queues the request and the frame loop empties the cache folder (a temporary one);
// the tab shows what the cache holds, counted again at once.
TEST_F(FilesTab, ClearCacheEmptiesTheCacheAndTheTabShowsIt) {
    const auto cache_folder = dir_ / "cache" / "trovoplotter";
    std::filesystem::create_directories(cache_folder);
    // Two stores of 1,000 bytes each make the 2.0 KB expected below; sizes count in thousands, not
    // in 1,024s.
    for (const char* name : {"a.trovostore", "b.trovostore"})
        std::ofstream(cache_folder / name) << std::string(1'000, 'x');
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    // 12,300,000,000 bytes is the limit shown as 12.3 GB.
    ui.app.store_use = {true, 12'300'000'000};
    EXPECT_NE(ui.frame_text().find(FrameDriver::on_screen("Cache: 2 logs, 2.0 KB of 12.3 GB")),
              std::string::npos);

    ui.click_label("tab_area", "Clear cache");
    EXPECT_TRUE(std::filesystem::is_empty(cache_folder));
    ASSERT_EQ(ui.app.messages.size(), 1u);
    EXPECT_EQ(ui.app.messages[0].text, "Cleared the cache: 2 stores, 2.0 KB");
    const std::string text = ui.frame_text();
    EXPECT_NE(text.find(FrameDriver::on_screen("Cache: 0 logs, 0 B of 12.3 GB")), std::string::npos)
        << text;
    EXPECT_NE(text.find(FrameDriver::on_screen("Cleared the cache")), std::string::npos) << text;
    ::unsetenv("XDG_CACHE_HOME");
}

// The limit field sends each value typed, and the cache is trimmed only once the field is left:
// the "0" typed on the way to "0.000002" removes nothing.
TEST_F(FilesTab, TheCacheLimitIsTypedInGigabytesAndTrimsWhenTheFieldIsLeft) {
    const auto cache_folder = dir_ / "cache" / "trovoplotter";
    std::filesystem::create_directories(cache_folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int age = 1; age <= 3; ++age) {
        const auto store = cache_folder / (std::to_string(age) + "h.trovostore");
        std::ofstream(store) << std::string(1'000, 'x');
        // Set after the stream has closed, since writing would renew the time. The files' names
        // give their ages, 3h being the oldest.
        std::filesystem::last_write_time(store, now - std::chrono::hours(age));
    }
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    ui.app.store_use = {true, 12'300'000'000};
    ImGuiIO& io = ImGui::GetIO();
    // The driver maps Escape alone, so the two editing keys used here get codes of their own.
    io.KeyMap[ImGuiKey_End] = 300;
    io.KeyMap[ImGuiKey_Backspace] = 301;
    ui.frame();

    ui.click_label("tab_area", "GB##cache_limit");
    // The cursor goes to the end and six backspaces clear the shown limit before the new one is
    // typed.
    ui.tap_key(300);
    for (int i = 0; i < 6; ++i) ui.tap_key(301);
    for (const char c : std::string("0.000002"))
        ui.input.push(TextEvent{static_cast<unsigned char>(c)});
    ui.frames_until_input_taken();
    // 0.000002 GB times 1,000,000,000 is 2,000 bytes. The limit is already in force while the
    // three stores, 3,000 bytes together, are all still there.
    EXPECT_EQ(ui.app.store_use.limit_bytes, 2'000u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache_folder), {}), 3);

    // The click takes the focus from the field, which sets off the trimming.
    ui.click(ImVec2(900.0f, 400.0f));  // away from the field
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(cache_folder))
        left.push_back(entry.path().filename());
    // A directory is listed in no particular order.
    std::sort(left.begin(), left.end());
    // Removing the oldest store brings 3,000 bytes down to 2,000. That equals the limit and is
    // enough, so the two newer ones stay.
    EXPECT_EQ(left, (std::vector<std::string>{"1h.trovostore", "2h.trovostore"}));
    ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace trovoplotter
