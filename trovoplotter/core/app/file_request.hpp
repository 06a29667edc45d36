// What the Files tab, the message line and a drop on the window ask for while the window is drawn,
// executed by the frame loop after it.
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
struct RemoveFile {
    std::size_t position = 0;
};
struct UseDefaultAttributes {
    bool on = false;
};
struct ReadAsJ1939 {
    bool on = false;
};
using FileRequest =
    std::variant<LoadDbc, AddAsc, SelectFile, RemoveFile, UseDefaultAttributes, ReadAsJ1939>;

}  // namespace trovoplotter
