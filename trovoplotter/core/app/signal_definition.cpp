// Executing signal definitions: for now they are only taken off the queue.
#include <trovoplotter/core/app/signal_definition.hpp>

namespace trovoplotter {

void execute_signal_definitions(PlotterApp&, std::vector<SignalDefinitionRequest>& requests,
                                const RepaintHandle&) {
    requests.clear();
}

}  // namespace trovoplotter
