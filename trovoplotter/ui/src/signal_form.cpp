// The signal form and the requests it queues.
#include "signal_form.hpp"

#include <trovoplotter/core/frames/identifier_text.hpp>
#include <trovoplotter/core/frames/signal_value.hpp>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace trovoplotter {
namespace {

// The physical values the raw bits can take, as a DBC writes them beside the signal.
void physical_range(dbc::Signal& signal) {
    const double size = static_cast<double>(signal.size);
    // Unsigned, 8 bits: 0 to 255.
    double low = 0.0, high = std::ldexp(1.0, static_cast<int>(size)) - 1.0;
    if (signal.value_type == dbc::ValueType::Signed) {
        // Signed, 8 bits: -128 to 127.
        low = -std::ldexp(1.0, static_cast<int>(size) - 1);
        high = -low - 1.0;
    }
    const double a = low * signal.factor + signal.offset;
    const double b = high * signal.factor + signal.offset;
    // A negative factor swaps the ends: raw 0 to 255 with factor -1 and offset 0 gives a = 0 and b
    // = -255, so the minimum is -255.
    signal.minimum = std::min(a, b);
    signal.maximum = std::max(a, b);
}

// Builds the signal afresh from the form on each call. The value shown, the check and the queued
// request all use it, so they agree on what is being defined.
dbc::Signal signal_of(const SignalForm& form) {
    const BitRun run = form.run();
    dbc::Signal signal;
    signal.name = form.name;
    signal.start_bit = run.start_bit;
    signal.size = run.size;
    signal.byte_order = run.order;
    signal.value_type = form.is_signed ? dbc::ValueType::Signed : dbc::ValueType::Unsigned;
    signal.factor = form.factor;
    signal.offset = form.offset;
    signal.unit = form.unit;
    // Comes last, as it reads the size, value type, factor and offset set above.
    physical_range(signal);
    return signal;
}

// Why the form cannot be confirmed as it is; empty when it can.
std::string problem(const DefinedSignals& defined, const SignalForm& form) {
    return definition_problem(defined, form.row.key, form.replaces, signal_of(form));
}

}  // namespace

// Starts a form for the cells from `first` to `last`. `replaces` stays empty, which is how
// show_signal_form tells a new signal from an edited one.
SignalForm new_signal_form(const IdentifierRow& row, BitCell first, BitCell last,
                           dbc::ByteOrder order) {
    SignalForm form;
    form.row = {row.key, row.channel};
    form.frame_length = row.longest();
    // The channel is set only when the row shares its key; otherwise the definition carries no
    // channel.
    if (row.shares_key) form.channel = row.channel;
    form.first = first;
    form.last = last;
    form.order = order;
    // The start bit comes from run(), so the cells and the byte order must be set before this.
    form.name = default_signal_name(row.key, form.run().start_bit);
    return form;
}

// The reverse of signal_of: turns a stored signal back into cells and fields, so that an unchanged
// form describes the same run of bits.
SignalForm edit_signal_form(const DefinedSignal& defined, const IdentifierRow& row) {
    const dbc::Signal& signal = defined.metadata.signal;
    const BitRun run{signal.start_bit, signal.size, signal.byte_order};
    SignalForm form;
    form.row = {row.key, row.channel};
    // Takes the larger length: if the row's longest frame is 4 and the definition was made for 8,
    // the form keeps 8.
    form.frame_length = std::max<std::uint64_t>(row.longest(), defined.frame_length);
    form.channel = defined.channel;
    // Remembers the old name, so the request can say which definition it replaces even after the
    // user renames the signal.
    form.replaces = signal.name;
    form.first = first_cell(run);
    form.last = last_cell(run);
    form.order = run.order;
    form.name = signal.name;
    // Marks the name as the user's, so switching the byte order does not replace it with a default
    // one.
    form.name_edited = true;
    form.is_signed = signal.value_type == dbc::ValueType::Signed;
    form.factor = signal.factor;
    form.offset = signal.offset;
    form.unit = signal.unit;
    return form;
}

// Only leaves a flag, because ImGui wants a popup opened at the same level of its ID stack as the
// BeginPopup that shows it. A form already there is replaced.
void open_signal_form(FramesViewState& frames, SignalForm form) {
    frames.form = std::move(form);
    frames.form->opening = true;
}

// Meant to be called in every frame. It ends the form's life as well: `frames.form` is reset when
// the popup has closed or a button has finished with it.
void show_signal_form(FramesViewState& frames, const DefinedSignals& defined,
                      const std::optional<BytesAt>& bytes,
                      std::vector<SignalDefinitionRequest>& requests) {
    if (!frames.form) return;
    if (frames.form->opening) {
        ImGui::OpenPopup(signal_form_id);
        // Beside the grid, not over it: the run stays in sight.
        ImGui::SetNextWindowPos(frames.form_anchor, ImGuiCond_Always, ImVec2(1.0f, 1.0f));
        // Cleared at once, or the popup would be opened again in each frame and could not be
        // closed.
        frames.form->opening = false;
    }
    if (!ImGui::BeginPopup(signal_form_id)) {
        frames.form.reset();  // closed by a click elsewhere or Escape
        return;
    }
    SignalForm& form = *frames.form;
    // Buttons only set this flag, so the rest of the popup is still drawn and EndPopup is reached
    // while `form` is valid.
    bool close = false;
    ImGui::Text("%s signal of %s", form.replaces.empty() ? "New" : "Edit",
                identifier_text(form.row.key).c_str());
    if (form.channel) {
        ImGui::SameLine();
        ImGui::Text("on channel %u", static_cast<unsigned>(*form.channel));
    }
    const float field = ImGui::GetFontSize() * 12.0f;
    ImGui::SetNextItemWidth(field);
    // InputText returns true only when the user changes the text, so a default name does not count
    // as edited.
    if (ImGui::InputText("Name", &form.name)) form.name_edited = true;
    const dbc::ByteOrder before = form.order;
    if (ImGui::RadioButton("Intel (little-endian)", form.order == dbc::ByteOrder::LittleEndian))
        form.order = dbc::ByteOrder::LittleEndian;
    ImGui::SameLine();
    if (ImGui::RadioButton("Motorola (big-endian)", form.order == dbc::ByteOrder::BigEndian))
        form.order = dbc::ByteOrder::BigEndian;
    // Taken after the radio buttons, so the start bit and the default name below follow a byte
    // order changed in this very frame.
    const BitRun run = form.run();
    if (form.order != before && !form.name_edited)
        form.name = default_signal_name(form.row.key, run.start_bit);
    ImGui::Text("Start bit %llu, %llu bit%s", static_cast<unsigned long long>(run.start_bit),
                static_cast<unsigned long long>(run.size), run.size == 1 ? "" : "s");
    ImGui::Checkbox("Signed", &form.is_signed);
    ImGui::SameLine();
    if (const std::optional<double> value =
            bytes ? signal_value(*bytes, signal_of(form)) : std::nullopt) {
        ImGui::TextDisabled("value %.9g %s at %.3f s", *value, form.unit.c_str(), bytes->time);
    }
    ImGui::SetNextItemWidth(field);
    ImGui::InputDouble("Factor", &form.factor, 0.0, 0.0, "%.9g");
    ImGui::SetNextItemWidth(field);
    ImGui::InputDouble("Offset", &form.offset, 0.0, 0.0, "%.9g");
    ImGui::SetNextItemWidth(field);
    ImGui::InputText("Unit", &form.unit);

    // Checked after all the fields, so the button's state matches what was typed in this frame.
    const std::string why_not = problem(defined, form);
    if (!why_not.empty()) ImGui::TextDisabled("%s", why_not.c_str());
    // Disables the button while there is a problem, so a request is queued only for a form that
    // passed the check.
    ImGui::BeginDisabled(!why_not.empty());
    if (ImGui::Button("Define")) {
        SignalDefinitionRequest request;
        request.key = form.row.key;
        request.channel = form.channel;
        request.replaces = form.replaces;
        request.frame_length = form.frame_length;
        request.signal = signal_of(form);
        requests.push_back(std::move(request));
        close = true;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) close = true;
    if (!form.replaces.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Remove")) {
            // The definition may have gone while the form was open. The request then carries the
            // old name alone, instead of the full stored signal.
            const DefinedSignal* found = defined.find(form.row.key, form.replaces);
            SignalDefinitionRequest request;
            request.kind = SignalDefinitionRequest::Kind::Remove;
            request.key = form.row.key;
            request.channel = form.channel;
            if (found != nullptr)
                request.signal = found->metadata.signal;
            else
                request.signal.name = form.replaces;
            requests.push_back(std::move(request));
            close = true;
        }
    }
    // CloseCurrentPopup works only between BeginPopup and EndPopup. The reset has to wait until
    // after both, since it destroys the object `form` refers to.
    if (close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    if (close) frames.form.reset();
}

}  // namespace trovoplotter
