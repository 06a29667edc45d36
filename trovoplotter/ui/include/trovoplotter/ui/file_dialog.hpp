// The native file dialogs as the views see them, so tests can answer in their place.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trovoplotter {

// One entry of the dialog's filter list: its name and the file name extensions it shows, in any
// case (none: every file).
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Blocks until the user picks one existing file or cancels. The first filter is chosen at
    // first; filters are offered to the user, not enforced.
    virtual std::optional<std::filesystem::path> open(std::span<const FileFilter> filters) = 0;
    // Blocks until the user names a file to write or cancels; offers `suggested_name` and asks
    // before replacing a file. One filter, e.g. ("CSV files", "csv"), offered, not enforced. The
    // path is taken as typed.
    virtual std::optional<std::filesystem::path> save(std::string_view filter_name, std::string_view extension,
                                                      std::string_view suggested_name) = 0;
};

}  // namespace trovoplotter
