// The tree view driven through real ImGui frames: selection, activation, open state, keys,
// context menus, drag and drop, and clipping of large trees.
#include "tree_view_test_support.hpp"

#include <widgets/tree_view.hpp>

#include <imgui_internal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using widgets::TreeDropPosition;
using widgets::TreeReport;
using widgets::testing::HeadlessImGui;
using widgets::testing::Modifiers;
using Ids = std::vector<std::uint64_t>;
using Kind = TreeDropPosition::Kind;

// A plot-list-like tree; rows as drawn while every directory is open:
// 0 Plots / 1 Plot A / 2 a1 / 3 a2 / 4 a3 / 5 Plot B / 6 b1 / 7 Plot C (empty)
constexpr std::uint64_t root = 1;
// The ids need all 64 bits: cut to the lower 32, plot_a would be 1 and collide with root.
constexpr std::uint64_t plot_a = 0x4000000000000001;
constexpr std::uint64_t plot_b = 0x4000000000000002;
constexpr std::uint64_t plot_c = 0x4000000000000003;
constexpr std::uint64_t a1 = 0x8000000000000010;
constexpr std::uint64_t a2 = 0x8000000000000011;
constexpr std::uint64_t a3 = 0x8000000000000012;
constexpr std::uint64_t b1 = 0x8000000000000020;

// Draws the same small tree each frame and gathers what the view reports. A test aims at rows with
// at() and arrow(), drives input through imgui, then takes the reports by type. Reports pile up
// over frames until they are taken, so a test drops those of its preparation before it checks the
// next step.
class TreeViewTest : public ::testing::Test {
protected:
    // The content refers to members declared below, which are all initialised before this body
    // runs. The frame at the end sets origin, which at() and arrow() need before the first click.
    TreeViewTest() {
        imgui.set_content([this] {
            origin = ImGui::GetCursorScreenPos();
            widgets::TreeView view;
            build(view);
            // The settings are read anew each frame, so a test can change them between two frames.
            for (auto& report : view.show("tree", settings)) reports.push_back(std::move(report));
        });
        imgui.frame();
    }

    // The tree is described from scratch each frame, and a reported move changes nothing in it, so
    // row numbers stay valid after a drop. The options point to the menus held by the fixture,
    // which outlive the view.
    void build(widgets::TreeView& view) {
        const widgets::TreeNodeOptions plot{.accepts_drops = true, .activatable = true, .context_menu = &plot_menu};
        const widgets::TreeNodeOptions series{.accepts_drops = false, .activatable = true, .context_menu = &series_menu};
        // The root gets neither activation nor a menu, which the double click and right click
        // tests rely on.
        view.begin_directory(root, "Plots", {.accepts_drops = true});
        view.begin_directory(plot_a, "Plot A", plot);
        if (show_a1) view.leaf(a1, "a1", series);
        view.leaf(a2, "a2", series);
        view.leaf(a3, "a3", series);
        view.end_directory();
        view.begin_directory(plot_b, "Plot B", plot);
        view.leaf(b1, "b1", series);
        view.end_directory();
        view.begin_directory(plot_c, "Plot C", plot);
        view.end_directory();
        view.end_directory();
    }

    // Rows are counted as they are drawn now, so closing a directory or hiding a1 shifts the ones
    // below. A fraction of 0 is the top of the row and 1 its bottom: at(4, 0.3f) lies 4.3 row
    // heights below origin.
    ImVec2 at(int row, float fraction = 0.5f) const {
        const float height = widgets::tree_view_row_height();
        return ImVec2(origin.x + 120.0f, origin.y + (static_cast<float>(row) + fraction) * height);
    }
    // The open/close arrow of a directory at `depth`.
    ImVec2 arrow(int row, int depth) const {
        // Each level is indented by one IndentSpacing, so the arrow of Plot A, at depth 1, is
        // aimed at one indent plus 6 to the right of origin.
        return ImVec2(origin.x + static_cast<float>(depth) * ImGui::GetStyle().IndentSpacing + 6.0f, at(row).y);
    }

    // Removes the reports of type T and returns them in order, leaving the other types for a later
    // call. A second call returns nothing until new reports come in.
    template <class T>
    std::vector<T> taken() {
        std::vector<T> found;
        std::vector<TreeReport> others;
        for (auto& report : reports) {
            if (auto* r = std::get_if<T>(&report))
                found.push_back(std::move(*r));
            else
                others.push_back(std::move(report));
        }
        reports = std::move(others);
        return found;
    }
    // One list per selection report, oldest first. Calling it without using the result discards
    // the reports so far.
    std::vector<Ids> selections() {
        std::vector<Ids> lists;
        for (const auto& changed : taken<widgets::TreeSelectionChanged>()) lists.push_back(changed.selected);
        return lists;
    }
    // Like selections(), one list per activation, and the reports are used up.
    std::vector<Ids> activations() {
        std::vector<Ids> lists;
        for (const auto& activated : taken<widgets::TreeActivated>()) lists.push_back(activated.nodes);
        return lists;
    }

    // Declared first, so it is destroyed after the members its content refers to.
    HeadlessImGui imgui;
    widgets::TreeViewSettings settings{.drag_and_drop = true};
    ImVec2 origin;
    bool show_a1 = true;
    std::vector<TreeReport> reports;
    std::vector<std::uint64_t> menu_calls;
    // Centre of the button when the menu was last drawn, empty until a menu has been open.
    std::optional<ImVec2> menu_button;
    std::vector<std::uint64_t> menu_choices;
    // Runs whenever an open menu is drawn, so menu_calls grows with each such frame, while
    // menu_choices grows only on a press of the button. The rectangle read at the end is that of
    // the button, the last item drawn.
    const widgets::TreeContextMenu series_menu = [this](std::uint64_t id) {
        menu_calls.push_back(id);
        if (ImGui::Button("Remove")) {
            menu_choices.push_back(id);
            ImGui::CloseCurrentPopup();
        }
        menu_button = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                             (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
    };
    // Must stay below series_menu, from which it is initialised. Both record into the same lists.
    const widgets::TreeContextMenu plot_menu = series_menu;
};

// An empty list in reported differs from none: it expects a report that the selection is now
// empty, as when ctrl+click removes the last node.
struct ClickStep {
    int row;
    Modifiers modifiers;
    std::optional<Ids> reported;  // none: no selection report expected
};

// The steps build on each other, so each expected list depends on the clicks before it.
struct SelectionCase {
    const char* name;
    std::vector<ClickStep> steps;
};

TEST_F(TreeViewTest, ClicksSelectLikeAFileManager) {
    const Modifiers ctrl{.ctrl = true};
    const Modifiers shift{.shift = true};
    const Modifiers ctrl_shift{.ctrl = true, .shift = true};
    // Shift keeps the start of the range: after a click on row 2, shift on row 6 selects rows 2 to
    // 6, and shift on row 3 then selects only rows 2 and 3. A ctrl+click moves the start, so ctrl
    // on row 3 and ctrl+shift on row 5 add rows 3 to 5 to the root. Lists come in tree order,
    // whichever way the range was made.
    const std::vector<SelectionCase> cases = {
        {"click selects one, again changes nothing, another replaces it",
         {{2, {}, Ids{a1}}, {2, {}, std::nullopt}, {6, {}, Ids{b1}}}},
        {"ctrl+click adds and removes", {{2, {}, Ids{a1}}, {6, ctrl, Ids{a1, b1}}, {2, ctrl, Ids{b1}}, {6, ctrl, Ids{}}}},
        {"shift+click selects the shown range from the last click",
         {{2, {}, Ids{a1}}, {6, shift, Ids{a1, a2, a3, plot_b, b1}}, {3, shift, Ids{a1, a2}}}},
        {"shift+click upwards", {{6, {}, Ids{b1}}, {4, shift, Ids{a3, plot_b, b1}}}},
        {"ctrl+shift adds the range", {{0, {}, Ids{root}}, {3, ctrl, Ids{root, a2}}, {5, ctrl_shift, Ids{root, a2, a3, plot_b}}}},
        {"shift+click without an earlier click selects one", {{3, shift, Ids{a2}}}},
        {"click on a member of a multiple selection keeps only it",
         {{2, {}, Ids{a1}}, {4, shift, Ids{a1, a2, a3}}, {3, {}, Ids{a2}}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The expected lists assume nothing selected and no earlier click.
        imgui.reset();
        for (const auto& step : test.steps) {
            imgui.click(at(step.row), step.modifiers);
            // Taken after each step, so a list belongs to this click alone, and exactly one report
            // is allowed.
            const auto lists = selections();
            if (step.reported) {
                EXPECT_THAT(lists, ::testing::ElementsAre(*step.reported)) << "row " << step.row;
            } else {
                EXPECT_TRUE(lists.empty()) << "row " << step.row;
            }
        }
    }
}

TEST_F(TreeViewTest, ClosedDirectoriesHideTheirRowsAndRangesSkipThem) {
    imgui.click(arrow(1, 1));  // close Plot A: the click on its arrow selects nothing
    EXPECT_TRUE(selections().empty());
    // Rows now: 0 Plots / 1 Plot A / 2 Plot B / 3 b1 / 4 Plot C
    imgui.click(at(1));
    // From row 1 to row 3 the range passes Plot B but not a1 to a3, which have no rows while Plot
    // A is closed.
    imgui.click(at(3), {.shift = true});
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{plot_a}, Ids{plot_a, plot_b, b1}));

    imgui.click(arrow(1, 1));  // open again: a1 is back on row 2
    // Row 2 was Plot B while Plot A was closed, so getting a1 shows that it opened.
    imgui.click(at(2));
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{a1}));
}

TEST_F(TreeViewTest, SelectionAndOpenStateSurviveANodeLeavingAndComingBack) {
    imgui.click(at(2));  // a1
    selections();

    show_a1 = false;  // a filter hides a1 for a while: the report lists only the nodes given
    imgui.frame();
    imgui.click(at(5), {.ctrl = true});  // b1 is on row 5 now
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{b1}));

    show_a1 = true;
    imgui.frame();
    // Removing b1 brings out what the view remembered: a1 was left out of the last report but
    // stayed selected.
    imgui.click(at(6), {.ctrl = true});  // deselect b1: a1 is still selected
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{a1}));

    imgui.click(arrow(1, 1));  // close Plot A, then let a1 leave and come back
    show_a1 = false;
    imgui.frame();
    show_a1 = true;
    imgui.frame();
    // Row 2 tells the two states apart: it is Plot B while Plot A is closed, and a1 if it had
    // opened again.
    imgui.click(at(2));
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{plot_b})) << "Plot A is still closed";
}

TEST_F(TreeViewTest, ViewsWithDifferentIdsKeepSeparateStates) {
    std::vector<TreeReport> other_reports;
    // Replaces the content set by the fixture. Both views hold the same node ids, so only the
    // names given to show() keep their states apart, and origin belongs to the first one.
    imgui.set_content([&] {
        origin = ImGui::GetCursorScreenPos();
        widgets::TreeView first;
        build(first);
        for (auto& report : first.show("first")) reports.push_back(std::move(report));
        widgets::TreeView second;
        build(second);
        for (auto& report : second.show("second")) other_reports.push_back(std::move(report));
    });
    imgui.click(arrow(1, 1));  // closes Plot A in the first view only
    imgui.click(at(2));        // first view: Plot B
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{plot_b}));
    EXPECT_TRUE(other_reports.empty());
}

TEST_F(TreeViewTest, DoubleClickActivatesOrOpensAndCloses) {
    imgui.double_click(at(3));
    EXPECT_THAT(activations(), ::testing::ElementsAre(Ids{a2}));
    // One report for two clicks, as the second click finds a2 already selected.
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{a2}));

    imgui.double_click(at(0));  // the root cannot be activated: it closes instead
    EXPECT_TRUE(activations().empty());
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{root}));
    imgui.click(at(1));  // nothing below the root any more
    EXPECT_TRUE(selections().empty());
    imgui.double_click(at(0));
    // The root was still selected, so opening it reports no selection and this click gives the
    // only one.
    imgui.click(at(1));
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{plot_a}));
}

TEST_F(TreeViewTest, KeysMoveTheSelectionWhileTheViewHasFocus) {
    imgui.key(ImGuiKey_DownArrow);  // never clicked: no focus
    EXPECT_TRUE(selections().empty());

    // The click gives the view the focus that the keys need, and its own report is dropped.
    imgui.click(at(2));
    selections();
    imgui.key(ImGuiKey_DownArrow);
    imgui.key(ImGuiKey_DownArrow, {.shift = true});
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{a2}, Ids{a2, a3}));

    imgui.key(ImGuiKey_Enter);
    EXPECT_THAT(activations(), ::testing::ElementsAre(Ids{a2, a3}));

    imgui.key(ImGuiKey_LeftArrow);  // from a leaf to its directory
    imgui.key(ImGuiKey_LeftArrow);  // closes it
    imgui.key(ImGuiKey_DownArrow);  // past the hidden leaves
    // Three keys but two reports: the first Left goes from a3 to Plot A, the second only closes
    // it, and Down then reaches Plot B.
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{plot_a}, Ids{plot_b}));
    imgui.key(ImGuiKey_UpArrow);
    imgui.key(ImGuiKey_RightArrow);  // opens Plot A
    imgui.key(ImGuiKey_RightArrow);  // to its first child
    imgui.key(ImGuiKey_End);
    // Opening Plot A reports nothing, so four keys give three lists. End goes to the last row,
    // Plot C.
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{plot_a}, Ids{a1}, Ids{plot_c}));

    // The tree has eight rows at most, so row 12 is below it. The click there takes the focus
    // away, and Home has no effect.
    imgui.click(ImVec2(at(0).x, at(12).y));  // empty space of the window below the tree
    imgui.key(ImGuiKey_Home);
    EXPECT_TRUE(selections().empty());
}

TEST_F(TreeViewTest, RightClickOpensTheNodesMenuWithoutSelecting) {
    imgui.click(at(3), {}, 1);
    ASSERT_FALSE(menu_calls.empty());
    EXPECT_EQ(menu_calls.back(), a2);
    EXPECT_TRUE(selections().empty());
    ASSERT_TRUE(menu_button.has_value());

    imgui.click(*menu_button);
    EXPECT_THAT(menu_choices, ::testing::ElementsAre(a2));
    EXPECT_TRUE(selections().empty());
    // A menu still open would add its id again in the next frame.
    menu_calls.clear();
    imgui.frame();
    EXPECT_TRUE(menu_calls.empty()) << "the menu closes after a choice";

    imgui.click(at(0), {}, 1);  // the root has no menu
    EXPECT_TRUE(menu_calls.empty());
}

// Without an expected move, the drop must report none. Before and After name the sibling they
// refer to, while AtStart and AtEnd carry 0.
struct DropCase {
    const char* name;
    int from_row;
    int to_row;
    float fraction;  // where in the target row the pointer is released
    std::optional<widgets::TreeMoved> expected;
};

TEST_F(TreeViewTest, DropsGoOnlyIntoDirectoriesThatAcceptThem) {
    using widgets::TreeMoved;
    // The height in the target row chooses the place. A leaf is split into halves, so 0.3 on a3
    // means before it and 0.7 after it. A directory has an edge at top and bottom and a middle
    // that means into it: 0.1, 0.9 and 0.5. Its bottom edge means its start if it shows children,
    // else the place after it. Putting a1 before a2 is reported although the order would stay the
    // same.
    const std::vector<DropCase> cases = {
        {"upper half of a leaf: before it", 2, 4, 0.3f, TreeMoved{{a1}, plot_a, {Kind::Before, a3}}},
        {"lower half of a leaf: after it", 2, 4, 0.7f, TreeMoved{{a1}, plot_a, {Kind::After, a3}}},
        {"middle of a directory: into it, at the end", 2, 5, 0.5f, TreeMoved{{a1}, plot_b, {Kind::AtEnd, 0}}},
        {"top of a directory: before it", 2, 5, 0.1f, TreeMoved{{a1}, root, {Kind::Before, plot_b}}},
        {"bottom of an open directory: at its start", 2, 5, 0.9f, TreeMoved{{a1}, plot_b, {Kind::AtStart, 0}}},
        {"bottom of an empty directory: after it", 2, 7, 0.9f, TreeMoved{{a1}, root, {Kind::After, plot_c}}},
        {"a directory onto the root", 5, 0, 0.5f, TreeMoved{{plot_b}, root, {Kind::AtEnd, 0}}},
        {"a directory before the first one", 5, 1, 0.1f, TreeMoved{{plot_b}, root, {Kind::Before, plot_a}}},
        {"a leaf beside itself", 3, 3, 0.2f, std::nullopt},
        {"a directory into its own contents", 1, 3, 0.5f, std::nullopt},
        {"a directory onto itself", 1, 1, 0.5f, std::nullopt},
        {"a leaf before its next sibling", 2, 3, 0.3f, TreeMoved{{a1}, plot_a, {Kind::Before, a2}}},
        {"the root anywhere", 0, 7, 0.5f, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        imgui.reset();
        // Sideways as well, so a drop on the pressed row itself still passes the drag threshold.
        const ImVec2 to = at(test.to_row, test.fraction);
        imgui.drag(at(test.from_row), ImVec2(to.x + 40.0f, to.y));
        // The press selects too, and those reports are left in place here.
        const auto moves = taken<TreeMoved>();
        if (!test.expected) {
            EXPECT_TRUE(moves.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].dragged, test.expected->dragged);
        EXPECT_EQ(moves[0].target, test.expected->target);
        EXPECT_EQ(moves[0].position, test.expected->position);
    }
}

TEST_F(TreeViewTest, DraggingASelectedNodeDragsTheWholeSelection) {
    imgui.click(at(6));                   // b1
    imgui.click(at(2), {.ctrl = true});   // a1
    selections();
    // The press on b1 must not narrow the selection to it, as a plain click would, or a1 would
    // stay behind.
    imgui.drag(at(6), at(7));             // from b1 into Plot C
    const auto moves = taken<widgets::TreeMoved>();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].dragged, (Ids{a1, b1}));  // tree order
    EXPECT_EQ(moves[0].target, plot_c);
    EXPECT_TRUE(selections().empty()) << "a drag keeps the selection";

    imgui.drag(at(3), at(7));  // a2 is not selected: it goes alone
    const auto alone = taken<widgets::TreeMoved>();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].dragged, Ids{a2});
}

TEST_F(TreeViewTest, EscapeOrASwitchedOffViewMeansNoMove) {
    // The input is set by hand because Escape has to come between the movement and the release,
    // while the button is still down.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at(2);
    io.MouseDown[0] = true;
    imgui.frame();
    imgui.move_to(at(5));
    io.KeysDown[ImGuiKey_Escape] = true;
    // The view must see Escape in a frame of its own before the button goes up.
    imgui.frame();
    io.KeysDown[ImGuiKey_Escape] = false;
    io.MouseDown[0] = false;
    imgui.frame();
    EXPECT_TRUE(taken<widgets::TreeMoved>().empty());
    // The press had already selected a1, and cancelling the drag does not undo that.
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{a1}));

    settings.drag_and_drop = false;
    imgui.pause();
    imgui.drag(at(3), at(5));
    EXPECT_TRUE(taken<widgets::TreeMoved>().empty());
    EXPECT_THAT(selections(), ::testing::ElementsAre(Ids{a2})) << "the press still selects";
}

// Only the rows inside the visible range are drawn, and scrolling reaches the far end.
TEST(TreeViewLargeTest, DrawsOnlyVisibleRows) {
    HeadlessImGui imgui;
    int leaves = 0;  // rows
    int vertices = 0;
    bool scroll_to_end = false;
    std::vector<TreeReport> reports;
    std::string drawn_text;
    ImVec2 child_max;
    imgui.set_content([&] {
        ImGui::BeginChild("scroll", ImVec2(300.0f, 400.0f));
        // ImGui applies this scroll position when the window next begins, and the maximum comes
        // from the content size of an earlier frame.
        if (scroll_to_end) ImGui::SetScrollY(ImGui::GetScrollMaxY());
        // Empty directories: each drawn row adds an arrow, which the draw list does not clip by itself.
        widgets::TreeView view;
        for (int i = 0; i < leaves; ++i) {
            view.begin_directory(100 + static_cast<std::uint64_t>(i), "message " + std::to_string(i));
            view.end_directory();
        }
        // The difference in vertices before and after show() counts what the tree alone has drawn.
        const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::LogToBuffer();
        for (auto& report : view.show("big")) reports.push_back(std::move(report));
        // Read before LogFinish(), which empties the buffer.
        drawn_text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size - before;
        // The bottom right corner of the scrolled area, used to aim at the last row.
        child_max = ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                           ImGui::GetWindowPos().y + ImGui::GetWindowSize().y);
        ImGui::EndChild();
    });
    leaves = 100;
    imgui.frame();
    // The tree of 100 rows sets the limit: 2000 times as many rows may not add a vertex.
    const int small_tree = vertices;
    leaves = 200000;
    imgui.frame();
    EXPECT_GT(small_tree, 0);
    EXPECT_LE(vertices, small_tree);

    scroll_to_end = true;
    imgui.frame();
    scroll_to_end = false;
    // The frame before only asked for the scroll, so this one is the first drawn at the end.
    imgui.frame();
    EXPECT_GT(vertices, 0);
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("message 199999"));
    // The numbers have no leading zeros, so this text can only match the very first row.
    EXPECT_THAT(drawn_text, ::testing::Not(::testing::HasSubstr("message 0")));
    // Half a row above the bottom edge, which is the middle of the last row once scrolled to the
    // end.
    imgui.click(ImVec2(child_max.x - 150.0f, child_max.y - 0.5f * widgets::tree_view_row_height()));
    // Drawing and scrolling report nothing, so the click gives the only report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<widgets::TreeSelectionChanged>(reports[0]).selected, Ids{100 + 199999});
}

}  // namespace
