// The small form that defines a signal from a run of bits of the bit grid, or edits or removes
// one defined before: name, byte order (which reads the run's two ends again), sign, factor,
// offset and unit. Confirming queues a request for the model; the form itself changes nothing.
#pragma once

#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/frames/frame_overview.hpp>
#include <trovoplotter/core/frames/row_frames.hpp>
#include <trovoplotter/ui/frames_view.hpp>

#include <optional>
#include <vector>

namespace trovoplotter {

// The form for the run between two cells of the row's grid, named after its start bit.
SignalForm new_signal_form(const IdentifierRow& row, BitCell first, BitCell last,
                           dbc::ByteOrder order);

// The form for a signal defined before, which its request replaces.
SignalForm edit_signal_form(const DefinedSignal& defined, const IdentifierRow& row);

// Opens `form` from the next call of show_signal_form on.
void open_signal_form(FramesViewState& frames, SignalForm form);

// Draws the open form, with the signal's value in `bytes` (its row's frame at the time the view
// shows, if any); names are checked against the signals `defined` already. Confirming queues the
// definition; Remove queues its removal.
void show_signal_form(FramesViewState& frames, const DefinedSignals& defined,
                      const std::optional<BytesAt>& bytes,
                      std::vector<SignalDefinitionRequest>& requests);

// The popup's id.
inline constexpr const char* signal_form_id = "Define signal";

}  // namespace trovoplotter
