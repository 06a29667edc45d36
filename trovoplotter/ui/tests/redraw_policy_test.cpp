// When the window draws without input: the redraw policy on its own, and the real frame loop paced
// by it as the window paces it, for the states that the end of background work leaves.
#include "frame_driver.hpp"

#include <trovoplotter/core/testing/app_fixture.hpp>
#include <trovoplotter/ui/background_work.hpp>
#include <trovoplotter/ui/redraw_policy.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace trovoplotter {

void PrintTo(FrameWait wait, std::ostream* out) {
    *out << (wait == FrameWait::None      ? "None"
             : wait == FrameWait::Briefly ? "Briefly"
                                          : "UntilEvent");
}

namespace {

using testing::FrameDriver;
using enum FrameWait;

TEST(RedrawPolicy, DrawsAtOnceWhatInputAndTheEndOfWorkChangeThenSleeps) {
    // Per frame: whether work runs before it, the wait the policy asks for, and what the frame
    // reports: whether work ran during it and whether queued input is left.
    struct Step {
        bool working;
        FrameWait wait;
        bool worked;
        bool input_left;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a new window lays itself out, then each event gets its frame and two to settle",
         {{false, None, false, false},
          {false, None, false, false},
          {false, UntilEvent, false, false},
          {false, None, false, false},
          {false, None, false, false},
          {false, UntilEvent, false, false}}},
        {"work is drawn at the spinner's pace, and the frames after its end are drawn at once",
         {{false, None, false, false},
          {false, None, false, false},
          {true, Briefly, true, false},
          {true, Briefly, true, false},  // the work ends during this frame
          {false, None, false, false},
          {false, None, false, false},
          {false, UntilEvent, false, false}}},
        {"queued input is drawn at once, even while work runs, and settled after",
         {{false, None, false, false},
          {false, None, false, false},
          {false, UntilEvent, false, true},
          {true, None, true, true},
          {true, None, true, false},
          {true, Briefly, true, false},
          {false, None, false, false},
          {false, None, false, false},
          {false, UntilEvent, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedrawPolicy policy;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(policy.next_wait(step.working), step.wait) << "frame " << i;
            policy.frame_drawn(step.worked, step.input_left);
        }
    }
}

class PacedFrames : public testing::AppFixture {
protected:
    // One turn of the window's loop: the wait the policy asks for, then the frame, unless the
    // window would sleep until input or a repaint request. The frames' own repaint requests are
    // not followed: only the policy draws.
    FrameWait paced_frame() {
        const FrameWait wait = policy.next_wait(background_work(ui.app, ui.view));
        if (wait == UntilEvent) return wait;
        if (wait == Briefly) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool worked = background_work(ui.app, ui.view);
        ui.frame();
        policy.frame_drawn(worked, ui.input_waiting);
        return wait;
    }

    void frames_until_asleep() {
        for (int frames = 0; frames < 10'000; ++frames) {
            if (paced_frame() == UntilEvent) return;
        }
        FAIL() << "the window never went to sleep";
    }

    FrameDriver ui;
    RedrawPolicy policy;
};

TEST_F(PacedFrames, AfterCancelTheWindowIsDrawnWithoutTheModalBeforeItSleeps) {
    ui.app.asc_files.push_back(write("big.asc", ""));
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    ui.app.pending_job = PendingJob{std::move(receiver), ui.app.asc_files[0], 0};
    const ImVec2 cancel = ui.locate_in_popup("Cancel");

    // A click takes longer than a frame: the press and the release come in separate waits.
    ui.input.push(PointerMoveEvent{cancel});
    ui.input.push(MouseButtonEvent{0, true});
    EXPECT_EQ(paced_frame(), Briefly);
    EXPECT_EQ(paced_frame(), Briefly);
    ui.input.push(MouseButtonEvent{0, false});
    frames_until_asleep();

    EXPECT_FALSE(ui.app.pending_job);
    EXPECT_FALSE(FrameDriver::modal_open());
    EXPECT_EQ(FrameDriver::screen_text().find(FrameDriver::on_screen("Decoding...")),
              std::string::npos)
        << "the last frame drawn still shows the modal";
}

TEST_F(PacedFrames, CancelAsksForAFrameLikeEveryOtherRequestThatChangesTheRecord) {
    ui.app.asc_files.push_back(write("big.asc", ""));
    auto [sender, receiver] = support::make_channel<DecodeResult>();
    ui.app.pending_job = PendingJob{std::move(receiver), ui.app.asc_files[0], 0};
    const ImVec2 cancel = ui.locate_in_popup("Cancel");
    int repaints = 0;
    ui.repaint = [&repaints] { ++repaints; };
    ui.click(cancel);
    EXPECT_FALSE(ui.app.pending_job);
    EXPECT_EQ(repaints, 1);
}

TEST_F(PacedFrames, TheTreeOfALogThatEndsDecodingIsLaidOutBeforeTheWindowSleeps) {
    ImGui::GetIO().DisplaySize = ImVec2(1200.0f, 380.0f);  // the tree has room for a few rows only
    ::testing::internal::CaptureStderr();  // the decoder's notes about the log's header
    ui.frame({LoadDbc{testing::demo_dbc}, AddAsc{write("engine.asc", testing::tiny_log)}});
    ASSERT_TRUE(background_work(ui.app, ui.view));
    frames_until_asleep();
    ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(ui.app.active_data);
    const ImGuiWindow* tree = FrameDriver::window("signal_tree_area");
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->ContentSize.y, tree->InnerRect.GetHeight())
        << "the tree fits: no scrollbar to show";
    EXPECT_TRUE(tree->ScrollbarY) << "the last frame drawn has no scrollbar yet";
}

}  // namespace
}  // namespace trovoplotter
