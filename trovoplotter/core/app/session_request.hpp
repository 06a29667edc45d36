// What the menu, the keys and a drop on the window ask of sessions, executed by the frame loop
// after drawing like every other request.
#pragma once

#include <filesystem>
#include <optional>

namespace trovoplotter {

struct SessionRequest {
    enum class Kind {
        Open,         // restore a session file: `path`, or one chosen in a dialog
        Save,         // to the session file in use, or one chosen in a dialog when there is none
        SaveAs,       // to a file chosen in a dialog
        ApplyLayout,  // the plots and series of a session file applied to the log shown now
    };
    Kind kind = Kind::Open;
    std::optional<std::filesystem::path> path;
};

}  // namespace trovoplotter
