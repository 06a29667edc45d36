// The menu bar driven as the window drives it: input queued as GLFW delivers it, a pointer moved
// over an entry, pressed and released with still frames in between, or all of it between two
// frames.
#include "frame_driver.hpp"

#include <trovoplotter/core/testing/app_fixture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trovoplotter {
namespace {

using testing::FrameDriver;
using ::testing::HasSubstr;
using ::testing::Not;

// Every MenuBar test runs once per value: with the move, the press and the release each queued
// alone and frames run in between, or with the whole click handed to tap_click.
enum class Clicking { WithStillFrames, InOneFrame };

// Fixture that works the menus through the pointer. The helpers build on each other: search moves
// the pointer until a condition holds, open_menu and the entry lookups use it to find a position,
// click acts there, and choose chains them. What is open or hovered is read from ImGui's own
// context, so the pointer stays wherever the last helper left it.
class MenuBar : public testing::AppFixture, public ::testing::WithParamInterface<Clicking> {
protected:
    // open_menu looks the bar up by window name, and ImGui knows a window only once a frame has
    // begun it.
    void SetUp() override { ui.frame(); }

    // A left click at `at` through the input queue, the way the window hands it over.
    void click(ImVec2 at) {
        if (GetParam() == Clicking::InOneFrame) {
            ui.tap_click(at);
        } else {
            // Each step is taken by the queue before the next is pushed, so the entry is already
            // hovered when the press arrives, and the button is held over several frames before
            // its release.
            ui.input.push(PointerMoveEvent{at});
            ui.frames_until_input_taken();
            ui.frame();
            ui.frame();
            ui.input.push(MouseButtonEvent{0, true});
            ui.frames_until_input_taken();
            ui.frame();
            ui.frame();
            ui.input.push(MouseButtonEvent{0, false});
            ui.frames_until_input_taken();
        }
        ui.frame();
    }

    // Moves the pointer over `w` row by row until `found` holds.
    std::optional<ImVec2> search(const ImGuiWindow* w, const std::function<bool()>& found) {
        // Accepting null lets entry_with_tooltip pass innermost_popup() on unchecked: with no menu
        // open the search simply finds nothing.
        if (!w) return std::nullopt;
        const ImRect area = w->Rect();
        for (float y = area.Min.y + 3.0f; y < area.Max.y; y += 3.0f) {
            // The columns are 24 pixels apart and stop 200 pixels from the left edge: in a window
            // 100 wide at x = 0 the pointer tries 12, 36, 60 and 84. An item narrower than a step
            // can fall between two columns.
            for (float x = area.Min.x + 12.0f; x < area.Max.x && x < area.Min.x + 200.0f;
                 x += 24.0f) {
                ui.move_to(ImVec2(x, y));
                // The pointer is left on the hit, so a caller can go on to read the hover state or
                // the tooltip of what was found.
                if (found()) return ImVec2(x, y);
            }
        }
        return std::nullopt;
    }

    static bool hovered(ImGuiID id) { return ImGui::GetCurrentContext()->HoveredId == id; }

    // Opens the menu `title` of the bar.
    void open_menu(const char* title) {
        ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
        ASSERT_NE(bar, nullptr);
        // Rebuilds the id ImGui gives the menu: the window's id seeds the hash of "##menubar", and
        // that seeds the hash of the title. The title must therefore match the drawn label
        // exactly.
        const ImGuiID id = ImHashStr(title, 0, ImHashStr("##menubar", 0, bar->ID));
        const auto at = search(bar, [&] { return hovered(id); });
        // A failed ASSERT leaves only this helper, not the test. When choose carries on with no
        // popup open, entry returns nullopt and its own ASSERT stops it.
        ASSERT_TRUE(at) << title << " not found in the menu bar";
        click(*at);
        ASSERT_NE(innermost_popup(), nullptr) << title << " did not open";
        ui.frame();  // a menu that sizes itself to its content has its size from its second frame
    }

    static ImGuiWindow* innermost_popup() {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        // The last popup on the stack is the deepest, so once a submenu is open the entry lookups
        // search that submenu and not its parent.
        return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
    }

    // Where the entry `label` of the innermost open menu is (ImGui marks a disabled item hovered
    // too, without acting on it).
    std::optional<ImVec2> entry(const char* label) {
        ImGuiWindow* menu = innermost_popup();
        if (!menu) return std::nullopt;
        // The menu's id is the direct seed here, which fits entries submitted with nothing else
        // pushed on the menu's id stack.
        const ImGuiID id = ImHashStr(label, 0, menu->ID);
        return search(menu, [&] { return hovered(id); });
    }

    // Where the pointer shows `tooltip` over the innermost open menu.
    std::optional<ImVec2> entry_with_tooltip(const std::string& tooltip) {
        return search(innermost_popup(), [&] {
            // This searches the text of the whole screen, so the tooltip must be wording that
            // shows nowhere else.
            return FrameDriver::screen_text().find(FrameDriver::on_screen(tooltip)) !=
                   std::string::npos;
        });
    }

    void choose(const char* menu, const char* label) {
        open_menu(menu);
        const auto at = entry(label);
        ASSERT_TRUE(at) << label << " not found or disabled";
        click(*at);
        // entry finds disabled entries too. Clicking one leaves the menu open, so this check is
        // what tells a real choice from a click without effect.
        EXPECT_EQ(innermost_popup(), nullptr) << "the menu closes once an entry is chosen";
    }

    void show_demo_log() {
        ::testing::internal::CaptureStderr();
        // Both commands go into one frame; the log is then decoded as a job, which has to finish
        // before a test can rely on its data.
        ui.frame({LoadDbc{testing::demo_dbc}, AddAsc{write("engine.asc", testing::tiny_log)}});
        ui.frames_until_job_done();
        ::testing::internal::GetCapturedStderr();
        ui.frame();
    }

    FrameDriver ui;
};

TEST_P(MenuBar, ExportCsvIsDisabledWithoutALogAndSaysWhy) {
    open_menu("File");
    const auto at = entry("Export CSV\u2026");
    ASSERT_TRUE(at);
    EXPECT_TRUE(ImGui::GetCurrentContext()->HoveredIdDisabled);
    ui.frame();  // a tooltip is drawn from its second frame
    EXPECT_THAT(FrameDriver::screen_text(),
                HasSubstr(FrameDriver::on_screen("Needs a shown log: open one first.")))
        << "the reason shows over the disabled entry";
    // The click must leave no trace on either path: no save dialog asked for and no command queued
    // for the plot panel.
    click(*at);
    EXPECT_TRUE(ui.dialog.saves.empty());
    EXPECT_FALSE(ui.view.plot_panel.queued_command);
}

TEST_P(MenuBar, LoadDbcAsksForADatabaseAndLoadsIt) {
    // The answer has to be in place before the entry is chosen, because the dialog is asked during
    // the frames that choose runs.
    ui.dialog.answers = {testing::demo_dbc};
    choose("File", "Load DBC\u2026");
    ASSERT_EQ(ui.dialog.filters.size(), 1u);
    EXPECT_EQ(ui.dialog.filters[0], (std::vector<FileFilter>{{"DBC files", {"dbc"}}}));
    ASSERT_EQ(ui.app.databases.size(), 1u);
    EXPECT_EQ(ui.app.databases[0].path, testing::demo_dbc);
    EXPECT_EQ(ui.app.recent_files.databases,
              (std::vector<std::filesystem::path>{testing::demo_dbc}));
}

TEST_P(MenuBar, SessionEntriesAskForTheirFiles) {
    // No answer is prepared, so this part checks only that the dialog was asked and with which
    // extension.
    choose("File", "Open session\u2026");
    ASSERT_EQ(ui.dialog.filters.size(), 1u);
    ASSERT_FALSE(ui.dialog.filters[0].empty());
    EXPECT_EQ(ui.dialog.filters[0][0].extensions, (std::vector<std::string>{"trovo"}));

    show_demo_log();
    const auto saved = dir_ / "drive.trovo";
    ui.dialog.answers = {saved};
    choose("File", "Save session\u2026");
    ASSERT_EQ(ui.dialog.saves.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(ui.app.recent_files.sessions, (std::vector<std::filesystem::path>{saved}));
    // The request has been carried out by now, not left waiting in the view.
    EXPECT_TRUE(ui.view.session_requests.empty());
}

TEST_P(MenuBar, ViewFramesViewHidesAndShowsTheFrames) {
    show_demo_log();
    ASSERT_TRUE(FrameDriver::drawn("frames_panel"));
    choose("View", "Frames view");
    EXPECT_FALSE(ui.view.frames.shown);
    ui.frame();
    EXPECT_FALSE(FrameDriver::drawn("frames_panel"));
    choose("View", "Frames view");
    EXPECT_TRUE(ui.view.frames.shown);
}

TEST_P(MenuBar, ViewPlotListHidesTheListAndGivesTheTabsItsRoom) {
    // Measured while the list is still shown, as the base for the growth of more than 100 pixels
    // expected below.
    const float tabs_height = FrameDriver::window("tab_area")->Size.y;
    choose("View", "Plot list");
    EXPECT_FALSE(ui.view.plot_list_shown);
    ui.frame();
    EXPECT_FALSE(FrameDriver::drawn("plot_list_panel"));
    EXPECT_GT(FrameDriver::window("tab_area")->Size.y, tabs_height + 100.0f);
}

TEST_P(MenuBar, RecentFilesOpenWhatTheyNameAndGreyOutWhatIsGone) {
    const auto log = write("engine.asc", testing::tiny_log);
    // Never written to disk, unlike the other two, so its entry is the one that must be greyed
    // out.
    const auto gone = dir_ / "gone.asc";
    const auto session = dir_ / "work.session";
    write("work.session", "");
    note_recent(ui.app.recent_files, RecentKind::Log, gone);
    note_recent(ui.app.recent_files, RecentKind::Log, log);
    note_recent(ui.app.recent_files, RecentKind::Session, session);

    // Choosing an entry closes the menus, so each round opens File and Recent afresh. The number
    // marks the log's round, which also tries the missing file.
    for (const auto& [path, kind] : {std::pair{log, 0}, std::pair{session, 1}}) {
        open_menu("File");
        const auto recent = entry("Recent");
        ASSERT_TRUE(recent);
        click(*recent);
        ui.frame();
        const auto at = entry_with_tooltip(path.string());
        ASSERT_TRUE(at) << path;
        if (kind == 0) {
            // The missing one is listed, disabled, and says so.
            EXPECT_TRUE(entry_with_tooltip("File not found"));
            const auto missing = entry_with_tooltip(gone.string());
            ASSERT_TRUE(missing);
            click(*missing);
            EXPECT_TRUE(ui.app.asc_files.empty()) << "a missing file cannot be chosen";
            EXPECT_NE(innermost_popup(), nullptr);
            const auto again = entry_with_tooltip(path.string());
            ASSERT_TRUE(again);
            click(*again);
            ui.frames_until_job_done();  // the decoding modal holds the window meanwhile
        } else {
            click(*at);
        }
    }
    // Exactly one log: the click on the missing entry added nothing.
    EXPECT_EQ(ui.app.asc_files, (std::vector<std::filesystem::path>{log}));
    EXPECT_EQ(ui.app.selected_file, 0u);
    EXPECT_TRUE(ui.app.active_data) << "a recent log is shown";
    // The recent session is opened (it is empty, so the message line says why it does not open).
    ASSERT_FALSE(ui.app.messages.empty());
    EXPECT_THAT(ui.app.messages.back().text, HasSubstr("work.session"));
}

TEST_P(MenuBar, TheBarSitsAboveTheWindowAndEveryEntryShowsItsShortcut) {
    const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
    const ImGuiWindow* side = FrameDriver::window("side_panel");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(bar->Pos.y, 0.0f);
    EXPECT_GE(side->Pos.y, bar->Pos.y + bar->Size.y) << "nothing under the bar";

    open_menu("File");
    const std::string file = FrameDriver::screen_text();
    for (const char* text :
         {"Ctrl+O", "Ctrl+Shift+O", "Ctrl+Shift+S", "Ctrl+E", "Ctrl+S", "Ctrl+Q"})
        EXPECT_THAT(file, HasSubstr(FrameDriver::on_screen(text)));

    // Clicks away from the menu, near the right edge at half height, to close File before Help is
    // opened. On an 800 by 600 display that is (780, 300).
    click(ImVec2(ImGui::GetIO().DisplaySize.x - 20.0f, ImGui::GetIO().DisplaySize.y / 2.0f));
    choose("Help", "Keyboard shortcuts");
    EXPECT_TRUE(ui.view.shortcuts_shown);
    const std::string shortcuts = ui.frame_text();
    // Shortcut and action are matched as one run of text, so a shortcut listed beside the wrong
    // action fails.
    EXPECT_THAT(shortcuts, HasSubstr(FrameDriver::on_screen("Ctrl+EExport CSV")));
    EXPECT_THAT(shortcuts, HasSubstr(FrameDriver::on_screen("FFrames view")));
    EXPECT_THAT(shortcuts, HasSubstr(FrameDriver::on_screen("Ctrl+Shift+SSave session")));

    choose("Help", "About trovoplotter");
    EXPECT_THAT(ui.frame_text(), HasSubstr(FrameDriver::on_screen("trovoplotter " TROVO_VERSION)));
}

INSTANTIATE_TEST_SUITE_P(Clicks, MenuBar,
                         ::testing::Values(Clicking::WithStillFrames, Clicking::InOneFrame),
                         [](const auto& param_info) {
                             // The returned name becomes the end of the test's name, as in
                             // Clicks/MenuBar.LoadDbcAsksForADatabaseAndLoadsIt/InOneFrame.
                             // GoogleTest requires these names to be unique and free of spaces.
                             return param_info.param == Clicking::InOneFrame ? "InOneFrame"
                                                                             : "WithStillFrames";
                         });

}  // namespace
}  // namespace trovoplotter
