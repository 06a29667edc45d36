// Sessions through the frame loop: Ctrl+Shift+S and Ctrl+Shift+O pressed as the window delivers
// keys, with a fake file dialog; the window's own part (filter, cursors, panel sizes, time and y
// ranges) comes back with the record's; a broken file changes nothing.
#include "frame_driver.hpp"

#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/testing/scratch_directory.hpp>
#include <trovoplotter/ui/session_keys.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace trovoplotter {
namespace {

namespace fs = std::filesystem;
using testing::FrameDriver;

const fs::path examples(TROVO_EXAMPLES_DIR);

// The fixture starts each test from a state in which nothing is at its default: a decoded log, two
// plots, a filter, both cursors, panel sizes and a zoom in time and in y. A test can therefore
// tell a value that was restored or left alone from one that was merely reset.
class SessionRequests : public ::testing::Test {
protected:
    void SetUp() override {
        load_dbc(ui.app, examples / "demo.dbc");
        // Adding the log starts a background job, so frames run until it is done before the
        // signals are toggled; the plots are then made from decoded data.
        execute_file_requests(ui.app, {AddAsc{examples / "demo.asc"}}, {});
        ui.frames_until_job_done();
        toggle_signal(ui.app, NodeId::signal(291, 0));  // EngineSpeed, rpm
        toggle_signal(ui.app, NodeId::signal(416, 0));  // Speed, km/h: a plot of its own
        // The tests index plots[0] and plots[1], so the two units must have led to two plots here.
        ASSERT_EQ(ui.app.plots.size(), 2u);
        ui.view.filter_text = "Engine";
        ui.view.cursors.a = 1.25;
        ui.view.cursors.b = 1.75;
        // The sizes go in as a request in panel_sizes_to_set; the sizes in effect are read back
        // from panel_sizes.
        ui.view.panel_sizes_to_set = PanelSizes{260.0f, 150.0f};
        // The user's zoom, given the way a restored session gives it.
        ui.view.plot_panel.restore = RestoredRanges{
            ValueRange{1.0, 2.0}, {{ui.app.plots[0].id, {ValueRange{0.0, 5000.0}, {}}}}};
        // The ranges too are a request, which the panel takes up while it draws. The assertion
        // after this shows that it was consumed, so the tests start with the zoom applied and not
        // still waiting.
        settle();
        ASSERT_FALSE(ui.view.plot_panel.restore);
    }

    // Draws six frames without input, so that requests left in the view are taken up and the
    // layout follows. It does not wait for background work; a decode needs frames_until_job_done()
    // first.
    void settle() {
        for (int i = 0; i < 6; ++i) ui.frame();
    }

    // The bar after each plot makes the grouping part of the comparison. The fixture gives
    // "EngineSpeed", "|", "Speed", "|", while both series in one plot would give "EngineSpeed",
    // "Speed", "|".
    std::vector<std::string> series_names() const {
        std::vector<std::string> names;
        for (const PlotGroup& group : ui.app.plots) {
            for (const PlottedSeries& series : group.series) names.push_back(series.name);
            names.emplace_back("|");
        }
        return names;
    }

    FrameDriver ui;
    const testing::ScratchDirectory scratch_{"trovoplotter-session-ui-"};
    // Built from scratch_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const fs::path file_ = scratch_.path() / "drive.trovo";
};

TEST_F(SessionRequests, SaveAndOpenByKeysRestoreTheWholeView) {
    const std::vector<std::string> names = series_names();
    ASSERT_TRUE(ui.view.visible_range);
    EXPECT_DOUBLE_EQ(ui.view.visible_range->from, 1.0);
    EXPECT_DOUBLE_EQ(ui.view.visible_range->to, 2.0);

    // Named without its ending: the file gets it, so that it is known by its name.
    ui.dialog.answers.push_back(scratch_.path() / "drive");
    // The fake dialog's answer is queued before the key press, because the dialog is asked while
    // the frames of the press run.
    ui.tap_key('S', ImGuiKeyModFlags_Ctrl | ImGuiKeyModFlags_Shift);
    ASSERT_EQ(ui.dialog.saves,
              std::vector<std::string>{"trovoplotter sessions|trovo|session.trovo"});
    EXPECT_EQ(ui.app.session_file, file_);
    ASSERT_TRUE(fs::exists(file_));
    EXPECT_FALSE(ui.view.png_to_save) << "Ctrl+Shift+S is not the plots' Ctrl+S";

    // Everything changed before opening it again.
    ui.app.plots.clear();
    ui.view.filter_text = "other";
    ui.view.cursors = {};
    // These sizes, like the filter and cursors above, differ from the saved ones and are applied
    // by settle(), so the checks after opening cannot pass on values left over from before the
    // save.
    ui.view.panel_sizes_to_set = PanelSizes{320.0f, 90.0f};
    settle();

    ui.dialog.answers.push_back(file_);
    ui.tap_key('O', ImGuiKeyModFlags_Ctrl | ImGuiKeyModFlags_Shift);
    ASSERT_EQ(ui.dialog.filters.size(), 1u);
    EXPECT_EQ(ui.dialog.filters[0].front(), (FileFilter{"trovoplotter sessions", {"trovo"}}));
    // Opening the session decodes its log again. The job has to finish before the restored plots
    // have data, and the frames after it apply the restored ranges.
    ui.frames_until_job_done();
    settle();

    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ui.app.messages.empty()) << ui.app.messages.front().text;
    EXPECT_EQ(series_names(), names);
    EXPECT_EQ(ui.view.filter_text, "Engine");
    EXPECT_EQ(ui.view.cursors.a, 1.25);
    EXPECT_EQ(ui.view.cursors.b, 1.75);
    EXPECT_EQ(ui.view.panel_sizes.side_panel_width, 260.0f);
    EXPECT_EQ(ui.view.panel_sizes.plot_list_height, 150.0f);
    ASSERT_TRUE(ui.view.visible_range);
    EXPECT_DOUBLE_EQ(ui.view.visible_range->from, 1.0);
    EXPECT_DOUBLE_EQ(ui.view.visible_range->to, 2.0);
    ASSERT_EQ(ui.app.plots.size(), 2u);
    const auto& user_y = ui.view.plot_panel.user_y;
    // Looked up by the ids the plots have now, since the plots were cleared and made anew by
    // opening the file.
    ASSERT_TRUE(user_y.contains(ui.app.plots[0].id));
    EXPECT_EQ(user_y.at(ui.app.plots[0].id).y, (ValueRange{0.0, 5000.0}));
    EXPECT_FALSE(user_y.contains(ui.app.plots[1].id))
        << "y that follows the data is not saved as set";

    // Saving again writes to the session in use without asking.
    fs::remove(file_);
    ui.tap_key('S', ImGuiKeyModFlags_Ctrl | ImGuiKeyModFlags_Shift);
    // No answer was queued and the count of save dialogs is still 1, so the file that exists again
    // after its removal was written straight to session_file.
    EXPECT_EQ(ui.dialog.saves.size(), 1u);
    EXPECT_TRUE(fs::exists(file_));
}

TEST_F(SessionRequests, BrokenFileLeavesEverythingAsItWas) {
    // The text stops inside the series array, so it fails as JSON and not for a missing field. The
    // temporary stream closes at the end of the statement, which puts the text on disk before the
    // request is handled.
    std::ofstream(file_) << "{\"trovoplotter_session\": 1, \"plots\": [{\"series\": [";
    const std::vector<std::string> names = series_names();
    const std::vector<fs::path> logs = ui.app.asc_files;
    // The request goes straight into the view's queue, without keys or dialog.
    ui.view.session_requests.push_back({SessionRequest::Kind::Open, file_});
    settle();
    EXPECT_EQ(series_names(), names);
    EXPECT_EQ(ui.app.asc_files, logs);
    EXPECT_EQ(ui.app.databases.size(), 1u);
    EXPECT_TRUE(ui.app.active_data);
    EXPECT_EQ(ui.view.filter_text, "Engine");
    // A file that failed to open does not become the session in use.
    EXPECT_FALSE(ui.app.session_file);
    ASSERT_EQ(ui.app.messages.size(), 1u);
    // Only the start of the message is compared, which leaves the parser's own details after
    // "parse error" free to vary.
    EXPECT_TRUE(ui.app.messages[0].text.starts_with("Cannot open the session " + file_.string() +
                                                    ": it is not a session file (parse error"))
        << ui.app.messages[0].text;
}

// Another session's plots on the log shown: series it lacks are listed, the set y ranges come
// along, and the files and the time range stay as they are.
TEST_F(SessionRequests, ApplyLayoutPutsAnotherSessionsPlotsOnTheLogShown) {
    // Identifier 0x1A0 is 416, the Speed signal the log has. Message 0x123 is in the log too, but
    // has no signal named Gone, so one plot with Speed alone must remain. The file holds no time
    // range and names a log that is not to be opened.
    std::ofstream(file_) << R"({"trovoplotter_session": 1, "logs": ["elsewhere.asc"], "plots": [
        {"series": [{"message": "VehicleSpeed", "identifier": "0x1A0", "signal": "Speed"},
                    {"message": "EngineData", "identifier": "0x123", "signal": "Gone"}],
         "y": [-50, 250]}]})";
    const std::vector<fs::path> logs = ui.app.asc_files;
    ui.view.session_requests.push_back({SessionRequest::Kind::ApplyLayout, file_});
    settle();

    EXPECT_EQ(series_names(), (std::vector<std::string>{"Speed", "|"}));
    ASSERT_EQ(ui.app.messages.size(), 1u);
    EXPECT_EQ(ui.app.messages[0].text,
              "drive.trovo: not in demo.asc, not plotted: EngineData.Gone");
    EXPECT_EQ(ui.app.asc_files, logs);
    EXPECT_FALSE(ui.app.session_file) << "a layout is taken from the file, not the session";
    const auto& user_y = ui.view.plot_panel.user_y;
    ASSERT_TRUE(user_y.contains(ui.app.plots[0].id));
    EXPECT_EQ(user_y.at(ui.app.plots[0].id).y, (ValueRange{-50.0, 250.0}));
    ASSERT_TRUE(ui.view.visible_range);
    // Still the fixture's zoom from 1 to 2.
    EXPECT_DOUBLE_EQ(ui.view.visible_range->from, 1.0);
    EXPECT_DOUBLE_EQ(ui.view.visible_range->to, 2.0);
}

// The ending is matched without regard to case and only at the end of the name: drive.TROVO is
// taken out, x.trovo.asc stays. The files left keep their order for whoever handles them next.
TEST(DroppedSessions, SessionFilesBecomeRequestsToOpenThem) {
    std::vector<fs::path> dropped{"a.dbc", "drive.TROVO", "b.asc", "x.trovo.asc"};
    std::vector<SessionRequest> requests;
    queue_dropped_sessions(dropped, requests);
    EXPECT_EQ(dropped, (std::vector<fs::path>{"a.dbc", "b.asc", "x.trovo.asc"}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, SessionRequest::Kind::Open);
    EXPECT_EQ(requests[0].path, fs::path("drive.TROVO"));
}

}  // namespace
}  // namespace trovoplotter
