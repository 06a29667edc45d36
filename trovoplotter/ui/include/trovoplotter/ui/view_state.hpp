// What the window remembers beside the record: which side panel tab is shown, the filter text, the
// time under the pointer and the newest plotted time of the previous frame, and the memory the tree
// views rebuild their node lists in. The window (or a test's driver) owns it; the model never sees it.
#pragma once

#include <widgets/tree_view.hpp>

#include <optional>
#include <string>

namespace trovoplotter {

enum class SidePanelTab { Signals = 0, Files = 1 };

struct ViewState {
    SidePanelTab tab = SidePanelTab::Signals;
    std::string filter_text;                // the Signals tab's filter field
    std::optional<double> hover_time;       // written by the plot panel, read by it on the next frame
    std::optional<double> data_end_time;    // the same
    // Rebuilt every frame; kept here so their memory is reused (tens of thousands of nodes for a
    // large database would otherwise be fresh allocations and page faults on every frame).
    widgets::TreeView signal_tree;
    widgets::TreeView plot_list_tree;
};

}  // namespace trovoplotter
