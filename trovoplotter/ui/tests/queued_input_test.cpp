// The real frame loop fed through the input queue, with presses and releases that arrive together
// between two frames, as they do while a frame is slow.
#include "frame_driver.hpp"
#include "speed_plot.hpp"

#include <trovoplotter/core/testing/app_fixture.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <widgets/tree_view.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace trovoplotter {
namespace {

using testing::FrameDriver;

constexpr ImGuiKeyModFlags ctrl = ImGuiKeyModFlags_Ctrl;

class QueuedInput : public testing::AppFixture {
protected:
    // The example DBC and a log of EngineData frames, decoded and shown.
    void show_engine_log() {
        ::testing::internal::CaptureStderr();  // the decoder's notes about the log's header
        ui.frame({LoadDbc{testing::demo_dbc}, AddAsc{write("engine.asc", testing::tiny_log)}});
        ui.frames_until_job_done();
        ::testing::internal::GetCapturedStderr();
        ui.frame();
    }

    // A plot of Speed = time, every 0.5 s from 0 to 10 s, of a shown log.
    void show_speed_plot() {
        testing::show_speed_plot_of_a_log(ui.app);
        ui.frame();
        ui.frame();
    }

    // A point of the central area, as a fraction of its width.
    static ImVec2 in_plots(float fraction) {
        const ImGuiWindow* central = FrameDriver::window("central");
        return ImVec2(central->Pos.x + central->Size.x * fraction,
                      central->Pos.y + central->Size.y * 0.4f);
    }

    // The time under the pointer once it rests at `at`.
    double time_at(ImVec2 at) {
        ui.move_to(at);
        ui.move_to(at);
        EXPECT_TRUE(ui.view.hover_time) << "the pointer is not over a plot";
        return ui.view.hover_time.value_or(-1.0);
    }

    FrameDriver ui;
};

TEST_F(QueuedInput, ASignalClickedBetweenTwoFramesIsPlotted) {
    show_engine_log();
    const ImGuiWindow* tree = FrameDriver::window("signal_tree_area");
    ASSERT_NE(tree, nullptr);
    // Row 0 is the message EngineData, row 1 its first signal.
    const ImVec2 first_signal(tree->DC.CursorStartPos.x + 60.0f,
                              tree->DC.CursorStartPos.y + 1.5f * widgets::tree_view_row_height());
    ASSERT_TRUE(ui.app.plots.empty());

    ui.tap_click(first_signal);
    ASSERT_EQ(ui.app.plots.size(), 1u);
    ASSERT_EQ(ui.app.plots[0].series.size(), 1u);
    EXPECT_EQ(NodeId::series(ui.app.plots[0].series[0].key), NodeId::signal(291, 0));
}

TEST_F(QueuedInput, KeyATappedOverAPlotPlacesCursorAWhereThePointerIs) {
    show_speed_plot();
    const double at_left = time_at(in_plots(0.4f));
    const double at_right = time_at(in_plots(0.7f));
    ASSERT_LT(at_left, at_right);

    ui.tap_key('A');  // the pointer rests on the right
    EXPECT_EQ(ui.view.cursors.a, at_right);

    // The move to the left and the key arrive together: the key acts where the move ended.
    ui.input.push(PointerMoveEvent{in_plots(0.4f)});
    ui.input.push(KeyEvent{'A', true, ImGuiKeyModFlags_None});
    ui.input.push(KeyEvent{'A', false, ImGuiKeyModFlags_None});
    ui.frames_until_input_taken();
    EXPECT_EQ(ui.view.cursors.a, at_left);
    EXPECT_FALSE(ui.view.cursors.b);
}

TEST_F(QueuedInput, CtrlETappedBetweenTwoFramesAsksWhereToExport) {
    show_speed_plot();
    ui.tap_key('E', ctrl);
    ASSERT_EQ(ui.dialog.saves.size(), 1u);
    EXPECT_EQ(ui.dialog.saves[0], "CSV files|csv|plots.csv");
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl) << "Ctrl is let go with its release";
}

TEST_F(QueuedInput, CtrlQAsksToQuitAlsoWhileTheDecodingModalBlocksTheWindow) {
    ui.app.asc_files.push_back(write("big.asc", ""));
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    ui.app.pending_job = PendingJob{std::move(receiver), ui.app.asc_files[0], 0};
    ui.frame();
    ASSERT_TRUE(FrameDriver::modal_open());

    ui.tap_key('Q');
    EXPECT_FALSE(ui.input.quit_requested());
    ui.tap_key('Q', ctrl);
    EXPECT_TRUE(ui.input.quit_requested());
    EXPECT_TRUE(FrameDriver::modal_open());
}

}  // namespace
}  // namespace trovoplotter
