// The bit grid: cells drawn straight into the draw list, a screenful of bytes at a time, under one
// invisible button that carries the drag.
#include "bit_grid.hpp"

#include "signal_form.hpp"

#include <trovoplotter/core/app/status_text.hpp>
#include <widgets/spinner.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trovoplotter {
namespace {

constexpr ImU32 unknown_colour = IM_COL32(40, 40, 46, 255);   // no counts for the bit
constexpr ImU32 constant_colour = IM_COL32(58, 58, 66, 255);  // counted, never changed
constexpr ImU32 run_colour = IM_COL32(255, 255, 255, 90);
// The underlines of the signals defined here, in turn.
constexpr ImU32 defined_colours[] = {IM_COL32(120, 220, 120, 255), IM_COL32(230, 120, 230, 255),
                                     IM_COL32(120, 200, 255, 255), IM_COL32(250, 230, 110, 255)};

ImVec2 bit_cell_size() {
    const float height = ImGui::GetTextLineHeight() + 3.0f;
    return ImVec2(std::floor(height * 1.3f), height);
}

// The byte numbers left of the cells.
float byte_label_width(std::size_t bytes) {
    char widest[24];
    std::snprintf(widest, sizeof widest, "%zu", bytes == 0 ? 0 : bytes - 1);
    return ImGui::CalcTextSize(widest).x + ImGui::GetStyle().ItemSpacing.x;
}

// The byte numbers, the cells, the hex values and the scroll bar.
float cells_width(std::size_t bytes) {
    const ImGuiStyle& style = ImGui::GetStyle();
    return byte_label_width(bytes) + 8.0f * bit_cell_size().x + style.ItemSpacing.x +
           ImGui::CalcTextSize("FF").x + style.ScrollbarSize;
}

ImU32 defined_colour(std::size_t i) { return defined_colours[i % std::size(defined_colours)]; }

ImU32 mix(ImU32 a, ImU32 b, float t) {
    const ImVec4 x = ImGui::ColorConvertU32ToFloat4(a), y = ImGui::ColorConvertU32ToFloat4(b);
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t, x.z + (y.z - x.z) * t, 1.0f));
}

// Black or white, whichever reads on `background`.
ImU32 text_on(ImU32 background) {
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(background);
    return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z > 0.55f ? IM_COL32(0, 0, 0, 255)
                                                              : IM_COL32(255, 255, 255, 255);
}

// How the grid lies on screen: the bit cells start at `origin`; byte labels left of them, hex
// values right.
struct GridGeometry {
    ImVec2 origin;
    ImVec2 cell;
    std::size_t bytes = 0;
    float label_width = 0.0f;

    ImVec2 cell_min(BitCell c) const {
        return ImVec2(origin.x + static_cast<float>(7 - c.bit) * cell.x,
                      origin.y + static_cast<float>(c.byte) * cell.y);
    }
    // The cell under a point, clamped to the grid.
    BitCell cell_at(ImVec2 p) const {
        const float column = std::clamp(std::floor((p.x - origin.x) / cell.x), 0.0f, 7.0f);
        const float row = std::clamp(std::floor((p.y - origin.y) / cell.y), 0.0f,
                                     static_cast<float>(bytes == 0 ? 0 : bytes - 1));
        return BitCell{static_cast<std::size_t>(row), 7u - static_cast<unsigned>(column)};
    }
};

std::optional<BitRun> highlighted_run(const FramesViewState& frames, FramesRowId row) {
    if (frames.drag_anchor) return bit_run(*frames.drag_anchor, frames.drag_end, frames.drag_order);
    if (frames.form && frames.form->row == row) return frames.form->run();
    return std::nullopt;
}

bool bit_value(const std::optional<BytesAt>& bytes, BitCell c) {
    return bytes && c.byte < bytes->bytes.size() && ((bytes->bytes[c.byte] >> c.bit) & 1u) != 0;
}
bool bit_changed(const std::optional<BytesAt>& bytes, BitCell c) {
    return bytes && c.byte < bytes->changed.size() && ((bytes->changed[c.byte] >> c.bit) & 1u) != 0;
}

void draw_cells(const GridGeometry& grid, const BitGridInputs& inputs,
                const std::optional<BitRun>& run, std::size_t first_byte, std::size_t end_byte) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const BitActivity* counts = inputs.activity.counts;
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const float hex_x = grid.origin.x + 8.0f * grid.cell.x + ImGui::GetStyle().ItemSpacing.x;
    for (std::size_t byte = first_byte; byte < end_byte; ++byte) {
        const float y = grid.origin.y + static_cast<float>(byte) * grid.cell.y;
        char label[24];
        std::snprintf(label, sizeof label, "%zu", byte);
        const float label_x =
            grid.origin.x - ImGui::GetStyle().ItemSpacing.x - ImGui::CalcTextSize(label).x;
        draw->AddText(ImVec2(label_x, y + 2.0f), ImGui::GetColorU32(ImGuiCol_TextDisabled), label);
        for (unsigned column = 0; column < 8; ++column) {
            const BitCell c{byte, 7 - column};
            const ImVec2 min = grid.cell_min(c);
            const ImVec2 max(min.x + grid.cell.x - 1.0f, min.y + grid.cell.y - 1.0f);
            ImU32 fill = unknown_colour;
            if (counts && byte < counts->bytes() && counts->compared[byte] > 0)
                fill = activity_colour(counts->ratio(8 * byte + c.bit));
            if (!inputs.activity.current) fill = mix(fill, unknown_colour, 0.5f);
            draw->AddRectFilled(min, max, fill);
            // A bit that changed with this frame: a dot in the corner, seen on every colour.
            if (bit_changed(inputs.bytes, c)) {
                draw->AddCircleFilled(ImVec2(max.x - 3.5f, min.y + 3.5f), 3.0f,
                                      IM_COL32(255, 255, 255, 255));
                draw->AddCircle(ImVec2(max.x - 3.5f, min.y + 3.5f), 3.0f, IM_COL32(0, 0, 0, 255));
            }
            for (std::size_t i = 0; i < inputs.defined.size(); ++i) {
                const dbc::Signal& s = inputs.defined[i]->metadata.signal;
                if (in_run(BitRun{s.start_bit, s.size, s.byte_order}, c))
                    draw->AddLine(ImVec2(min.x + 1.0f, max.y - 1.5f),
                                  ImVec2(max.x - 1.0f, max.y - 1.5f), defined_colour(i), 3.0f);
            }
            if (run && in_run(*run, c)) {
                draw->AddRectFilled(min, max, run_colour);
                draw->AddRect(min, max, IM_COL32(255, 255, 255, 255));
            }
            if (inputs.bytes && byte < inputs.bytes->bytes.size()) {
                const char* value = bit_value(inputs.bytes, c) ? "1" : "0";
                const ImVec2 size = ImGui::CalcTextSize(value);
                draw->AddText(ImVec2(min.x + (grid.cell.x - size.x) / 2.0f,
                                     min.y + (grid.cell.y - size.y) / 2.0f),
                              text_on(fill), value);
            }
        }
        if (inputs.bytes && byte < inputs.bytes->bytes.size()) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", inputs.bytes->bytes[byte]);
            draw->AddText(ImVec2(hex_x, y + 2.0f),
                          inputs.bytes->byte_changed(byte) ? changed_byte_colour : text, hex);
        }
    }
}

void cell_tooltip(const BitGridInputs& inputs, BitCell c) {
    ImGui::BeginTooltip();
    ImGui::Text("Byte %zu, bit %u (DBC bit %zu)", c.byte, c.bit, 8 * c.byte + c.bit);
    const BitActivity* counts = inputs.activity.counts;
    if (counts && c.byte < counts->bytes() && counts->compared[c.byte] > 0) {
        const std::size_t bit = 8 * c.byte + c.bit;
        ImGui::Text("Changed in %s of %s pairs of frames (%.1f %%)",
                    with_thousands(counts->changes[bit]).c_str(),
                    with_thousands(counts->compared[c.byte]).c_str(), 100.0 * counts->ratio(bit));
        if (!inputs.activity.current)
            ImGui::TextDisabled("Counted over another time range; counting again\u2026");
    } else {
        ImGui::TextDisabled("No two frames with this byte in the time range");
    }
    if (inputs.bytes && c.byte < inputs.bytes->bytes.size())
        ImGui::Text("Value %d in the frame at %.6f s%s", bit_value(inputs.bytes, c) ? 1 : 0,
                    inputs.bytes->time,
                    bit_changed(inputs.bytes, c) ? ", changed since the frame before" : "");
    for (const DefinedSignal* defined : inputs.defined) {
        const dbc::Signal& s = defined->metadata.signal;
        if (in_run(BitRun{s.start_bit, s.size, s.byte_order}, c))
            ImGui::Text("In signal %s", s.name.c_str());
    }
    ImGui::EndTooltip();
}

// Press, drag and release over the cells: the run's ends, then the form.
void handle_drag(FramesViewState& frames, const GridGeometry& grid, const BitGridInputs& inputs) {
    const BitCell pointer = grid.cell_at(ImGui::GetIO().MousePos);
    if (ImGui::IsItemActivated()) {
        frames.drag_anchor = pointer;
        frames.drag_end = pointer;
    } else if (ImGui::IsItemActive() && frames.drag_anchor) {
        frames.drag_end = pointer;
    }
    if (ImGui::IsItemDeactivated() && frames.drag_anchor) {
        const BitCell anchor = *frames.drag_anchor;
        frames.drag_anchor.reset();
        // A click on a signal defined here edits it.
        if (anchor == pointer) {
            for (const DefinedSignal* defined : inputs.defined) {
                const dbc::Signal& s = defined->metadata.signal;
                if (!in_run(BitRun{s.start_bit, s.size, s.byte_order}, pointer)) continue;
                open_signal_form(frames, edit_signal_form(*defined, *inputs.row));
                return;
            }
        }
        open_signal_form(frames, new_signal_form(*inputs.row, anchor, pointer, frames.drag_order));
    } else if (ImGui::IsItemHovered() && !ImGui::IsItemActive()) {
        cell_tooltip(inputs, pointer);
    }
}

// Beside the grid: the colours of the scale, and the byte order a drag reads its run in.
void show_legend(FramesViewState& frames) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float swatch = ImGui::GetTextLineHeight();
    const struct {
        ImU32 colour;
        const char* label;
    } stops[] = {{constant_colour, "never"},
                 {activity_colour(0.001), "0.1 %"},
                 {activity_colour(0.01), "1 %"},
                 {activity_colour(0.1), "10 %"},
                 {activity_colour(1.0), "always"}};
    ImGui::TextDisabled("Changed");
    for (const auto& stop : stops) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        draw->AddRectFilled(ImVec2(at.x, at.y + 2.0f), ImVec2(at.x + swatch, at.y + swatch - 1.0f),
                            stop.colour);
        ImGui::Dummy(ImVec2(swatch, swatch));
        ImGui::SameLine(0.0f, 4.0f);
        ImGui::TextDisabled("%s", stop.label);
    }
    ImGui::TextDisabled("Drag as");
    if (ImGui::RadioButton("Intel", frames.drag_order == dbc::ByteOrder::LittleEndian))
        frames.drag_order = dbc::ByteOrder::LittleEndian;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Little-endian: from the lowest bit up, byte by byte");
    if (ImGui::RadioButton("Motorola", frames.drag_order == dbc::ByteOrder::BigEndian))
        frames.drag_order = dbc::ByteOrder::BigEndian;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "Big-endian: from the most significant bit, bit 0 going on at bit 7 of the next byte");
}

void show_defined(FramesViewState& frames, const BitGridInputs& inputs) {
    for (std::size_t i = 0; i < inputs.defined.size(); ++i) {
        const dbc::Signal& s = inputs.defined[i]->metadata.signal;
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushStyleColor(ImGuiCol_Text, defined_colour(i));
        ImGui::Bullet();
        ImGui::PopStyleColor();
        ImGui::SameLine();
        char text[160];
        std::snprintf(text, sizeof text, "%s  %llu|%llu %s", s.name.c_str(),
                      static_cast<unsigned long long>(s.start_bit),
                      static_cast<unsigned long long>(s.size),
                      s.byte_order == dbc::ByteOrder::BigEndian ? "Motorola" : "Intel");
        if (ImGui::Selectable(text))
            open_signal_form(frames, edit_signal_form(*inputs.defined[i], *inputs.row));
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Edit or remove %s", s.name.c_str());
        ImGui::PopID();
    }
}

}  // namespace

ImU32 activity_colour(double ratio) {
    if (!(ratio > 0.0)) return constant_colour;
    // On a log scale from one change in 10,000 pairs to every pair: rare flags stand apart from
    // constant bits, and each bit of a counter from the next.
    const float t = static_cast<float>(std::clamp((std::log10(ratio) + 4.0) / 4.0, 0.0, 1.0));
    constexpr ImU32 stops[] = {IM_COL32(40, 70, 150, 255), IM_COL32(30, 150, 160, 255),
                               IM_COL32(225, 200, 60, 255), IM_COL32(230, 70, 40, 255)};
    const float scaled = t * 3.0f;
    const int i = std::min(2, static_cast<int>(scaled));
    return mix(stops[i], stops[i + 1], scaled - static_cast<float>(i));
}

float bit_grid_width(std::size_t bytes) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float legend = std::max(ImGui::CalcTextSize("Motorola").x + ImGui::GetFrameHeight(),
                                  ImGui::GetTextLineHeight() + ImGui::CalcTextSize("always").x) +
                         style.ItemInnerSpacing.x;
    return cells_width(bytes) + style.ItemSpacing.x + legend;
}

void show_bit_grid(FramesViewState& frames, const BitGridInputs& inputs,
                   std::vector<SignalDefinitionRequest>& requests) {
    const IdentifierRow& row = *inputs.row;
    const BitActivity* counts = inputs.activity.counts;
    if (!inputs.activity.current) {
        widgets::spinner("##counting", ImGui::GetTextLineHeight());
        ImGui::SameLine();
    }
    if (counts) {
        ImGui::TextDisabled("%s frames, %s", with_thousands(counts->frames()).c_str(),
                            inputs.range_text.c_str());
    } else {
        ImGui::TextDisabled("Counting bit changes\u2026");
    }

    GridGeometry grid;
    grid.cell = bit_cell_size();
    grid.bytes = std::max({row.longest(), inputs.bytes ? inputs.bytes->bytes.size() : 0,
                           counts ? counts->bytes() : 0});
    grid.label_width = byte_label_width(grid.bytes);
    const float grid_width = cells_width(grid.bytes);

    ImGui::BeginGroup();
    // The column heads stay put while the bytes scroll.
    const ImVec2 head = ImGui::GetCursorScreenPos();
    for (unsigned bit = 0; bit < 8; ++bit) {
        const char text[2] = {static_cast<char>('0' + bit), 0};
        const float x = head.x + grid.label_width + static_cast<float>(7 - bit) * grid.cell.x;
        ImGui::GetWindowDrawList()->AddText(
            ImVec2(x + (grid.cell.x - ImGui::CalcTextSize(text).x) / 2.0f, head.y),
            ImGui::GetColorU32(ImGuiCol_TextDisabled), text);
    }
    ImGui::Dummy(ImVec2(grid_width, ImGui::GetTextLineHeight()));
    const float footer =
        ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(inputs.defined.size());
    const float height = std::max(grid.cell.y * 2.0f, ImGui::GetContentRegionAvail().y - footer);
    ImGui::BeginChild("bit_cells", ImVec2(grid_width, height));
    grid.origin = ImGui::GetCursorScreenPos();
    grid.origin.x += grid.label_width;
    frames.grid_origin = grid.origin;
    frames.grid_cell = grid.cell;
    ImGui::SetCursorScreenPos(grid.origin);
    ImGui::InvisibleButton(
        "##bits",
        ImVec2(8.0f * grid.cell.x, std::max(1.0f, static_cast<float>(grid.bytes) * grid.cell.y)));
    if (grid.bytes > 0) {
        handle_drag(frames, grid, inputs);
        const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
        const auto row_at = [&](float y) {
            return static_cast<std::size_t>(
                std::clamp(std::floor((y - grid.origin.y) / grid.cell.y), 0.0f,
                           static_cast<float>(grid.bytes)));
        };
        draw_cells(grid, inputs, highlighted_run(frames, {row.key, row.channel}),
                   row_at(clip.Min.y), std::min(grid.bytes, row_at(clip.Max.y) + 1));
    }
    ImGui::EndChild();
    ImGui::EndGroup();
    frames.form_anchor = ImVec2(ImGui::GetWindowPos().x - ImGui::GetStyle().ItemSpacing.x,
                                ImGui::GetItemRectMax().y);
    ImGui::SameLine();
    ImGui::BeginGroup();
    show_legend(frames);
    ImGui::EndGroup();
    show_defined(frames, inputs);
    show_signal_form(frames, *inputs.all_defined, inputs.bytes, requests);
}

}  // namespace trovoplotter
