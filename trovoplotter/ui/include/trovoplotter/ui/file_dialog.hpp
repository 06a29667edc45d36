// The native file dialogs as the views see them, so tests can answer in their place.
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
    // Blocks until the user names a file to write or cancels; offers `suggested_name` and asks
    // before replacing a file. The path is taken as typed.
    virtual std::optional<std::filesystem::path> save(std::string_view filter_name, std::string_view extension,
                                                      std::string_view suggested_name) = 0;
};

}  // namespace trovoplotter
