/*
 * Runs the application's real frame loop through a FrameDriver and checks how tabs, file requests,
 * decode jobs, messages and the decoding modal act on each other. A test changes the app or view
 * state or hands over requests, runs frames, then compares the state with what those frames drew.
 * The pending job links most of the tests: while it is set the modal is open, and the frame that
 * takes its result over clears both. Widgets are found by where they were drawn last, so a frame
 * has to run before a click.
 */
#include "frame_driver.hpp"

#include <trovoplotter/core/testing/app_fixture.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace trovoplotter {
namespace {

using testing::FrameDriver;
// Expected phrases go through this before they are sought in frame_text(), so that both sides have
// the same form.
constexpr auto on_screen = FrameDriver::on_screen;

using testing::demo_dbc;

class FrameLoop : public testing::AppFixture {
protected:
    // The smallest log that decodes: a date header and one frame of 8 bytes. Its identifier is
    // read as decimal, which is why the tests below look up message 291. The lines end in CR LF;
    // broken_log() lacks both the header and the carriage return, and its decoding fails.
    std::filesystem::path good_log() {
        return write("good.asc",
                     "date Tue Mar 14 09:12:40 pm 2023\r\n"
                     "   0.010000 1  291             Rx   D 8 160 15 40 50 25 2 0 0\r\n");
    }
    std::filesystem::path broken_log() { return write("broken.asc", "no header, no carriage return\n"); }

    // A job that stays pending until the test sends or closes.
    std::unique_ptr<support::Sender<DecodeResult>> hold_pending_job(PlotterApp& app, std::size_t index) {
        // The app gets the receiving end and the test keeps the sending end, so no worker runs and
        // the test alone decides when the job ends. The returned sender must stay alive:
        // destroying it closes the channel, which the app takes as a job that ended without a
        // result.
        auto [sender, receiver] = support::make_channel<DecodeResult>();
        app.pending_job = PendingJob{std::move(receiver), app.asc_files.at(index), index};
        // On the heap so that a test can close the channel early with reset().
        return std::make_unique<support::Sender<DecodeResult>>(std::move(sender));
    }

    FrameDriver ui;
};

using ::testing::HasSubstr;
using ::testing::Not;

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

    // Clicking the tab that is already open must leave it open; the buttons select, they do not
    // toggle.
    ui.click_label("tab_area", "Files");
    EXPECT_EQ(ui.view.tab, SidePanelTab::Files);

    ui.click_label("tab_area", "Signals");
    EXPECT_EQ(ui.view.tab, SidePanelTab::Signals);
    EXPECT_FALSE(FrameDriver::drawn("file_list"));
}

TEST_F(FrameLoop, RequestThatStartsAJobShowsTheModalInTheSameFrame) {
    ui.view.tab = SidePanelTab::Files;
    load_dbc(ui.app, demo_dbc);
    // The answer for the file dialog has to be queued before the click, because the click on "Add
    // ASC" asks for it within its own frame.
    ui.dialog.answers.push_back(good_log());
    ui.frame();
    ui.click_label("tab_area", "Add ASC");
    // Stops the test here if no job started, since everything below waits for that job.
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
    ASSERT_EQ(ui.app.messages.size(), 1u);
    // One more frame with the message in place, so that its Dismiss button has been laid out
    // before it is looked up.
    ui.frame();
    ui.click_item("central", FrameDriver::message_button(0, "Dismiss"));
    EXPECT_TRUE(ui.app.messages.empty());
}

TEST_F(FrameLoop, DbcThatDoesNotLoadIsReportedWithItsPlaceAndChangesNothingElse) {
    const auto bad = write("notes.dbc", "nonsense\n");
    // This path is never written, so the second request fails because there is no file, while the
    // first fails on the file's content.
    const auto missing = dir_ / "missing.dbc";
    ::testing::internal::CaptureStderr();
    // One request per frame: the second failure must add its message to the first and not replace
    // it, hence two messages in request order.
    ui.frame({LoadDbc{bad}});
    ui.frame({LoadDbc{missing}});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ui.app.databases.empty());
    ASSERT_EQ(ui.app.messages.size(), 2u);
    EXPECT_THAT(ui.app.messages[0].text, HasSubstr("notes.dbc"));
    EXPECT_THAT(ui.app.messages[0].text, HasSubstr("line 1, column 1"));
    EXPECT_THAT(ui.app.messages[1].text, HasSubstr("missing.dbc"));
    // Each message shown in the window must also have been written to stderr with the same text.
    for (const AppMessage& message : ui.app.messages) EXPECT_THAT(errors, HasSubstr(message.text));

    const std::string drawn = ui.frame_text();
    EXPECT_THAT(drawn, HasSubstr(on_screen(ui.app.messages[0].text))) << "the message line shows it";
    EXPECT_THAT(drawn, HasSubstr(on_screen("open a CAN log"))) << "the guide still says what to do";

    ui.frame({LoadDbc{demo_dbc}});
    EXPECT_EQ(ui.app.databases.size(), 1u);
    EXPECT_TRUE(ui.app.messages.empty()) << "a DBC that loads ends what was said about the others";
    EXPECT_THAT(ui.frame_text(), HasSubstr(on_screen("Its messages then appear")));
}

TEST_F(FrameLoop, MissingAttributeDefaultsOfferAButtonThatDecodesAgainWithBuiltIns) {
    const auto dbc = write_dbc_without_defaults();
    const auto log = good_log();
    ::testing::internal::CaptureStderr();
    // The database comes first in the list, so it is already loaded when the log's job starts and
    // the failure comes from its missing defaults.
    ui.frame({LoadDbc{dbc}, AddAsc{log}});
    ui.frames_until_job_done();
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ui.app.messages.size(), 1u);
    EXPECT_EQ(ui.app.messages[0].action, MessageAction::DecodeWithDefaultAttributes);
    EXPECT_FALSE(ui.app.active_data);
    const std::string drawn = ui.frame_text();
    EXPECT_THAT(drawn, HasSubstr(on_screen("The selected log could not be shown; the message above says why.")));
    EXPECT_THAT(drawn, HasSubstr(on_screen("The selected log could not be decoded."))) << "the tree's empty state";

    ui.frame();
    ui.click_item("central", FrameDriver::message_button(0, "Decode with default attributes"), 400.0f);
    EXPECT_EQ(ui.app.missing_attributes, trovo::MissingAttributes::UseBuiltIns);
    EXPECT_TRUE(FrameDriver::modal_open()) << "the file decodes again at once";
    ui.frames_until_job_done();
    ASSERT_TRUE(ui.app.active_data);
    EXPECT_TRUE(ui.app.messages.empty());
    // The failed list is keyed by the native path; a log that has now decoded must not be in it.
    EXPECT_FALSE(ui.app.failed_files.contains(log.native()));
}

TEST_F(FrameLoop, DecodingModalShowsProgressAndCancelKeepsTheShownLog) {
    const auto shown = good_log();
    // An empty file is enough, because its job is made by hand below and nothing reads the
    // content.
    const auto big = write("big.asc", "");
    load_dbc(ui.app, demo_dbc);
    ui.app.asc_files = {shown, big};
    ui.app.selected_file = 0;
    ui.frame({SelectFile{0}});
    ui.frames_until_job_done();
    const DataSetHandle data = ui.app.active_data;
    ASSERT_TRUE(data);
    EXPECT_THAT(ui.frame_text(), HasSubstr(on_screen("good.asc: 1 frame,")));

    // A job that stays half done until the test ends it.
    auto job = hold_pending_job(ui.app, 1);
    // The held job bypasses SelectFile, so the selection that request would have made is set here.
    // Cancel must later take it back to 0, the log still shown.
    ui.app.selected_file = 1;
    // Shared between the job and the test, so the cancel flag can still be read after the app has
    // dropped the pending job.
    auto progress = std::make_shared<trovo::DecodeProgress>();
    // 150,000,000 of 300,000,000 bytes gives the 50 % expected below, and 150.0 MB shows that a
    // megabyte is counted as 1,000,000 bytes.
    progress->bytes_total = 300'000'000;
    progress->bytes_parsed = 150'000'000;
    ui.app.pending_job->progress = progress;
    ui.app.pending_job->started = std::chrono::steady_clock::now();
    const std::string drawn = ui.frame_text();
    EXPECT_THAT(drawn, HasSubstr(on_screen("Decoding... big.asc 50 % 150.0 MB of 300.0 MB"))) << "the modal";
    EXPECT_THAT(drawn, HasSubstr(on_screen("Decoding big.asc: 50 %, 150.0 MB of 300.0 MB"))) << "the status bar too";

    ui.click(ui.locate_in_popup("Cancel"));
    ui.frame();  // the modal closes in the frame after the click
    EXPECT_TRUE(progress->cancel.load()) << "the workers are told to stop";
    EXPECT_FALSE(ui.app.pending_job);
    EXPECT_FALSE(FrameDriver::modal_open());
    // Compares handles, not contents: the very data set shown before must remain, not a fresh
    // decode of the same log.
    EXPECT_EQ(ui.app.active_data, data);
    EXPECT_EQ(ui.app.selected_file, 0u);
    EXPECT_FALSE(ui.app.decode_cache.contains(big.native()));
    EXPECT_TRUE(ui.app.messages.empty());
    // A result that still arrives is nobody's any more.
    EXPECT_FALSE(job->send(DecodeResult(DataSetHandle(std::make_shared<const trovo::DataSet>()))));
    ui.frame();
    EXPECT_EQ(ui.app.active_data, data);
}

TEST_F(FrameLoop, GuideAsksForWhatIsMissingAndKeepsQuietWhileALogDecodes) {
    EXPECT_THAT(ui.frame_text(), HasSubstr(on_screen("To begin, open a CAN log")));
    EXPECT_THAT(ui.frame_text(),
                HasSubstr(on_screen("Without a database every identifier shows its data bytes")));
    load_dbc(ui.app, demo_dbc);
    EXPECT_THAT(ui.frame_text(), HasSubstr(on_screen("Its messages then appear")));
    ui.app.asc_files = {good_log()};
    auto job = hold_pending_job(ui.app, 0);
    EXPECT_THAT(ui.frame_text(), Not(HasSubstr(on_screen("Now add a CAN log"))));
}

TEST_F(FrameLoop, AFrameWhoseRequestsChangedTheRecordAsksForOneMore) {
    int repaints = 0;
    ui.repaint = [&repaints] { ++repaints; };
    ui.frame();
    // The second frame shows that drawing alone never asks for another one; without that, an idle
    // window would redraw forever.
    ui.frame();
    EXPECT_EQ(repaints, 0) << "an idle window sleeps";
    // Dropped files are executed after the side panel has listed the files: the next frame
    // must show them even if no input follows.
    ::testing::internal::CaptureStderr();
    ui.frame({LoadDbc{dir_ / "missing.dbc"}});
    ::testing::internal::GetCapturedStderr();
    EXPECT_GE(repaints, 1);
    // Counts from zero again, so that the request for the failed load cannot pass for the one the
    // dismissal has to make.
    repaints = 0;
    ui.frame();
    ui.click_item("central", FrameDriver::message_button(0, "Dismiss"));
    EXPECT_TRUE(ui.app.messages.empty());
    EXPECT_GE(repaints, 1) << "the message line was drawn before the message went";
}

TEST_F(FrameLoop, ALogWithLongPlottedSeriesIsShownAtOnceAndItsSeriesFollowWithoutInput) {
    const auto small = good_log();
    // Its content does not matter: the decoded data is put into the cache under this path further
    // down, so selecting it starts no decoding.
    const auto big = write("big.asc", "");
    load_dbc(ui.app, demo_dbc);
    ui.app.asc_files = {small, big};
    ui.frame({SelectFile{0}});
    ui.frames_until_job_done();
    // Plots signal 0 of message 291, so that switching logs has a series to compute again.
    execute_tree_requests(ui.app, {{TreeRequestKind::ToggleSignal, NodeId::signal(291, 0)}});
    ASSERT_EQ(ui.app.plots.size(), 1u);
    // The same message, with enough frames that its series is computed by a job.
    auto large = std::make_shared<trovo::DataSet>(*ui.app.active_data);
    // Works on a copy of the shown data set, which stays as it is. The frame count goes one past
    // series_job_frames, just enough for a job.
    auto& frames = large->frames.at(291);
    frames.resize(series_job_frames + 1, frames.front());
    // Every copy has the first frame's time, so they are spread 1 ms apart to give the series
    // rising times.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].time = 0.001 * static_cast<double>(i);
    ui.app.decode_cache[big.native()] = std::move(large);

    // Atomic because the job may call repaint from its own thread while this one reads the count.
    std::atomic<int> repaints = 0;
    ui.repaint = [&repaints] { ++repaints; };
    ui.frame({SelectFile{1}});
    EXPECT_EQ(ui.app.shown_file, 1u) << "the log is shown in the frame of the click";
    EXPECT_EQ(ui.app.plots[0].series[0].status, SeriesStatus::Computing);
    EXPECT_TRUE(ui.app.plots[0].series[0].points.empty()) << "no point of the other log stays";
    EXPECT_THAT(FrameDriver::screen_text(), HasSubstr("Computing")) << "the plot says why it is empty";

    // One deadline for both waits below, so a job that never finishes fails the test after a
    // minute and does not hang it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Only sleeps and runs no frame, as a window without input would.
    while (repaints.load() == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(repaints.load(), 1) << "the job asks for the frame that takes its result over";
    while (computing_series(ui.app) && std::chrono::steady_clock::now() < give_up) ui.frame();
    EXPECT_EQ(ui.app.plots[0].series[0].status, SeriesStatus::Ready);
    // One point per frame of the large log, so the series was computed from the new data and in
    // full.
    EXPECT_EQ(ui.app.plots[0].series[0].points.size(), series_job_frames + 1);
}

TEST_F(FrameLoop, LiveCaptureThatCannotStartSaysSoInTheStatusBar) {
    // Set by hand, so the test needs no CAN interface and no capture is attempted.
    ui.app.live_status = LiveStatus{"can0", "No such device"};
    const std::string drawn = ui.frame_text();
    EXPECT_THAT(drawn, HasSubstr(on_screen("can0: failed: No such device")));
    EXPECT_THAT(drawn, Not(HasSubstr("capturing")));
}

TEST_F(FrameLoop, ModalBlocksThePointerForTheRestOfTheWindow) {
    ui.app.asc_files.push_back(good_log());
    ui.app.selected_file = 0;
    ui.frame();
    // Taken before the modal opens, so that the same point can be clicked while the modal blocks
    // it and again once it is gone.
    const ImVec2 files_button = ui.locate("tab_area", FrameDriver::id_in("tab_area", "Files"));

    auto job = hold_pending_job(ui.app, 0);
    ui.frame();
    ASSERT_TRUE(FrameDriver::modal_open());
    ui.click(files_button);
    EXPECT_EQ(ui.view.tab, SidePanelTab::Signals);
    // Escape does not end it either.
    ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = true;
    ui.frame();
    // The key state persists between frames, so Escape has to be released by hand or it would
    // count as held for the rest of the test.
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
    // The same path twice, so only the index tells the entries apart. The job is for entry 0 and
    // entry 1 is selected: the result goes into the cache under the shared path but does not
    // become the shown data, which a comparison by path would have allowed.
    ui.app.asc_files = {log, log};
    ui.app.selected_file = 1;
    auto job = hold_pending_job(ui.app, 0);
    auto data = std::make_shared<const trovo::DataSet>();
    // Succeeds because the app still holds the receiver; after a cancel the same call returns
    // false.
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
    EXPECT_EQ(ui.app.databases.size(), 1u);
    ASSERT_EQ(ui.app.asc_files.size(), 1u);
    EXPECT_TRUE(ui.app.pending_job);
    EXPECT_TRUE(FrameDriver::modal_open());
    // Lets the real job started by the drop finish before the test ends.
    ui.frames_until_job_done();
}

TEST_F(FrameLoop, SidePanelFollowsADragOfItsEdgeButKeepsItsMinimum) {
    ui.frame();
    const float edge_y = FrameDriver::window("side_panel")->Pos.y + 100.0f;
    float grip_x = 0.0f;
    // Presses on the grip, moves to the given x and releases there. The grip lies 3 pixels right
    // of the panel's edge and is worked out anew on each call, because the previous drag has moved
    // it.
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
    // The 3 pixels make up for the grip's offset: pressed at width + 3 and released at width +
    // 153, the pointer travels 150, and the panel must grow by as much.
    drag_to(side_panel_width + 3.0f + 150.0f);
    EXPECT_NEAR(FrameDriver::window("side_panel")->Size.x, side_panel_width + 150.0f, 1.0f);
    // Far left of the minimum width, so the panel has to stop at the minimum and not follow the
    // pointer.
    drag_to(10.0f);
    EXPECT_FLOAT_EQ(FrameDriver::window("side_panel")->Size.x, side_panel_min_width);
}

}  // namespace
}  // namespace trovoplotter
