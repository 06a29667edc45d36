// The Signals tab on a real record: clicks, the filter and the context menu queue the right
// tree requests, and executing them plots and unplots.
#include "../widgets/tests/tree_view_test_support.hpp"

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/plot/series_colour.hpp>
#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/ui/signals_tab.hpp>
#include <trovoplotter/ui/view_state.hpp>
#include <widgets/tree_view.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

using widgets::testing::HeadlessImGui;

// The keys show up in the rows as "0x100" and "0x200", which the filter test searches for.
constexpr std::uint32_t engine_key = 0x100;
constexpr std::uint32_t brake_key = 0x200;
constexpr NodeId rpm = NodeId::signal(engine_key, 0);
constexpr NodeId coolant = NodeId::signal(engine_key, 1);
constexpr NodeId pressure = NodeId::signal(brake_key, 0);

dbc::Signal byte_signal(const std::string& name, const std::string& unit, std::uint64_t start_bit) {
    dbc::Signal signal;
    signal.name = name;
    signal.unit = unit;
    signal.start_bit = start_bit;
    signal.size = 8;
    return signal;
}

// Enters one message twice under the same key, as a definition in the database and as metadata
// with frames in the data set. The tree is built from the data set.
void add_message(dbc::Database& dbc, trovo::DataSet& data, std::uint32_t key, const std::string& name,
                 const std::vector<dbc::Signal>& signals, int frames) {
    dbc::Message message;
    message.name = name;
    message.id = key;
    message.size = 8;
    message.signals = signals;
    dbc.messages.push_back(message);

    trovo::MessageMetadata& metadata = data.metadata[key];
    metadata.id = key;
    metadata.name = name;
    for (const dbc::Signal& signal : signals) {
        trovo::SignalMetadata signal_metadata;
        signal_metadata.signal = signal;
        signal_metadata.name = signal.name;
        signal_metadata.unit = signal.unit;
        metadata.signals.push_back(signal_metadata);
    }
    // Frames are 0.1 s apart. Multiplying 0x0201 by i puts i in the lowest byte and 2i in the next
    // one: frame 3 carries 0x0603. The two signals of a message thus get different values.
    for (int i = 0; i < frames; ++i)
        data.frames[key].push_back(
            {0.1 * i, 0x0201u * static_cast<std::uint64_t>(i), key, 1, trovo::FrameFlags::None, 8});
}

// Rows with an empty filter: 0 "0x100  Engine" / 1 EngineRpm / 2 CoolantTemp / 3 "0x200  Brake" / 4 Pressure
class SignalsTabTest : public ::testing::Test {
protected:
    SignalsTabTest() {
        dbc::Database dbc;
        trovo::DataSet data;
        add_message(dbc, data, engine_key, "Engine", {byte_signal("EngineRpm", "rpm", 0), byte_signal("CoolantTemp", "degC", 8)}, 5);
        add_message(dbc, data, brake_key, "Brake", {byte_signal("Pressure", "bar", 0)}, 1);
        // The tree has to be built before the next line moves the data set away.
        app.tree = build_tree(data);
        app.active_data = std::make_shared<const trovo::DataSet>(std::move(data));

        // Runs in every frame. It draws the tab, executes what the tab asked for and keeps a copy
        // of the requests for the test, so a test sees both the request and its effect on the
        // plots.
        imgui.set_content([this] {
            // Measured anew in each frame, because row() and the clicks on the filter field work
            // from these positions.
            tree_origin = ImGui::GetCursorScreenPos();
            tree_origin.y += ImGui::GetFrameHeightWithSpacing();  // below the filter field
            field = ImVec2(tree_origin.x + 40.0f, tree_origin.y - ImGui::GetFrameHeightWithSpacing() / 2);
            std::vector<TreeRequest> frame_requests;
            // Sends the text of the widgets drawn from here on into ImGui's log buffer. It is
            // copied before LogFinish(), which empties the buffer.
            ImGui::LogToBuffer();
            show_signals_tab(app, view.filter_text, view.signal_tree, frame_requests);
            drawn_text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            execute_tree_requests(app, frame_requests);  // as the frame loop does, after the side panel
            // Appended and not assigned: a click can take several frames, and the request may come
            // in any of them.
            requests.insert(requests.end(), frame_requests.begin(), frame_requests.end());
        });
        // The first frame sets tree_origin and field, without which row() would point nowhere
        // useful, and fills drawn_text.
        imgui.frame();
    }

    // The middle of a row, counted from 0 among the rows now shown: row 2 lies 2.5 row heights
    // below the origin. A filter or a closed message shifts the numbers.
    ImVec2 row(int index) const {
        return ImVec2(tree_origin.x + 100.0f, tree_origin.y + (static_cast<float>(index) + 0.5f) * widgets::tree_view_row_height());
    }

    // The plotted series, as the nodes of the plot list.
    std::vector<NodeId> plotted() const {
        std::vector<NodeId> keys;
        for (const PlotGroup& plot : app.plots)
            for (const SignalSeries& series : plot.series) keys.push_back(NodeId::series(series.key));
        return keys;
    }

    // Leaves the queue empty, so each check sees only the requests made since the one before.
    std::vector<TreeRequest> take_requests() { return std::exchange(requests, {}); }

    HeadlessImGui imgui;
    PlotterApp app;
    ViewState view;
    ImVec2 tree_origin;
    ImVec2 field;
    std::string drawn_text;
    std::vector<TreeRequest> requests;
};

// Compares the kind and the node only, so a failed match does not depend on other parts of a
// request.
MATCHER_P2(IsRequest, kind, node_id, "") { return arg.kind == kind && arg.node_id == node_id; }

TEST_F(SignalsTabTest, AClickTogglesExactlyTheSignalClicked) {
    imgui.click(row(1));
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, rpm)));
    ASSERT_THAT(plotted(), ::testing::ElementsAre(rpm));
    // One point for each of the five frames that Engine was given.
    EXPECT_EQ(app.plots[0].series[0].points.size(), 5u);
    EXPECT_EQ(app.plots[0].series[0].name, "EngineRpm");

    // Ctrl and Shift neither widen the selection nor toggle what else is selected.
    imgui.click(row(2), {.ctrl = true});
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, coolant)));
    imgui.click(row(4), {.shift = true});
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, pressure)));
    // Compared without order, since the order here follows the plot list and not the clicks.
    EXPECT_THAT(plotted(), ::testing::UnorderedElementsAre(rpm, coolant, pressure));

    // A click on the signal already selected toggles it again: unplotted, then plotted once more.
    imgui.pause();
    imgui.click(row(4));
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, pressure)));
    // ImGui counts two quick clicks in the same place as a double click; the pause keeps these two
    // apart.
    imgui.pause();
    imgui.click(row(4));
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, pressure)));

    // The series removed elsewhere (the plot list) comes back with one click on its still-selected row.
    app.plots.clear();
    // The plots were cleared directly, past the tab, so the tree still has the row selected while
    // nothing is plotted.
    imgui.pause();
    imgui.click(row(4));
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, pressure)));
    EXPECT_THAT(plotted(), ::testing::ElementsAre(pressure));

    imgui.click(row(0));  // a message node queues nothing
    imgui.click(row(3));
    EXPECT_TRUE(take_requests().empty());
}

TEST_F(SignalsTabTest, ArrowKeysMoveWithoutTogglingAndEnterToggles) {
    imgui.click(row(1));
    take_requests();
    // Three steps down from row 1 pass CoolantTemp and the Brake message and end on row 4,
    // Pressure, which is what Enter toggles next.
    imgui.key(ImGuiKey_DownArrow);
    imgui.key(ImGuiKey_DownArrow);
    imgui.key(ImGuiKey_DownArrow);
    EXPECT_TRUE(take_requests().empty()) << "moving the selection plots nothing";
    EXPECT_THAT(plotted(), ::testing::ElementsAre(rpm));
    imgui.key(ImGuiKey_Enter);
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, pressure)));
    // Shift does not extend the selection: only the message above is selected, and Enter on it
    // toggles nothing.
    imgui.key(ImGuiKey_UpArrow, {.shift = true});
    imgui.key(ImGuiKey_Enter);
    EXPECT_TRUE(take_requests().empty());
}

// Vertices drawn in `colour` that lie on the row around `y`.
int vertices_in_colour_on_row(ImU32 colour, float y) {
    // Reads the draw data of the last frame and compares packed colours exactly. The result counts
    // vertices, not shapes, so callers should only ask whether it is zero.
    int found = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; list < data->CmdListsCount; ++list) {
        for (const ImDrawVert& vertex : data->CmdLists[list]->VtxBuffer) {
            // Less than half a row height to either side keeps the neighbouring rows out: a vertex
            // counts for one row at most.
            if (vertex.col == colour && std::abs(vertex.pos.y - y) < widgets::tree_view_row_height() / 2) ++found;
        }
    }
    return found;
}

TEST_F(SignalsTabTest, PlottedSignalsCarryTheirSeriesColour) {
    imgui.click(row(2));
    imgui.click(row(4));
    // Requests are executed after the tab is drawn, so a colour given by the last click appears
    // one frame later.
    imgui.frame();
    // The colour the series is drawn in: its own in the whole window.
    const auto colour = [this](NodeId signal) {
        for (const PlotGroup& plot : app.plots) {
            for (const PlottedSeries& series : plot.series) {
                if (series.key.raw() != signal.raw()) continue;
                const Srgb8 c = series_colour(series.colour);
                return IM_COL32(c.r, c.g, c.b, c.a);
            }
        }
        // Reached when no series matches. The failure is recorded here, because a lambda that
        // returns a value cannot use the fatal assertions.
        ADD_FAILURE() << "not plotted";
        return ImU32{0};
    };
    // Kept in a variable because the series is unplotted further down, after which its colour can
    // no longer be looked up.
    const ImU32 coolant_colour = colour(coolant);
    // The checks by row mean something only if the two colours differ.
    EXPECT_NE(coolant_colour, colour(pressure)) << "two plots' first series differ";
    EXPECT_GT(vertices_in_colour_on_row(coolant_colour, row(2).y), 0);
    EXPECT_GT(vertices_in_colour_on_row(colour(pressure), row(4).y), 0);
    EXPECT_EQ(vertices_in_colour_on_row(coolant_colour, row(1).y), 0) << "EngineRpm is not plotted";
    EXPECT_EQ(vertices_in_colour_on_row(colour(pressure), row(1).y), 0);

    imgui.pause();
    imgui.click(row(2));  // unplotted: its swatch goes
    imgui.frame();
    // The same row had vertices in this colour before the click, so zero now means the swatch is
    // gone.
    EXPECT_EQ(vertices_in_colour_on_row(coolant_colour, row(2).y), 0);
}

// Whether a tooltip was drawn in the last frame.
bool tooltip_shown() {
    // ImGui keeps windows of earlier frames in this list, so the tooltip flag alone is not enough;
    // Active tells whether the window was used in the last frame.
    for (const ImGuiWindow* window : GImGui->Windows) {
        if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active) return true;
    }
    return false;
}

TEST_F(SignalsTabTest, RowsShowATooltipWhileThePointerIsOnThem) {
    for (const int index : {0, 1, 4}) {
        imgui.move_to(row(index));
        EXPECT_TRUE(tooltip_shown()) << "row " << index;
    }
    // Twenty row heights down, where the tree has five rows.
    imgui.move_to(ImVec2(tree_origin.x + 100.0f, tree_origin.y + 20.0f * widgets::tree_view_row_height()));
    EXPECT_FALSE(tooltip_shown()) << "below the last row";
    // Mouse button 1 is the right one and opens the context menu, which then keeps the row behind
    // it from counting as hovered.
    imgui.click(row(1), {}, 1);
    imgui.move_to(row(1));
    EXPECT_FALSE(tooltip_shown()) << "not over the open context menu";
}

TEST_F(SignalsTabTest, SignalsShowTheirUnitsAndEmptyTreesSayWhy) {
    // The text comes from the frame drawn in the constructor.
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("rpm"));
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("degC"));
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("bar"));

    view.filter_text = "nothing like it";
    imgui.frame();
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("nothing like it"));
}

TEST_F(SignalsTabTest, ContextMenuQueuesAFrameDelayRequestOnly) {
    imgui.click(row(2), {}, 1);
    EXPECT_TRUE(take_requests().empty());
    // A popup's window is looked up only if one is open, and it must have been drawn once to
    // exist; its position and size then give the place to click.
    const ImGuiWindow* menu = GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack[0].Window;
    ASSERT_NE(menu, nullptr);
    imgui.click(ImVec2(menu->Pos.x + menu->Size.x / 2, menu->Pos.y + menu->Size.y / 2));  // its one button
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleDelay, coolant)));
    // The plot list holds the delay series alone: the menu does not plot the signal's values as
    // well.
    EXPECT_THAT(plotted(), ::testing::ElementsAre(NodeId::series(SeriesKey::delay_of(coolant))));
    EXPECT_TRUE(GImGui->OpenPopupStack.empty()) << "the menu closes";

    imgui.click(row(0), {}, 1);  // messages have no menu
    // An empty stack shows that the right click on a message opened nothing, not even an empty
    // menu.
    EXPECT_TRUE(GImGui->OpenPopupStack.empty());

    imgui.click(row(1), {}, 1);
    // Makes sure that the menu is open first, so that Escape has something to close.
    ASSERT_FALSE(GImGui->OpenPopupStack.empty());
    imgui.key(ImGuiKey_Escape);
    EXPECT_TRUE(GImGui->OpenPopupStack.empty()) << "Escape closes the menu";
    EXPECT_TRUE(take_requests().empty());
}

TEST_F(SignalsTabTest, FilterDecidesWhatIsShownAndClicked) {
    struct Case {
        const char* filter;
        int row;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
        NodeId clicked;
    };
    // Blanks around the filter are ignored and case does not matter. A matching signal keeps its
    // message as row 0, so "cool" puts CoolantTemp on row 1. A matching message keeps all its
    // signals, so "brake" shows Pressure; "0x1" matches 0x100 but not 0x200 and leaves CoolantTemp
    // on row 2.
    const std::vector<Case> cases = {
        {"  cool ", 1, {"0x100  Engine", "CoolantTemp"}, {"EngineRpm", "Brake", "Pressure"}, coolant},
        {"brake", 1, {"0x200  Brake", "Pressure"}, {"Engine"}, pressure},
        {"0x1", 2, {"0x100  Engine", "EngineRpm", "CoolantTemp"}, {"Brake"}, coolant},
        {"", 4, {"Engine", "EngineRpm", "CoolantTemp", "Brake", "Pressure"}, {}, pressure},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.filter);
        imgui.reset();
        view.filter_text = test.filter;
        imgui.frame();
        for (const auto& text : test.shown) EXPECT_THAT(drawn_text, ::testing::HasSubstr(text));
        for (const auto& text : test.hidden) EXPECT_THAT(drawn_text, ::testing::Not(::testing::HasSubstr(text)));
        // The plots carry over between cases, so coolant and pressure are each plotted by one case
        // and unplotted by a later one. Only the requests are checked, and they are the same
        // either way.
        imgui.click(row(test.row));
        EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, test.clicked)));
    }
}

TEST_F(SignalsTabTest, TypingGoesIntoTheFilterTextAndNothingCanBeDragged) {
    // The field needs the focus before characters are added, and each character gets its own frame
    // to arrive.
    imgui.click(field);
    ImGui::GetIO().AddInputCharacter('R');
    imgui.frame();
    ImGui::GetIO().AddInputCharacter('p');
    imgui.frame();
    EXPECT_EQ(view.filter_text, "Rp");
    EXPECT_THAT(drawn_text, ::testing::HasSubstr("EngineRpm"));
    EXPECT_THAT(drawn_text, ::testing::Not(::testing::HasSubstr("CoolantTemp")));

    view.filter_text.clear();
    imgui.frame();
    imgui.drag(row(1), row(3));  // the press selects, the drop does nothing
    // A single request for the row where the drag began: dropping on the Brake message neither
    // moves anything nor toggles a second time.
    EXPECT_THAT(take_requests(), ::testing::ElementsAre(IsRequest(TreeRequestKind::ToggleSignal, rpm)));
}

}  // namespace
}  // namespace trovoplotter
