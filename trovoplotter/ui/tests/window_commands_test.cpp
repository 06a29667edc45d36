// The command table's rules, without drawing: when each command can run, why not, and what it
// queues.
#include "frame_driver.hpp"
#include "speed_plot.hpp"

#include <trovoplotter/ui/window_commands.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace trovoplotter {
namespace {

// Exercises the command table against plain state, with no window or drawing. Each test sets up an
// app and a view, asks command_state whether a command can run, or runs it through run_command,
// and then reads the effect back. Effects land in different places: session requests, panel
// commands and the quit flag in the view, file work in a separate list filled after a dialog
// answers. Commands see what earlier ones in the same test left behind, so the order of steps
// within a test matters.
class WindowCommands : public ::testing::Test {
protected:
    // Worked out anew from app and view on each call, so a test can change either one and ask
    // again.
    bool enabled(CommandId id) const { return command_state(id, app, view).enabled; }

    // A log shown; `plotted`: with a plot of it.
    void show_log(bool plotted) {
        app.active_data = std::make_shared<const trovo::DataSet>();
        if (plotted) app.plots.push_back(testing::speed_plot());
    }

    bool run(CommandId id) {
        // Tests check view and file_requests after the run, so the target has to refer to the
        // fixture's members and not to copies of them.
        CommandTarget target{app, view, dialog, file_requests};
        return run_command(id, target);
    }

    PlotterApp app;
    ViewState view;
    testing::FakeDialog dialog;
    std::vector<FileRequest> file_requests;
};

// Walks one app through three stages, each adding to the one before: nothing shown, a log without
// a plot, then a log with a plot. Each flag in a case is the expected enabled state at one stage.
TEST_F(WindowCommands, WhatNeedsAShownLogOrAPlotIsDisabledWithoutAndSaysWhy) {
    struct Case {
        CommandId id;
        bool without_log, with_log, with_plot;
    };
    const Case cases[] = {
        {CommandId::OpenLog, true, true, true},
        {CommandId::LoadDbc, true, true, true},
        {CommandId::OpenSession, true, true, true},
        {CommandId::SaveSession, false, true, true},
        {CommandId::SaveSessionAs, false, true, true},
        {CommandId::ApplyLayout, false, true, true},
        {CommandId::ExportCsv, false, false, true},
        {CommandId::SavePng, false, false, true},
        {CommandId::Quit, true, true, true},
        {CommandId::PlotList, true, true, true},
        {CommandId::FramesView, true, true, true},
        {CommandId::Cursors, false, false, true},
        {CommandId::ResetZoom, false, false, true},
        {CommandId::KeyboardShortcuts, true, true, true},
        {CommandId::About, true, true, true},
    };
    for (const Case& c : cases) {
        const char* label = window_command(c.id).label;
        EXPECT_EQ(enabled(c.id), c.without_log) << label;
        if (!c.without_log) {
            // With neither log nor plot, commands that need a plot also name the log as the
            // reason, since that is what the user has to supply first.
            EXPECT_EQ(std::string(command_state(c.id, app, view).reason),
                      "Needs a shown log: open one first.")
                << label;
        }
    }
    show_log(false);
    for (const Case& c : cases) {
        EXPECT_EQ(enabled(c.id), c.with_log) << window_command(c.id).label;
        if (!c.with_log) {
            // Reached by ExportCsv, SavePng, Cursors and ResetZoom: the log is there now, so the
            // reason must move on to the missing plot.
            EXPECT_NE(std::string(command_state(c.id, app, view).reason).find("Nothing is plotted"),
                      std::string::npos);
        }
    }
    app.plots.push_back(testing::speed_plot());
    for (const Case& c : cases) EXPECT_EQ(enabled(c.id), c.with_plot) << window_command(c.id).label;

    // Plots left from a log that is no longer shown hold no data to export.
    app.active_data.reset();
    EXPECT_FALSE(enabled(CommandId::ExportCsv));
}

TEST_F(WindowCommands, SavingSignalsNeedsSignalsDefinedAndAsksWhereToSaveThem) {
    show_log(true);
    // A log and a plot are not enough here; the command depends on app.defined_signals, which is
    // still unset.
    EXPECT_FALSE(enabled(CommandId::SaveSignalsAsDbc));
    EXPECT_NE(std::string(command_state(CommandId::SaveSignalsAsDbc, app, view).reason)
                  .find("frames view"),
              std::string::npos);
    auto defined = std::make_shared<DefinedSignals>();
    defined->signals.push_back({0, 0x1A0, std::nullopt, 8, defined_signal_metadata(dbc::Signal{})});
    app.defined_signals = defined;
    dialog.answers = {std::filesystem::path("/tmp/mine.dbc")};
    EXPECT_TRUE(run(CommandId::SaveSignalsAsDbc));
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(file_requests.size(), 1u);
    EXPECT_EQ(std::get<SaveDefinedSignals>(file_requests[0]).path, "/tmp/mine.dbc");
}

// The fixture starts without a log, so both commands are disabled. One would write to the panel's
// slot and the other to the session list, which covers both kinds of queue.
TEST_F(WindowCommands, ADisabledCommandQueuesNothing) {
    EXPECT_FALSE(run(CommandId::ExportCsv));
    EXPECT_FALSE(run(CommandId::SaveSession));
    EXPECT_FALSE(view.plot_panel.queued_command);
    EXPECT_TRUE(view.session_requests.empty());
}

TEST_F(WindowCommands, EachCommandQueuesItsRequest) {
    show_log(true);
    for (const auto id : {CommandId::OpenSession, CommandId::SaveSession, CommandId::SaveSessionAs,
                          CommandId::ApplyLayout}) {
        EXPECT_TRUE(run(id));
    }
    ASSERT_EQ(view.session_requests.size(), 4u);
    using Kind = SessionRequest::Kind;
    // Same order as the commands run above: session requests pile up in the order they were made.
    const Kind kinds[] = {Kind::Open, Kind::Save, Kind::SaveAs, Kind::ApplyLayout};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(view.session_requests[i].kind, kinds[i]) << i;
        EXPECT_FALSE(view.session_requests[i].path) << "the executor asks where";
    }

    run(CommandId::ExportCsv);
    EXPECT_EQ(view.plot_panel.queued_command, PlotPanelCommand::ExportCsv);
    // The panel has a single slot, not a list: with nothing taking ExportCsv out in between,
    // SavePng replaces it.
    run(CommandId::SavePng);
    EXPECT_EQ(view.plot_panel.queued_command, PlotPanelCommand::SavePng);
    run(CommandId::ResetZoom);
    EXPECT_TRUE(view.plot_panel.reset_zoom);
    run(CommandId::Quit);
    EXPECT_TRUE(view.quit_requested);

    // The dialog's choice becomes the request; a cancelled dialog queues nothing.
    dialog.answers = {std::nullopt, std::filesystem::path("/x/car.dbc"),
                      std::filesystem::path("/x/run.asc")};
    // Each dialog takes the next answer: this run gets the cancel, the second LoadDbc gets car.dbc
    // and OpenLog gets run.asc.
    run(CommandId::LoadDbc);
    EXPECT_TRUE(file_requests.empty());
    run(CommandId::LoadDbc);
    run(CommandId::OpenLog);
    ASSERT_EQ(file_requests.size(), 2u);
    EXPECT_EQ(std::get<LoadDbc>(file_requests[0]).path, "/x/car.dbc");
    EXPECT_EQ(std::get<AddAsc>(file_requests[1]).path, "/x/run.asc");
    EXPECT_TRUE(std::get<AddAsc>(file_requests[1]).show) << "an opened log is shown";
}

TEST_F(WindowCommands, TogglesShowTheirStateAndFlipIt) {
    show_log(true);
    view.visible_range = TimeRange{3.0, 9.0};
    // A fresh view starts with the plot list shown, so the first run hides it.
    EXPECT_TRUE(command_state(CommandId::PlotList, app, view).checked);
    run(CommandId::PlotList);
    EXPECT_FALSE(view.plot_list_shown);
    EXPECT_FALSE(command_state(CommandId::PlotList, app, view).checked);

    EXPECT_TRUE(command_state(CommandId::FramesView, app, view).checked);
    run(CommandId::FramesView);
    EXPECT_FALSE(view.frames.shown);
    EXPECT_FALSE(command_state(CommandId::FramesView, app, view).checked);

    // Cursors on: A and B inside the shown range, a third apart; off: both gone.
    EXPECT_FALSE(command_state(CommandId::Cursors, app, view).checked);
    run(CommandId::Cursors);
    // The range 3 to 9 is 6 s long and a third of it is 2 s, which puts A at 3 + 2 = 5 and B at 9
    // - 2 = 7.
    EXPECT_EQ(view.cursors.a, 5.0);
    EXPECT_EQ(view.cursors.b, 7.0);
    EXPECT_TRUE(command_state(CommandId::Cursors, app, view).checked);
    view.cursors.a.reset();  // one placed by a key still counts as on
    EXPECT_TRUE(command_state(CommandId::Cursors, app, view).checked);
    // With only B left the command counts as on, so running it clears B and does not place A
    // again.
    run(CommandId::Cursors);
    EXPECT_FALSE(view.cursors.a);
    EXPECT_FALSE(view.cursors.b);
}

// Two commands on one key would both run; a menu entry with another key than the one bound
// would lie.
TEST(WindowCommandTable, EveryCommandHasOneRowAndEveryBoundKeyOneCommand) {
    std::set<CommandId> ids;
    std::set<std::pair<int, int>> chords;
    for (const WindowCommand& command : window_commands()) {
        EXPECT_TRUE(ids.insert(command.id).second) << command.label;
        // Compares addresses: the lookup must return the table's own row, and a duplicate id would
        // make it return another one.
        EXPECT_EQ(&window_command(command.id), &command);
        // Key 0 means no key is bound. Without this skip, two such commands would both insert the
        // same chord and fail as duplicates.
        if (command.key.key == 0) continue;
        EXPECT_TRUE(chords.insert({command.key.key, command.key.mods}).second) << command.label;
        // Must end the test on null, since the comparison below reads the text.
        ASSERT_NE(command.shortcut, nullptr) << command.label;
        // The expected text is built from the binding itself: Ctrl with the key 'S' gives
        // "Ctrl+S". Only Ctrl is spelled out, and the key code is taken as a character.
        std::string expected = (command.key.mods & ImGuiKeyModFlags_Ctrl) ? "Ctrl+" : "";
        expected += static_cast<char>(command.key.key);
        EXPECT_EQ(command.shortcut, expected) << command.label;
    }
    // Relies on PageDown being the last id and on ids counting up from 0 without gaps. An id added
    // after it has to take its place here, or a missing row for it would go unnoticed.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(CommandId::PageDown) + 1);
}

}  // namespace
}  // namespace trovoplotter
