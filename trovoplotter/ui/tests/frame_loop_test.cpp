#include "frame_driver.hpp"

#include <trovoplotter/core/app/load_dbc.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace trovoplotter {
namespace {

using testing::FrameDriver;

const std::filesystem::path demo_dbc = std::filesystem::path(TROVO_EXAMPLES_DIR) / "demo.dbc";

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("trovoplotter-frame-test-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::filesystem::path write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
        return dir_ / name;
    }
    std::filesystem::path good_log() {
        return write("good.asc",
                     "date Tue Mar 14 09:12:40 pm 2023\r\n"
                     "   0.010000 1  291             Rx   D 8 160 15 40 50 25 2 0 0\r\n");
    }
    std::filesystem::path broken_log() { return write("broken.asc", "no header, no carriage return\n"); }

    // A job that stays pending until the test sends or closes.
    std::unique_ptr<support::Sender<DecodeResult>> hold_pending_job(PlotterApp& app, std::size_t index) {
        auto [sender, receiver] = support::make_channel<DecodeResult>();
        app.pending_job = PendingJob{std::move(receiver), app.asc_files.at(index), index};
        return std::make_unique<support::Sender<DecodeResult>>(std::move(sender));
    }

    std::filesystem::path dir_;
    FrameDriver ui;
};

TEST_F(FrameLoop, FirstFrameShowsTheSignalsTabAndNoModal) {
    ui.frame();
    EXPECT_EQ(ui.view.tab, SidePanelTab::Signals);
    EXPECT_TRUE(FrameDriver::drawn("tab_area"));
    EXPECT_TRUE(FrameDriver::drawn("plot_list_panel"));
    EXPECT_TRUE(FrameDriver::drawn("central"));
    EXPECT_FALSE(FrameDriver::drawn("file_list"));
    EXPECT_FALSE(FrameDriver::modal_open());
}

TEST_F(FrameLoop, PanelsTakeTheirDefaultSizes) {
    ui.frame();
    EXPECT_FLOAT_EQ(FrameDriver::window("side_panel")->Size.x, side_panel_width);
    EXPECT_FLOAT_EQ(FrameDriver::window("plot_list_panel")->Size.y, plot_list_height);
}

TEST_F(FrameLoop, TabButtonsSwitchTheContentInTheSameFrame) {
    ui.frame();
    ui.click_label("tab_area", "Files");
    EXPECT_EQ(ui.view.tab, SidePanelTab::Files);
    EXPECT_TRUE(FrameDriver::drawn("file_list")) << "the click's own frame already shows the Files tab";

    ui.click_label("tab_area", "Files");
    EXPECT_EQ(ui.view.tab, SidePanelTab::Files);

    ui.click_label("tab_area", "Signals");
    EXPECT_EQ(ui.view.tab, SidePanelTab::Signals);
    EXPECT_FALSE(FrameDriver::drawn("file_list"));
}

TEST_F(FrameLoop, RequestThatStartsAJobShowsTheModalInTheSameFrame) {
    ui.view.tab = SidePanelTab::Files;
    load_dbc(ui.app, demo_dbc);
    ui.dialog.answers.push_back(good_log());
    ui.frame();
    ui.click_label("tab_area", "Add ASC");
    ASSERT_TRUE(ui.app.pending_job);
    EXPECT_TRUE(FrameDriver::modal_open());

    ui.frames_until_job_done();
    EXPECT_TRUE(ui.app.active_data);
    EXPECT_FALSE(FrameDriver::modal_open()) << "gone in the frame that took the result over";
}

TEST_F(FrameLoop, FailingJobClearsTheModalAndLeavesAMessageUntilDismissed) {
    ui.view.tab = SidePanelTab::Files;
    load_dbc(ui.app, demo_dbc);
    ui.dialog.answers.push_back(broken_log());
    ui.frame();
    ::testing::internal::CaptureStderr();
    ui.click_label("tab_area", "Add ASC");
    EXPECT_TRUE(FrameDriver::modal_open());
    ui.frames_until_job_done();
    ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(FrameDriver::modal_open());
    EXPECT_FALSE(ui.app.active_data);
    ASSERT_TRUE(ui.app.message);
    ui.frame();
    ui.click_label("central", "Dismiss");
    EXPECT_FALSE(ui.app.message);
}

TEST_F(FrameLoop, ModalBlocksThePointerForTheRestOfTheWindow) {
    ui.app.asc_files.push_back(good_log());
    ui.app.selected_file = 0;
    ui.frame();
    const ImVec2 files_button = ui.locate("tab_area", FrameDriver::id_in("tab_area", "Files"));

    auto job = hold_pending_job(ui.app, 0);
    ui.frame();
    ASSERT_TRUE(FrameDriver::modal_open());
    ui.click(files_button);
    EXPECT_EQ(ui.view.tab, SidePanelTab::Signals);
    // Escape does not end it either.
    ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = true;
    ui.frame();
    ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = false;
    ui.frame();
    EXPECT_TRUE(FrameDriver::modal_open());
    EXPECT_TRUE(ui.app.pending_job);

    job.reset();  // the job ends without a result
    ui.frame();
    EXPECT_FALSE(FrameDriver::modal_open());
    ui.click(files_button);
    EXPECT_EQ(ui.view.tab, SidePanelTab::Files);
}

TEST_F(FrameLoop, ResultForAnotherFileIsCachedWithoutTouchingTheShownData) {
    const auto log = good_log();
    load_dbc(ui.app, demo_dbc);
    ui.app.asc_files = {log, log};
    ui.app.selected_file = 1;
    auto job = hold_pending_job(ui.app, 0);
    auto data = std::make_shared<const trovo::DataSet>();
    ASSERT_TRUE(job->send(DecodeResult(DataSetHandle(data))));
    ui.frame();
    EXPECT_FALSE(ui.app.pending_job);
    EXPECT_FALSE(FrameDriver::modal_open()) << "not drawn in the frame that takes the result over";
    EXPECT_EQ(ui.app.decode_cache.at(log.native()), data);
    EXPECT_FALSE(ui.app.active_data);
}

TEST_F(FrameLoop, DroppedFilesRunAsFileRequests) {
    const auto log = good_log();
    ui.frame({LoadDbc{demo_dbc}, AddAsc{log}});
    EXPECT_TRUE(ui.app.dbc);
    ASSERT_EQ(ui.app.asc_files.size(), 1u);
    EXPECT_TRUE(ui.app.pending_job);
    EXPECT_TRUE(FrameDriver::modal_open());
    ui.frames_until_job_done();
}

TEST_F(FrameLoop, SidePanelFollowsADragOfItsEdgeButKeepsItsMinimum) {
    ui.frame();
    const float edge_y = FrameDriver::window("side_panel")->Pos.y + 100.0f;
    float grip_x = 0.0f;
    auto drag_to = [&](float x) {
        const ImGuiWindow* panel = FrameDriver::window("side_panel");
        grip_x = panel->Pos.x + panel->Size.x + 3.0f;
        ui.move_to(ImVec2(grip_x, edge_y));
        ImGui::GetIO().MouseDown[0] = true;
        ui.frame();
        ui.move_to(ImVec2(x, edge_y));
        ui.move_to(ImVec2(x, edge_y));
        ImGui::GetIO().MouseDown[0] = false;
        ui.frame();
    };
    drag_to(side_panel_width + 3.0f + 150.0f);
    EXPECT_NEAR(FrameDriver::window("side_panel")->Size.x, side_panel_width + 150.0f, 1.0f);
    drag_to(10.0f);
    EXPECT_FLOAT_EQ(FrameDriver::window("side_panel")->Size.x, side_panel_min_width);
}

}  // namespace
}  // namespace trovoplotter
