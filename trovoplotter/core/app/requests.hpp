// Small request records queued by widgets while the side panel is drawn and executed by the frame
// loop after it, so nothing changes the lists while they are being drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

namespace trovoplotter {

// From the Signals tab.
struct TreeRequest {
    static constexpr std::uint64_t ToggleSignal = 0;
    static constexpr std::uint64_t ToggleDelay = 1;  // any value but 0 means this
    std::uint64_t kind = ToggleSignal;
    std::uint64_t node_id = 0;
};

// Where a drag and drop put the dragged nodes inside the target.
struct DropPosition {
    enum class Kind { AtStart, AtEnd, Before, After };
    Kind kind = Kind::AtEnd;
    std::uint64_t node = 0;  // for Before and After
};

// From the plot list view.
struct NewPlot {};
struct MovePlotNodes {
    std::vector<std::uint64_t> dragged;  // in reported order
    std::uint64_t target = 0;
    DropPosition position;
};
struct RemovePlot {
    std::uint64_t plot_id = 0;  // without the plot node bit
};
struct RemoveSignal {
    std::uint64_t key = 0;
};
using PlotListAction = std::variant<NewPlot, MovePlotNodes, RemovePlot, RemoveSignal>;

// From the Files tab.
struct LoadDbc {
    std::filesystem::path path;
};
struct AddAsc {
    std::filesystem::path path;
};
struct SelectFile {
    std::size_t position = 0;
};
using FileRequest = std::variant<LoadDbc, AddAsc, SelectFile>;

}  // namespace trovoplotter
