// What the Files tab (and a drop on the window) asks for while the side panel is drawn, executed
// by the frame loop after it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <variant>

namespace trovoplotter {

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
