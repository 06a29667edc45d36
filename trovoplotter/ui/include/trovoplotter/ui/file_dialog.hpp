// The file-open dialog as the Files tab sees it, so tests can answer in its place.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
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
};

}  // namespace trovoplotter
