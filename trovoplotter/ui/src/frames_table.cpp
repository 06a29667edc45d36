// The identifier table of the frames view, drawn a screenful of rows at a time.
#include "frames_table.hpp"

#include <trovoplotter/core/app/status_text.hpp>
#include <trovoplotter/core/frames/identifier_text.hpp>
#include <trovoplotter/core/frames/row_frames.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace trovoplotter {
namespace {

// The values have to follow the order of the TableSetupColumn calls in show_identifier_table,
// because ImGui numbers columns by that order. Columns comes last and so is the count given to
// BeginTable; a new column needs its value and its setup call at the same place.
enum Column {
    IdColumn,
    ChannelColumn,
    NameColumn,
    CountColumn,
    RateColumn,
    LengthColumn,
    DataColumn,
    Columns
};

// A row without a mean rate compares as -1.0, below a rate of zero or more: such rows come first
// ascending and last descending.
double rate_of(const IdentifierRow& row) { return mean_rate(row).value_or(-1.0); }

// Sorted by the chosen column, ties by identifier and channel, which also sort ascending.
void sort_rows(const FrameOverview& overview, FramesSort sort, bool descending,
               std::vector<std::size_t>& order) {
    // Compares keys first and channels only between equal keys. The arguments are indexes into
    // overview.rows, as are the elements of `order`.
    const auto by_id = [&](std::size_t a, std::size_t b) {
        const IdentifierRow& x = overview.rows[a];
        const IdentifierRow& y = overview.rows[b];
        return std::tie(x.key, x.channel) < std::tie(y.key, y.channel);
    };
    // Equal counts or rates fall through to by_id, which stays ascending even when the column
    // descends. Counts 5, 9, 5 with keys 3, 1, 2 sorted by descending count give the keys 1, 2, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const IdentifierRow& x = overview.rows[a];
        const IdentifierRow& y = overview.rows[b];
        if (sort == FramesSort::Count && x.count != y.count)
            return descending ? x.count > y.count : x.count < y.count;
        if (sort == FramesSort::Rate && rate_of(x) != rate_of(y))
            return descending ? rate_of(x) > rate_of(y) : rate_of(x) < rate_of(y);
        // Descending swaps the arguments instead of negating the result: a negated by_id would be
        // true for equal rows, which breaks the strict ordering std::stable_sort requires.
        if (sort == FramesSort::Identifier) return descending ? by_id(b, a) : by_id(a, b);
        return by_id(a, b);
    });
}

// The rows shown, in order; made again only when what they follow has changed.
const std::vector<std::size_t>& ordered_rows(const FrameOverview& overview,
                                             const trovo::DataSet& data,
                                             const std::string& filter_text,
                                             FramesViewState& frames) {
    // `order` holds indexes into overview.rows, so it is good only for the model revision it was
    // made from. A new setting that affects which rows show, or their order, must be compared here
    // and stored below as well.
    if (frames.ordered_revision == frames.model.revision() &&
        frames.ordered_filter == filter_text && frames.ordered_sort == frames.sort &&
        frames.ordered_descending == frames.descending)
        return frames.order;
    // The list is refilled in place, so a reference returned earlier sees the new content; callers
    // should take it afresh each frame.
    frames.order.clear();
    for (std::size_t i = 0; i < overview.rows.size(); ++i) {
        const IdentifierRow& row = overview.rows[i];
        if (identifier_matches(filter_text, row.key, identifier_name(data, row.filed)))
            frames.order.push_back(i);
    }
    sort_rows(overview, frames.sort, frames.descending, frames.order);
    frames.ordered_revision = frames.model.revision();
    frames.ordered_filter = filter_text;
    frames.ordered_sort = frames.sort;
    frames.ordered_descending = frames.descending;
    return frames.order;
}

// Must run after the columns are set up and before ordered_rows. The header row has handled its
// clicks by then, so a new sort shows in the same frame.
void take_sort_specs(FramesViewState& frames) {
    ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs();
    if (!specs || !specs->SpecsDirty) return;
    // With no sort column given, the previous choice stays.
    if (specs->SpecsCount > 0) {
        const ImGuiTableColumnSortSpecs& first = specs->Specs[0];
        // ColumnIndex is the index from the setup calls, so it can be compared with Column. The
        // other columns are set up as NoSort, which leaves the ID column for the last case.
        frames.sort = first.ColumnIndex == CountColumn  ? FramesSort::Count
                      : first.ColumnIndex == RateColumn ? FramesSort::Rate
                                                        : FramesSort::Identifier;
        frames.descending = first.SortDirection == ImGuiSortDirection_Descending;
    }
    // ImGui leaves it to the caller to clear this flag; otherwise the same specs would be taken
    // again on the next frame.
    specs->SpecsDirty = false;
}

// Moves the cursor by the room left over: 30 pixels of text in an 80 pixel cell start 50 further
// right. Text wider than the cell starts at the left edge, so its leading digits stay visible.
void right_aligned(const std::string& text) {
    const float room = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(text.c_str()).x;
    if (room > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room);
    ImGui::TextUnformatted(text.c_str());
}

// Fewer decimals as the rate grows: 250.4 gives "250", 12.34 gives "12.3" and 0.05 gives "0.050".
// The format is picked before rounding, so 99.96 reads "100.0".
std::string rate_text(const IdentifierRow& row) {
    const std::optional<double> rate = mean_rate(row);
    if (!rate) return "\u2014";
    char text[32];
    std::snprintf(text, sizeof text,
                  *rate >= 100.0 ? "%.0f"
                  : *rate >= 1.0 ? "%.1f"
                                 : "%.3f",
                  *rate);
    return text;
}

// The width of one byte in hex and the gap after it.
float byte_slot() {
    // In a proportional font digits differ in width; taking the widest keeps byte columns aligned
    // whatever their values. The floor makes the slot a whole number of pixels.
    float widest = 0.0f;
    for (const char* digit :
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
        widest = std::max(widest, ImGui::CalcTextSize(digit).x);
    return std::floor(2.0f * widest + ImGui::CalcTextSize(" ").x + 1.0f);
}

// The bytes in hex, as many as the cell holds, the changed ones in their colour; all of them and
// the frame's time in a tooltip when some are cut off or the pointer rests on them.
void show_bytes(const BytesAt& at) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float slot = byte_slot();
    const float ellipsis = ImGui::CalcTextSize("\u2026").x;
    // With a width of 100, a slot of 19 and an ellipsis of 8, five bytes fit. A frame of eight is
    // cut, and the second division leaves four bytes before the ellipsis. The lower bound of zero
    // matters in a narrow cell, where width minus ellipsis goes negative and could not be
    // converted to an unsigned count.
    std::size_t fit = static_cast<std::size_t>(std::max(0.0f, width / slot));
    const bool cut = fit < at.bytes.size();
    if (cut) fit = static_cast<std::size_t>(std::max(0.0f, (width - ellipsis) / slot));
    const ImU32 plain = ImGui::GetColorU32(ImGuiCol_Text);
    for (std::size_t b = 0; b < at.bytes.size() && b < fit; ++b) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", at.bytes[b]);
        draw->AddText(ImVec2(origin.x + static_cast<float>(b) * slot, origin.y),
                      at.byte_changed(b) ? changed_byte_colour : plain, text);
    }
    if (cut)
        draw->AddText(ImVec2(origin.x + static_cast<float>(fit) * slot, origin.y), plain, "\u2026");
    // Text added through the draw list is no ImGui item and takes no space. This item claims the
    // cell's width and one line of height, and is what the hover test below refers to. The tooltip
    // depends on that hover alone, cut or not.
    ImGui::Dummy(ImVec2(std::max(1.0f, width), ImGui::GetTextLineHeight()));
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::Text("Frame at %.6f s, %zu bytes", at.time, at.bytes.size());
    for (std::size_t b = 0; b < at.bytes.size(); ++b) {
        // Sixteen bytes to a line: byte 16 skips SameLine and so starts the second line. Each byte
        // is an item of its own because its colour may differ from its neighbour's.
        if (b % 16 != 0) ImGui::SameLine(0.0f, 0.0f);
        char text[8];
        std::snprintf(text, sizeof text,
                      b % 16 == 15 || b + 1 == at.bytes.size() ? "%02X" : "%02X ", at.bytes[b]);
        ImGui::PushStyleColor(ImGuiCol_Text, at.byte_changed(b) ? changed_byte_colour : plain);
        ImGui::TextUnformatted(text);
        ImGui::PopStyleColor();
    }
    ImGui::TextDisabled("Changed since the frame before: in this colour");
    ImGui::EndTooltip();
}

// `index` is the row's place in overview.rows, not its place on screen, so its ImGui ID stays the
// same when sorting or filtering moves it.
void show_row(const IdentifierRow& row, std::size_t index, const trovo::DataSet& data,
              std::optional<double> time, FramesViewState& frames) {
    ImGui::TableNextRow(ImGuiTableRowFlags_None, frames_row_height());
    ImGui::PushID(static_cast<int>(index));
    ImGui::TableSetColumnIndex(IdColumn);
    // The selection is kept as key and channel, not as an index, so it survives a new order.
    const FramesRowId id{row.key, row.channel};
    const bool selected = frames.selected == id;
    // The label alone would clash for one identifier on two channels; the pushed index keeps the
    // two apart. The item spans the row, so a click in any cell selects, and allowing overlap lets
    // the data cell still notice the pointer.
    if (ImGui::Selectable(
            identifier_text(row.key).c_str(), selected,
            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap)) {
        frames.selected = id;
    }
    // Returns false while the channel column is disabled, and the text is then skipped.
    if (ImGui::TableSetColumnIndex(ChannelColumn))
        ImGui::Text("%u", static_cast<unsigned>(row.channel));
    ImGui::TableSetColumnIndex(NameColumn);
    const std::string_view name = identifier_name(data, row.filed);
    // A string_view need not end in a null character, so the text is passed with its end.
    if (name.empty())
        ImGui::TextDisabled("\u2014");
    else
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
    ImGui::TableSetColumnIndex(CountColumn);
    right_aligned(with_thousands(row.count));
    ImGui::TableSetColumnIndex(RateColumn);
    right_aligned(rate_text(row));
    ImGui::TableSetColumnIndex(LengthColumn);
    ImGui::TextUnformatted(lengths_text(row).c_str());
    ImGui::TableSetColumnIndex(DataColumn);
    const RowFrames row_frames(data, row);
    const std::optional<BytesAt> at = time ? bytes_at(row_frames, *time) : last_bytes(row_frames);
    if (at)
        show_bytes(*at);
    else
        ImGui::TextDisabled("no frame yet");
    ImGui::PopID();
}

}  // namespace

// One text line with the cell padding above and below. show_row and the list clipper must use the
// same height, since the clipper works out the visible rows from it.
float frames_row_height() {
    return ImGui::GetTextLineHeight() + 2.0f * ImGui::GetStyle().CellPadding.y;
}

void show_identifier_table(const FrameOverview& overview, const trovo::DataSet& data,
                           const std::string& filter_text, std::optional<double> time,
                           FramesViewState& frames, ImVec2 size) {
    const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_Sortable | ImGuiTableFlags_Resizable |
                                  ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingFixedFit;
    // EndTable may be called only when BeginTable returned true.
    if (!ImGui::BeginTable("identifiers", Columns, flags, size)) return;
    // Wide enough for the head with its sort arrow, or for `digits` digits.
    const auto width = [](const char* head, float digits) {
        return std::max(ImGui::CalcTextSize(head).x + ImGui::GetFontSize(),
                        digits * ImGui::CalcTextSize("0").x);
    };
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("ID", ImGuiTableColumnFlags_DefaultSort | ImGuiTableColumnFlags_NoHide,
                            width("ID", 10.0f));
    // With a single channel the column is disabled rather than left out, so the indexes of the
    // columns after it still match Column.
    ImGui::TableSetupColumn("Ch",
                            ImGuiTableColumnFlags_NoSort |
                                (overview.several_channels ? 0 : ImGuiTableColumnFlags_Disabled),
                            width("Ch", 2.0f));
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoSort, width("Name", 13.0f));
    ImGui::TableSetupColumn("Count", ImGuiTableColumnFlags_PreferSortDescending,
                            width("Count", 9.0f));
    ImGui::TableSetupColumn("Rate/s", ImGuiTableColumnFlags_PreferSortDescending,
                            width("Rate/s", 5.0f));
    ImGui::TableSetupColumn("DLC", ImGuiTableColumnFlags_NoSort, width("DLC", 4.0f));
    ImGui::TableSetupColumn("Data",
                            ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();
    take_sort_specs(frames);

    const std::vector<std::size_t>& order = ordered_rows(overview, data, filter_text, frames);
    ImGuiListClipper clipper;
    // Only rows in view are drawn, so the cost of looking up bytes follows the table's height and
    // not the number of identifiers.
    clipper.Begin(static_cast<int>(order.size()), frames_row_height());
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::size_t index = order[static_cast<std::size_t>(i)];
            show_row(overview.rows[index], index, data, time, frames);
        }
    }
    ImGui::EndTable();
}

}  // namespace trovoplotter
