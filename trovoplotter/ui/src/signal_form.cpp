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

// Names as a DBC file can hold them: a letter or underscore, then letters, digits, underscores.
bool dbc_name(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

bool same_signal(const DefinedSignal& defined, std::uint32_t key, const std::string& name) {
    return defined.key == key && defined.signal.name == name;
}

// The physical values the raw bits can take, as a DBC writes them beside the signal.
void physical_range(dbc::Signal& signal) {
    const double size = static_cast<double>(signal.size);
    double low = 0.0, high = std::ldexp(1.0, static_cast<int>(size)) - 1.0;
    if (signal.value_type == dbc::ValueType::Signed) {
        low = -std::ldexp(1.0, static_cast<int>(size) - 1);
        high = -low - 1.0;
    }
    const double a = low * signal.factor + signal.offset;
    const double b = high * signal.factor + signal.offset;
    signal.minimum = std::min(a, b);
    signal.maximum = std::max(a, b);
}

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
    physical_range(signal);
    return signal;
}

// Why the form cannot be confirmed as it is; empty when it can.
std::string problem(const FramesViewState& frames, const SignalForm& form) {
    if (!dbc_name(form.name)) return "A name is letters, digits and _, not starting with a digit.";
    if (!std::isfinite(form.factor) || form.factor == 0.0)
        return "The factor must be a number other than 0.";
    if (!std::isfinite(form.offset)) return "The offset must be a number.";
    const bool taken =
        std::any_of(frames.defined.begin(), frames.defined.end(), [&](const DefinedSignal& d) {
            return same_signal(d, form.row.key, form.name) && form.name != form.replaces;
        });
    if (taken) return "This identifier has a signal of that name already.";
    return {};
}

void record_definition(FramesViewState& frames, const SignalDefinitionRequest& request) {
    auto& defined = frames.defined;
    const auto found = std::find_if(defined.begin(), defined.end(), [&](const DefinedSignal& d) {
        return !request.replaces.empty() && same_signal(d, request.key, request.replaces);
    });
    if (found != defined.end())
        *found = DefinedSignal{request.key, request.channel, request.signal};
    else
        defined.push_back(DefinedSignal{request.key, request.channel, request.signal});
}

}  // namespace

SignalForm new_signal_form(const IdentifierRow& row, BitCell first, BitCell last,
                           dbc::ByteOrder order) {
    SignalForm form;
    form.row = {row.key, row.channel};
    if (row.shares_key) form.channel = row.channel;
    form.first = first;
    form.last = last;
    form.order = order;
    form.name = default_signal_name(row.key, form.run().start_bit);
    return form;
}

SignalForm edit_signal_form(const DefinedSignal& defined, const IdentifierRow& row) {
    const BitRun run{defined.signal.start_bit, defined.signal.size, defined.signal.byte_order};
    SignalForm form;
    form.row = {row.key, row.channel};
    form.channel = defined.channel;
    form.replaces = defined.signal.name;
    form.first = first_cell(run);
    form.last = last_cell(run);
    form.order = run.order;
    form.name = defined.signal.name;
    form.name_edited = true;
    form.is_signed = defined.signal.value_type == dbc::ValueType::Signed;
    form.factor = defined.signal.factor;
    form.offset = defined.signal.offset;
    form.unit = defined.signal.unit;
    return form;
}

void open_signal_form(FramesViewState& frames, SignalForm form) {
    frames.form = std::move(form);
    frames.form->opening = true;
}

void show_signal_form(FramesViewState& frames, const std::optional<BytesAt>& bytes,
                      std::vector<SignalDefinitionRequest>& requests) {
    if (!frames.form) return;
    if (frames.form->opening) {
        ImGui::OpenPopup(signal_form_id);
        // Beside the grid, not over it: the run stays in sight.
        ImGui::SetNextWindowPos(frames.form_anchor, ImGuiCond_Always, ImVec2(1.0f, 1.0f));
        frames.form->opening = false;
    }
    if (!ImGui::BeginPopup(signal_form_id)) {
        frames.form.reset();  // closed by a click elsewhere or Escape
        return;
    }
    SignalForm& form = *frames.form;
    bool close = false;
    ImGui::Text("%s signal of %s", form.replaces.empty() ? "New" : "Edit",
                identifier_text(form.row.key).c_str());
    if (form.channel) {
        ImGui::SameLine();
        ImGui::Text("on channel %u", static_cast<unsigned>(*form.channel));
    }
    const float field = ImGui::GetFontSize() * 12.0f;
    ImGui::SetNextItemWidth(field);
    if (ImGui::InputText("Name", &form.name)) form.name_edited = true;
    const dbc::ByteOrder before = form.order;
    if (ImGui::RadioButton("Intel (little-endian)", form.order == dbc::ByteOrder::LittleEndian))
        form.order = dbc::ByteOrder::LittleEndian;
    ImGui::SameLine();
    if (ImGui::RadioButton("Motorola (big-endian)", form.order == dbc::ByteOrder::BigEndian))
        form.order = dbc::ByteOrder::BigEndian;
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

    const std::string why_not = problem(frames, form);
    if (!why_not.empty()) ImGui::TextDisabled("%s", why_not.c_str());
    ImGui::BeginDisabled(!why_not.empty());
    if (ImGui::Button("Define")) {
        SignalDefinitionRequest request;
        request.key = form.row.key;
        request.channel = form.channel;
        request.replaces = form.replaces;
        request.signal = signal_of(form);
        record_definition(frames, request);
        requests.push_back(std::move(request));
        close = true;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) close = true;
    if (!form.replaces.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Remove")) {
            const auto found = std::find_if(frames.defined.begin(), frames.defined.end(),
                                            [&](const DefinedSignal& d) {
                                                return same_signal(d, form.row.key, form.replaces);
                                            });
            SignalDefinitionRequest request;
            request.kind = SignalDefinitionRequest::Kind::Remove;
            request.key = form.row.key;
            request.channel = form.channel;
            if (found != frames.defined.end()) {
                request.signal = found->signal;
                frames.defined.erase(found);
            } else {
                request.signal.name = form.replaces;
            }
            requests.push_back(std::move(request));
            close = true;
        }
    }
    if (close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    if (close) frames.form.reset();
}

}  // namespace trovoplotter
