// A signal the user carves out of an identifier's bits, or takes away again.
#pragma once
#include <dbc/database.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
namespace trovoplotter {
struct SignalDefinitionRequest {
    enum class Kind { Define, Remove };
    Kind kind = Kind::Define;
    std::uint32_t key = 0;                // the identifier as a message key (extended ones carry bit 31)
    std::optional<std::uint8_t> channel;  // the one channel its frames come from; none: any channel
    std::string replaces;                 // the name of the defined signal this one replaces; empty: a new one
    std::uint64_t frame_length =
        0;  // the identifier's longest frame where it was defined, in bytes
    dbc::Signal signal;                   // name, start bit (DBC numbering), size, byte order, sign, factor, offset, unit
};
// Executes the definitions queued, in order, into a new set of the user's signals: the tree shows
// them at once, the series plotted of a changed one are computed again and those of a removed one
// leave their plots. A definition that cannot be made (a name taken in the meantime) changes
// nothing and says why in the message line.
void execute_signal_definitions(PlotterApp& app, std::vector<SignalDefinitionRequest>& requests,
                                const RepaintHandle& repaint);

// Makes `defined` the user's signals, shown in the tree of the shown data at once; the plotted
// series are the caller's to follow.
void use_defined_signals(PlotterApp& app, DefinedSignals defined);
}  // namespace trovoplotter
