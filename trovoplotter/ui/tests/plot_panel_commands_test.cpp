// The plot panel's keys, menu and export commands through the frame loop, with input as the
// window delivers it: still frames between press and release.
#include "frame_driver.hpp"
#include "speed_plot.hpp"

#include <trovoplotter/core/testing/scratch_directory.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace trovoplotter {
namespace {

using testing::FrameDriver;

// Runs the whole frame loop on a plot of Speed over time and checks what keys, the right-click
// menu and the save dialogs do to the view's cursors, the written CSV file and the PNG request.
// SetUp draws the plot and picks two points in the central window; hover turns such a point into a
// time, and press plays a key stroke over several frames. Tests hover first and press afterwards,
// because a cursor lands at the time under the pointer. File dialogs are answered from a list
// filled beforehand.
class PlotPanelCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testing::show_speed_plot_of_a_log(ui.app);
        // ImGui knows a window only after it has been drawn, so frames must run before the lookup
        // below.
        ui.frame();
        ui.frame();
        const ImGuiWindow* central = FrameDriver::window("central");
        ASSERT_NE(central, nullptr);
        left_ = ImVec2(central->Pos.x + central->Size.x * 0.4f, central->Pos.y + central->Size.y * 0.4f);
        right_ = ImVec2(central->Pos.x + central->Size.x * 0.7f, left_.y);
    }

    // The time under the pointer once it rests at `at`.
    double hover(ImVec2 at) {
        ui.move_to(at);
        ui.move_to(at);
        EXPECT_TRUE(ui.view.hover_time) << "the pointer is not over a plot";
        // A failed EXPECT does not end the test, so an empty hover time becomes -1, which lies
        // before the data's start at 0.
        return ui.view.hover_time.value_or(-1.0);
    }
    // Takes three frames: key down, key up with Ctrl still held, then Ctrl up. The key's release
    // gets a frame of its own, so a second press of the same key counts as a new one.
    void press(int key, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[key] = true;
        ui.frame();
        io.KeysDown[key] = false;
        ui.frame();
        io.KeyCtrl = false;
        ui.frame();
    }
    // KeysDown is indexed by the backend's key codes, and KeyMap translates ImGui's Escape into
    // that index.
    void press_escape() { press(ImGui::GetIO().KeyMap[ImGuiKey_Escape]); }

    FrameDriver ui;
    ImVec2 left_, right_;
    const testing::ScratchDirectory scratch_{"trovoplotter-panel-test-"};
    // Must stay declared after scratch_, whose path it refers to: members are initialised in
    // declaration order.
    const std::filesystem::path& dir_ = scratch_.path();
};

TEST_F(PlotPanelCommands, KeysAAndBPlaceTheCursorsAtThePointerAndEscapeClearsThem) {
    EXPECT_FALSE(FrameDriver::drawn("cursor_table"));
    const double at_left = hover(left_);
    press('A');
    EXPECT_EQ(ui.view.cursors.a, at_left);
    EXPECT_FALSE(ui.view.cursors.b);
    EXPECT_TRUE(FrameDriver::drawn("cursor_table"));

    const double at_right = hover(right_);
    EXPECT_GT(at_right, at_left);
    press('B');
    EXPECT_EQ(ui.view.cursors.b, at_right);
    // The pointer still rests on the right, so if Ctrl+A did set the cursor, A would jump from
    // at_left to at_right.
    press('A', true);  // Ctrl+A is no cursor key
    EXPECT_EQ(ui.view.cursors.a, at_left);

    press_escape();
    EXPECT_FALSE(ui.view.cursors.a);
    EXPECT_FALSE(ui.view.cursors.b);
    EXPECT_FALSE(FrameDriver::drawn("cursor_table"));
}

TEST_F(PlotPanelCommands, KeysTypedIntoTheFilterFieldPlaceNoCursor) {
    ui.click_label("tab_area", "##filter");
    // With the pointer over the plot, only the field's hold on the keyboard can keep A from
    // placing a cursor. The same key at the same point works once the field is left.
    hover(left_);
    press('A');
    EXPECT_FALSE(ui.view.cursors.a);
    press_escape();  // leaves the field
    hover(left_);
    press('A');
    EXPECT_TRUE(ui.view.cursors.a);
}

TEST_F(PlotPanelCommands, TheRightClickMenuSetsACursorWhereItWasOpened) {
    const double at_right = hover(right_);
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[1] = true;
    ui.frame();
    ui.frame();
    io.MouseDown[1] = false;
    ui.frame();
    ASSERT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty()) << "no menu";
    const ImGuiWindow* menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_NE(menu, nullptr);
    // ImGui derives an entry's id from its label, seeded with the window's id, so this text must
    // match the menu's label exactly.
    const ImGuiID item = ImHashStr("Set cursor B here", 0, menu->ID);
    // Find the entry by hovering down the menu, then click it.
    std::optional<ImVec2> found;
    for (float y = menu->Pos.y + 2.0f; y < menu->Pos.y + menu->Size.y && !found; y += 3.0f) {
        ui.move_to(ImVec2(menu->Pos.x + 20.0f, y));
        if (ImGui::GetCurrentContext()->HoveredId == item) found = ImVec2(menu->Pos.x + 20.0f, y);
    }
    ASSERT_TRUE(found) << "no \"Set cursor B here\" entry";
    ui.click(*found);
    // The pointer has moved down the menu since, so B must come from the time at which the menu
    // was opened.
    EXPECT_EQ(ui.view.cursors.b, at_right);
    EXPECT_FALSE(ui.view.cursors.a);
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
}

TEST_F(PlotPanelCommands, CtrlEWritesTheVisibleRangeToTheFileTheDialogNames) {
    const std::filesystem::path out = dir_ / "speed.csv";
    // Answers are used up in order: the first Ctrl+E is cancelled, the second gets the path. Both
    // dialogs are recorded in saves.
    ui.dialog.answers = {std::nullopt, out};
    press('E', true);  // cancelled: nothing written
    EXPECT_FALSE(std::filesystem::exists(out));
    press('E', true);
    ASSERT_EQ(ui.dialog.saves.size(), 2u);
    EXPECT_EQ(ui.dialog.saves[1], "CSV files|csv|plots.csv");
    std::ifstream file(out);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // rfind with position 0 tests for a prefix. Speed equals time here, hence the rows 0,0 and
    // 10,10.
    EXPECT_EQ(text.rfind("signal,time,value\nVehicleSpeed.Speed,0,0\n", 0), 0u) << text;
    EXPECT_NE(text.find("VehicleSpeed.Speed,10,10\n"), std::string::npos) << text;
    EXPECT_TRUE(ui.app.messages.empty());

    // The folder does not exist, so the file cannot be opened, and the failure must show up as one
    // message naming the path.
    ui.dialog.answers = {dir_ / "missing" / "speed.csv"};
    press('E', true);
    ASSERT_EQ(ui.app.messages.size(), 1u);
    EXPECT_EQ(ui.app.messages[0].topic, MessageTopic::Export);
    EXPECT_NE(ui.app.messages[0].text.find("missing/speed.csv"), std::string::npos) << ui.app.messages[0].text;
}

TEST_F(PlotPanelCommands, CtrlSCapturesThePlotsFromTheFrameAfterTheDialog) {
    const std::filesystem::path out = dir_ / "plots.png";
    ui.dialog.answers = {out};
    constexpr int key_s = 'S';  // the GLFW key code, as the backend indexes KeysDown
    ImGuiIO& io = ImGui::GetIO();
    // Sets the keys by hand because press runs three frames, and the state right after the first
    // one is checked here.
    io.KeyCtrl = true;
    io.KeysDown[key_s] = true;
    ui.frame();
    EXPECT_EQ(ui.view.png_to_save, out);
    EXPECT_FALSE(ui.view.png_capture) << "the frame of the dialog is not the one saved";
    io.KeysDown[key_s] = false;
    io.KeyCtrl = false;
    // The path waits in png_to_save for one frame; this frame turns it into a capture with a
    // rectangle and clears it.
    ui.frame();
    ASSERT_TRUE(ui.view.png_capture);
    EXPECT_EQ(ui.view.png_capture->path, out);
    const ImGuiWindow* central = FrameDriver::window("central");
    EXPECT_GE(ui.view.png_capture->min.y, central->Pos.y);
    EXPECT_GT(ui.view.png_capture->max.y - ui.view.png_capture->min.y, 100.0f);
    EXPECT_GT(ui.view.png_capture->max.x - ui.view.png_capture->min.x, 100.0f);
    EXPECT_FALSE(ui.view.png_to_save);
}

}  // namespace
}  // namespace trovoplotter
