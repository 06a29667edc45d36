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
    dbc::Signal signal;                   // name, start bit (DBC numbering), size, byte order, sign, factor, offset, unit
};
// Executes the definitions queued this frame, in order.
void execute_signal_definitions(PlotterApp& app, std::vector<SignalDefinitionRequest>& requests,
                                const RepaintHandle& repaint);
}  // namespace trovoplotter
