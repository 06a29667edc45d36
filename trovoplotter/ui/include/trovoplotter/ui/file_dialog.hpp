// The file-open dialog as the Files tab sees it, so tests can answer in its place.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace trovoplotter {

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Blocks until the user picks one existing file or cancels. One filter, e.g. ("DBC files",
    // "dbc"); it is offered to the user, not enforced.
    virtual std::optional<std::filesystem::path> open(std::string_view filter_name, std::string_view extension) = 0;
};

}  // namespace trovoplotter
