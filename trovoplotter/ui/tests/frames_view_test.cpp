// The frames view in the real frame loop: its rows per identifier and channel, sorting by the
// column heads, the Signals tab's filter, the bytes at the pointer's time with changed bytes
// marked, the bit grid of the selected row over the plots' time range, and runs of bits dragged
// in the grid that the form turns into signal definitions, in either byte order, with input as
// the window delivers it.
#include "frame_driver.hpp"

#include <trovoplotter/core/frames/row_frames.hpp>
#include <trovoplotter/core/testing/frames_fixture.hpp>
#include <trovoplotter/core/testing/model_fixture.hpp>
#include <trovoplotter/ui/frames_view.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trovoplotter {
namespace {

using ::testing::ElementsAre;
using testing::FrameDriver;
using ::testing::HasSubstr;
using testing::RawFrame;

constexpr std::uint32_t engine = 0x1A0;         // channel 1, a frame every second from 0 to 20 s
constexpr std::uint32_t shared = 0x123;         // on channels 1 and 2
constexpr std::uint32_t extended = 0x98FEF100;  // CAN FD frames of 64 bytes and one of 8

// 0x1A0: byte 0 counts the seconds, byte 1 is 0x55, byte 2 a flag set from 15 s on.
// 0x123: on channel 1 every 0.5 s from 0.5 s (10 frames), [0x10, i]; on channel 2 every 2 s from
// 0.25 s (3 frames), [0xAA]. 0x18FEF100: every 0.1 s from 0 (6 frames), 64 bytes but the last.
std::shared_ptr<trovo::DataSet> bus_log() {
    auto data = std::make_shared<trovo::DataSet>();
    std::vector<RawFrame> frames;
    for (int i = 0; i <= 20; ++i)
        frames.push_back({1.0 * i,
                          {static_cast<std::uint8_t>(i), 0x55, static_cast<std::uint8_t>(i >= 15),
                           0, 0, 0, 0, 0}});
    testing::add_raw_frames(*data, engine, frames);
    frames.clear();
    for (int i = 0; i < 10; ++i) {
        frames.push_back({0.5 + 0.5 * i, {0x10, static_cast<std::uint8_t>(i)}, 1});
        if (i % 4 == 0) frames.push_back({0.25 + 0.5 * i, {0xAA}, 2});
    }
    std::stable_sort(frames.begin(), frames.end(),
                     [](const RawFrame& a, const RawFrame& b) { return a.time < b.time; });
    testing::add_raw_frames(*data, shared, frames);
    frames.clear();
    for (int i = 0; i < 6; ++i)
        frames.push_back(
            {0.1 * i, std::vector<std::uint8_t>(i == 5 ? 8 : 64, static_cast<std::uint8_t>(i))});
    testing::add_raw_frames(*data, extended, frames);
    data->metadata[engine].name = "EngineData";
    data->metadata[engine].id = engine;
    testing::add_metadata(*data, shared, {{"Index", "", 8, 8}});
    return data;
}

// A plot of 0x123's byte 1: its frames span 0.25 to 5 s, and so do the plots.
PlotGroup index_plot() {
    SignalSeries series;
    series.key = SeriesKey::values_of(NodeId::signal(shared, 0));
    PlotGroup group;
    group.id = PlotId{1};
    group.series.push_back(std::move(series));
    return group;
}

struct Row {
    std::uint32_t key;
    std::uint8_t channel;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << std::hex << row.key << std::dec << "/" << static_cast<int>(row.channel);
}

class FramesView : public ::testing::Test {
protected:
    FramesView() {
        ui.app.active_data = bus_log();
        ui.app.plots.push_back(index_plot());
        frames_until([this] { return ui.view.frames.model.overview() != nullptr; });
        ui.frame();
    }

    // Runs frames, as the window does while jobs run, until `done` or a minute has passed.
    template <class Done>
    void frames_until(Done done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        ui.frame();
        while (!done() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ui.frame();
        }
        ASSERT_TRUE(done());
    }

    // The rows the table lists, in its order.
    std::vector<Row> rows() const {
        std::vector<Row> listed;
        const FrameOverview* overview = ui.view.frames.model.overview();
        for (const std::size_t i : ui.view.frames.order)
            listed.push_back({overview->rows[i].key, overview->rows[i].channel});
        return listed;
    }

    static ImGuiTable* table() {
        const ImGuiWindow* panel = FrameDriver::window("frames_panel");
        return panel ? ImGui::TableFindByID(ImHashStr("identifiers", 0, panel->ID)) : nullptr;
    }
    // The middle of the column head, and of the table's row `index` (in its order).
    static ImVec2 column_head(int column) {
        const ImGuiTable* t = table();
        return ImVec2((t->Columns[column].MinX + t->Columns[column].MaxX) / 2.0f,
                      t->OuterRect.Min.y + frames_row_height() / 2.0f);
    }
    static float row_y(std::size_t index) {
        return table()->OuterRect.Min.y + frames_row_height() * (1.5f + static_cast<float>(index));
    }
    static ImVec2 row_point(std::size_t index) {
        return ImVec2(table()->OuterRect.Min.x + 20.0f, row_y(index));
    }

    std::size_t position_of(Row row) const {
        const std::vector<Row> listed = rows();
        return static_cast<std::size_t>(std::find(listed.begin(), listed.end(), row) -
                                        listed.begin());
    }

    void select(Row row) {
        ui.click(row_point(position_of(row)));
        ASSERT_EQ(ui.view.frames.selected, (FramesRowId{row.key, row.channel}));
        frames_until([this] {
            const ActivityRequest request{ui.view.frames.selected->key,
                                          ui.view.frames.selected->channel, ui.view.visible_range};
            return ui.view.frames.model.bit_activity(ui.app, request, {}).current;
        });
        ui.frame();
    }

    // The middle of a cell of the grid as drawn last.
    ImVec2 cell(std::size_t byte, unsigned bit) const {
        const ImVec2 origin = ui.view.frames.grid_origin;
        const ImVec2 size = ui.view.frames.grid_cell;
        return ImVec2(origin.x + (static_cast<float>(7 - bit) + 0.5f) * size.x,
                      origin.y + (static_cast<float>(byte) + 0.5f) * size.y);
    }

    // The time under the pointer once it rests over the plots at `fraction` of their width.
    double point_at_plots(float fraction) {
        const ImGuiWindow* plots = FrameDriver::window("plots_area");
        const ImVec2 at(plots->Pos.x + plots->Size.x * fraction,
                        plots->Pos.y + plots->Size.y * 0.5f);
        ui.move_to(at);
        ui.move_to(at);
        ui.move_to(at);
        EXPECT_TRUE(ui.view.hover_time) << "not over a plot";
        return ui.view.hover_time.value_or(-1.0);
    }

    // Glyph vertices of the table in `colour` on the row around `y`.
    static int table_vertices_in(ImU32 colour, float y) {
        const ImGuiTable* t = table();
        int found = 0;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int list = 0; list < data->CmdListsCount; ++list) {
            for (const ImDrawVert& v : data->CmdLists[list]->VtxBuffer) {
                if (v.col == colour && std::abs(v.pos.y - y) < frames_row_height() / 2.0f &&
                    v.pos.x >= t->OuterRect.Min.x && v.pos.x <= t->OuterRect.Max.x)
                    ++found;
            }
        }
        return found;
    }

    void confirm_form() {
        ASSERT_TRUE(ui.view.frames.form) << "no form open";
        ui.click(ui.locate_in_popup("Define"));
    }

    // The one definition queued since the last call.
    SignalDefinitionRequest queued() {
        EXPECT_EQ(ui.view.signal_definitions.size(), 1u);
        SignalDefinitionRequest request = ui.view.signal_definitions.empty()
                                              ? SignalDefinitionRequest{}
                                              : ui.view.signal_definitions.front();
        ui.frame();  // the frame loop executes the queue
        EXPECT_TRUE(ui.view.signal_definitions.empty());
        return request;
    }

    // Press on one cell and release on another, with frames between as a person drags.
    void drag(ImVec2 from, ImVec2 to) {
        ImGuiIO& io = ImGui::GetIO();
        ui.move_to(from);
        ui.move_to(from);
        io.MouseDown[0] = true;
        ui.frame();
        ui.frame();
        const ImVec2 middle((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f);
        ui.move_to(middle);
        ui.move_to(middle);
        ui.move_to(to);
        ui.frame();
        io.MouseDown[0] = false;
        ui.frame();
        ui.frame();
    }

    FrameDriver ui;
};

TEST_F(FramesView, ListsARowPerIdentifierAndChannelSortedByIdentifier) {
    EXPECT_TRUE(FrameDriver::drawn("frames_panel"));
    EXPECT_THAT(rows(),
                ElementsAre(Row{shared, 1}, Row{shared, 2}, Row{engine, 1}, Row{extended, 1}));
    const std::string text = FrameDriver::screen_text();
    EXPECT_THAT(text, HasSubstr("3identifiers,40frames"));
    EXPECT_THAT(text, HasSubstr("IDChNameCountRate/sDLCData"));
    // Identifier, channel, name, count, mean rate, data lengths and the bytes of the last frame;
    // the identifier alone has no name.
    EXPECT_THAT(text, HasSubstr("0x1231"));
    EXPECT_THAT(text, HasSubstr("102.021009"));
    EXPECT_THAT(text, HasSubstr("0x1232"));
    EXPECT_THAT(text, HasSubstr("30.5001AA"));
    EXPECT_THAT(text, HasSubstr("0x1A01EngineData211.081455010000000000"));
    EXPECT_THAT(text, HasSubstr("0x18FEF1001"));
    EXPECT_THAT(text, HasSubstr("610.08,640505050505050505"));
}

TEST_F(FramesView, TheColumnHeadsSortByCountAndRate) {
    ui.click(column_head(3));  // Count: the most frames first
    EXPECT_EQ(ui.view.frames.sort, FramesSort::Count);
    EXPECT_THAT(rows(),
                ElementsAre(Row{engine, 1}, Row{shared, 1}, Row{extended, 1}, Row{shared, 2}));
    ui.click(column_head(3));
    EXPECT_THAT(rows(),
                ElementsAre(Row{shared, 2}, Row{extended, 1}, Row{shared, 1}, Row{engine, 1}));
    ui.click(column_head(4));  // Rate
    EXPECT_EQ(ui.view.frames.sort, FramesSort::Rate);
    EXPECT_THAT(rows(),
                ElementsAre(Row{extended, 1}, Row{shared, 1}, Row{engine, 1}, Row{shared, 2}));
    ui.click(column_head(0));  // back to the identifier
    EXPECT_EQ(ui.view.frames.sort, FramesSort::Identifier);
    EXPECT_THAT(rows(),
                ElementsAre(Row{shared, 1}, Row{shared, 2}, Row{engine, 1}, Row{extended, 1}));
    ui.click(column_head(2));  // names do not sort
    EXPECT_EQ(ui.view.frames.sort, FramesSort::Identifier);
}

TEST_F(FramesView, TheSignalsTabsFilterFindsIdentifiersByHexAndName) {
    ui.view.filter_text = "1a0";
    ui.frame();
    EXPECT_THAT(rows(), ElementsAre(Row{engine, 1}));
    ui.view.filter_text = "0x123";
    ui.frame();
    EXPECT_THAT(rows(), ElementsAre(Row{shared, 1}, Row{shared, 2}));
    ui.view.filter_text = "engdata";
    ui.frame();
    EXPECT_THAT(rows(), ElementsAre(Row{engine, 1}));
    ui.view.filter_text = "18fef";
    ui.frame();
    EXPECT_THAT(rows(), ElementsAre(Row{extended, 1}));
    ui.view.filter_text = "";
    ui.frame();
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(FramesView, BytesFollowThePointerElseCursorAElseTheLastFrameWithChangedBytesMarked) {
    const double t = point_at_plots(0.55f);
    ASSERT_GT(t, 1.0);
    ASSERT_LT(t, 4.0);
    ui.frame();
    const int second = static_cast<int>(std::floor(t));
    char expected[40];
    std::snprintf(expected, sizeof expected, "%02X55000000000000", second);
    std::string text = FrameDriver::screen_text();
    EXPECT_THAT(text, HasSubstr(expected)) << "0x1A0's frame at or before " << t << " s";
    EXPECT_THAT(text, HasSubstr("Bytesatthepointer"));
    // Its counter changed with that frame: byte 0 in the colour of changes, and nothing of 0x123 on
    // channel 2, whose one byte never changes.
    EXPECT_EQ(table_vertices_in(changed_byte_colour, row_y(position_of({engine, 1}))), 2 * 4);
    EXPECT_EQ(table_vertices_in(changed_byte_colour, row_y(position_of({shared, 2}))), 0);

    // Off the plots: cursor A's time, then the last frames.
    ui.view.cursors.a = 16.5;
    ui.move_to(ImVec2(1.0f, 790.0f));
    ui.frame();
    text = FrameDriver::screen_text();
    EXPECT_THAT(text, HasSubstr("BytesatcursorA,16.5"));
    EXPECT_THAT(text, HasSubstr("1055010000000000")) << "0x1A0 at 16 s, the flag set";
    EXPECT_EQ(table_vertices_in(changed_byte_colour, row_y(position_of({engine, 1}))), 2 * 4)
        << "only the counter changed since 15 s";
    ui.view.cursors.a.reset();
    ui.frame();
    ui.frame();
    text = FrameDriver::screen_text();
    EXPECT_THAT(text, HasSubstr("Bytesofeachidentifier'slastframe"));
    EXPECT_THAT(text, HasSubstr("1455010000000000"));
}

TEST_F(FramesView, SelectingARowShowsItsBitsCountedOverThePlotsTimeRange) {
    EXPECT_FALSE(FrameDriver::drawn("bit_cells"));
    select({engine, 1});
    EXPECT_TRUE(FrameDriver::drawn("bit_cells"));
    ASSERT_TRUE(ui.view.visible_range);
    EXPECT_GT(ui.view.visible_range->from, 0.0);
    EXPECT_LT(ui.view.visible_range->from, 1.0);
    EXPECT_GE(ui.view.visible_range->to, 5.0);
    EXPECT_LT(ui.view.visible_range->to, 6.0);
    const FramesModel::Activity activity =
        ui.view.frames.model.bit_activity(ui.app, {engine, 1, ui.view.visible_range}, {});
    ASSERT_TRUE(activity.current);
    EXPECT_EQ(activity.counts->frames(), 5u) << "1 to 5 s";
    EXPECT_EQ(activity.counts->changes[0], 4u) << "the counter's lowest bit, every time";
    EXPECT_EQ(activity.counts->changes[16], 0u)
        << "the flag was set at 15 s, outside the plots' range";
    const std::string text = FrameDriver::screen_text();
    EXPECT_THAT(text, HasSubstr("5frames"));

    // The cells take the colour of their bit's share of changes; each shows the bit's value.
    int every_time = 0, never = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; list < data->CmdListsCount; ++list) {
        for (const ImDrawVert& v : data->CmdLists[list]->VtxBuffer) {
            every_time += v.col == activity_colour(1.0);
            never += v.col == activity_colour(0.0);
        }
    }
    // The legend shows each colour once.
    EXPECT_GE(every_time, 4 + 4) << "bit 0 of byte 0";
    EXPECT_GE(never, 4 + 4 * 61)
        << "bytes 1 to 7 (the flag too) and the counter's top five bits never changed";
    EXPECT_THAT(text, HasSubstr("01010101")) << "byte 1, 0x55, in its cells";
}

TEST_F(FramesView, ADragOverCellsDefinesALittleEndianSignal) {
    select({engine, 1});
    // Byte 0 bit 4 to byte 1 bit 3: DBC bits 4 to 11.
    drag(cell(0, 4), cell(1, 3));
    ASSERT_TRUE(ui.view.frames.form);
    EXPECT_EQ(ui.view.frames.form->name, "Sig_1A0_4");
    confirm_form();
    const SignalDefinitionRequest request = queued();
    EXPECT_EQ(request.kind, SignalDefinitionRequest::Kind::Define);
    EXPECT_EQ(request.key, engine);
    EXPECT_FALSE(request.channel) << "0x1A0 comes on one channel only";
    EXPECT_TRUE(request.replaces.empty());
    EXPECT_EQ(request.signal.name, "Sig_1A0_4");
    EXPECT_EQ(request.signal.start_bit, 4u);
    EXPECT_EQ(request.signal.size, 8u);
    EXPECT_EQ(request.signal.byte_order, dbc::ByteOrder::LittleEndian);
    EXPECT_EQ(request.signal.value_type, dbc::ValueType::Unsigned);
    EXPECT_EQ(request.signal.factor, 1.0);
    EXPECT_FALSE(ui.view.frames.form);
}

TEST_F(FramesView, ADragOverCellsDefinesABigEndianSignal) {
    select({engine, 1});
    ui.click_item("bit_grid", FrameDriver::id_in("bit_grid", "Motorola"), 400.0f);
    ASSERT_EQ(ui.view.frames.drag_order, dbc::ByteOrder::BigEndian);
    // Byte 0 bit 3 down to bit 0, on at byte 1 bit 7 down to bit 4: start bit 3, 8 bits.
    drag(cell(1, 4), cell(0, 3));
    confirm_form();
    const SignalDefinitionRequest request = queued();
    EXPECT_EQ(request.signal.name, "Sig_1A0_3");
    EXPECT_EQ(request.signal.start_bit, 3u);
    EXPECT_EQ(request.signal.size, 8u);
    EXPECT_EQ(request.signal.byte_order, dbc::ByteOrder::BigEndian);
}

TEST_F(FramesView, TheFormsByteOrderReadsTheDraggedRunAgain) {
    select({engine, 1});
    drag(cell(2, 7), cell(3, 0));
    ASSERT_TRUE(ui.view.frames.form);
    EXPECT_EQ(ui.view.frames.form->run(), (BitRun{23, 2, dbc::ByteOrder::LittleEndian}));
    ui.click(ui.locate_in_popup("Motorola (big-endian)"));
    EXPECT_EQ(ui.view.frames.form->name, "Sig_1A0_23");
    ui.click(ui.locate_in_popup("Signed"));
    confirm_form();
    const SignalDefinitionRequest request = queued();
    EXPECT_EQ(request.signal.start_bit, 23u);
    EXPECT_EQ(request.signal.size, 16u);
    EXPECT_EQ(request.signal.byte_order, dbc::ByteOrder::BigEndian);
    EXPECT_EQ(request.signal.value_type, dbc::ValueType::Signed);
    EXPECT_EQ(request.signal.minimum, -32768.0);
    EXPECT_EQ(request.signal.maximum, 32767.0);
}

TEST_F(FramesView, ADragArrivingBetweenTwoFramesDefinesTheSameRunForTheRowsChannel) {
    select({shared, 2});
    // Press, moves and release all queued before the next frame, as a quick drag during a slow one.
    ui.input.push(PointerMoveEvent{cell(0, 6)});
    ui.input.push(MouseButtonEvent{0, true});
    ui.input.push(PointerMoveEvent{cell(0, 3)});
    ui.input.push(PointerMoveEvent{cell(0, 1)});
    ui.input.push(MouseButtonEvent{0, false});
    ui.frames_until_input_taken();
    ui.frame();
    confirm_form();
    const SignalDefinitionRequest request = queued();
    EXPECT_EQ(request.key, shared);
    EXPECT_EQ(request.channel, std::optional<std::uint8_t>(2)) << "0x123 comes on two channels";
    EXPECT_EQ(request.signal.name, "Sig_123_1");
    EXPECT_EQ(request.signal.start_bit, 1u);
    EXPECT_EQ(request.signal.size, 6u);
}

TEST_F(FramesView, APressAndReleaseInOneFrameSelectsOneBit) {
    select({engine, 1});
    ui.tap_click(cell(2, 0));
    ui.frame();
    confirm_form();
    const SignalDefinitionRequest request = queued();
    EXPECT_EQ(request.signal.name, "Sig_1A0_16");
    EXPECT_EQ(request.signal.start_bit, 16u);
    EXPECT_EQ(request.signal.size, 1u);
}

TEST_F(FramesView, AClickOnADefinedSignalEditsItAndRemovesIt) {
    select({engine, 1});
    drag(cell(0, 4), cell(1, 3));
    confirm_form();
    queued();
    ASSERT_EQ(ui.app.defined_signals->signals.size(), 1u);

    ui.tap_click(cell(1, 1));
    ui.frame();
    ASSERT_TRUE(ui.view.frames.form);
    EXPECT_EQ(ui.view.frames.form->replaces, "Sig_1A0_4");
    ui.view.frames.form->unit = "rpm";
    confirm_form();
    SignalDefinitionRequest request = queued();
    EXPECT_EQ(request.kind, SignalDefinitionRequest::Kind::Define);
    EXPECT_EQ(request.replaces, "Sig_1A0_4");
    EXPECT_EQ(request.signal.name, "Sig_1A0_4");
    EXPECT_EQ(request.signal.start_bit, 4u);
    EXPECT_EQ(request.signal.size, 8u);
    EXPECT_EQ(request.signal.unit, "rpm");
    ASSERT_EQ(ui.app.defined_signals->signals.size(), 1u);

    ui.tap_click(cell(0, 7));
    ui.frame();
    ui.click(ui.locate_in_popup("Remove"));
    request = queued();
    EXPECT_EQ(request.kind, SignalDefinitionRequest::Kind::Remove);
    EXPECT_EQ(request.signal.name, "Sig_1A0_4");
    EXPECT_TRUE(ui.app.defined_signals->signals.empty());
}

TEST_F(FramesView, AnotherShownLogListsItsOwnIdentifiers) {
    select({shared, 2});
    auto other = std::make_shared<trovo::DataSet>();
    testing::add_raw_frames(*other, 0x7FF, {{0.0, {1, 2, 3}}, {1.0, {1, 2, 4}}});
    ui.app.active_data = other;
    ui.frame();
    // Still being counted, or (a small log on a quick thread) counted already: never the old one.
    const FrameOverview* overview = ui.view.frames.model.overview();
    EXPECT_TRUE(overview == nullptr || (overview->rows.size() == 1 && overview->rows[0].key == 0x7FF))
        << "nothing of the log shown before";
    frames_until([this] { return ui.view.frames.model.overview() != nullptr; });
    ui.frame();
    EXPECT_THAT(rows(), ElementsAre(Row{0x7FF, 1}));
    const std::string text = FrameDriver::screen_text();
    EXPECT_THAT(text, HasSubstr("0x7FF"));
    EXPECT_THAT(text, HasSubstr("Selectanidentifier"))
        << "the row selected before is not in this log";
    EXPECT_FALSE(FrameDriver::drawn("bit_cells"));
}

TEST_F(FramesView, ALiveCaptureIsListedAsItGrowsWithoutJobs) {
    ui.app.plots.clear();
    ui.app.live_data.emplace();
    testing::add_raw_frames(*ui.app.live_data, engine, {{0.0, {1}}, {0.5, {2}}});
    ui.frame();
    ASSERT_NE(ui.view.frames.model.overview(), nullptr) << "counted on the spot";
    EXPECT_FALSE(ui.view.frames.model.working());
    EXPECT_THAT(rows(), ElementsAre(Row{engine, 1}));
    testing::add_raw_frames(*ui.app.live_data, engine, {{1.0, {3}}});
    testing::add_raw_frames(*ui.app.live_data, shared, {{1.0, {9}}});
    ui.frame();
    EXPECT_THAT(rows(), ElementsAre(Row{shared, 1}, Row{engine, 1}));
    EXPECT_EQ(ui.view.frames.model.overview()->rows[1].count, 3u);
    EXPECT_THAT(FrameDriver::screen_text(), HasSubstr("0x1A0"));

    select({engine, 1});
    const FramesModel::Activity activity =
        ui.view.frames.model.bit_activity(ui.app, {engine, 1, std::nullopt}, {});
    ASSERT_TRUE(activity.current);
    EXPECT_EQ(activity.counts->frames(), 3u);
    EXPECT_EQ(activity.counts->changes[0], 2u);  // 1 -> 2 -> 3
    EXPECT_FALSE(ui.view.frames.model.working());
}

TEST_F(FramesView, FHidesAndShowsThePanelAndItsArrowShowsItAgain) {
    ui.tap_key('F');
    EXPECT_FALSE(ui.view.frames.shown);
    EXPECT_FALSE(FrameDriver::drawn("frames_panel"));
    EXPECT_TRUE(FrameDriver::drawn("frames_strip"));
    EXPECT_TRUE(FrameDriver::drawn("plots_area")) << "the plots take the room";
    ui.click_label("frames_strip", "##frames_toggle");
    EXPECT_TRUE(ui.view.frames.shown);
    ui.frame();
    EXPECT_TRUE(FrameDriver::drawn("frames_panel"));

    // F typed into the filter field is a letter of the filter.
    ui.click_label("tab_area", "##filter");
    ui.input.push(KeyEvent{'F', true, ImGuiKeyModFlags_None});
    ui.input.push(TextEvent{'f'});
    ui.input.push(KeyEvent{'F', false, ImGuiKeyModFlags_None});
    ui.frames_until_input_taken();
    ui.frame();
    EXPECT_EQ(ui.view.filter_text, "f");
    EXPECT_TRUE(ui.view.frames.shown);
}

}  // namespace
}  // namespace trovoplotter
