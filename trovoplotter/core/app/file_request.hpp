// What the Files tab, the message line and a drop on the window ask for while the window is drawn,
// executed by the frame loop after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

namespace trovoplotter {

struct LoadDbc {
    std::filesystem::path path;
};
struct AddAsc {
    std::filesystem::path path;
    bool show = false;  // shown at once; otherwise only the first log added is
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
// The requests about one loaded database name it by its position in the list.
struct RemoveDbc {
    std::size_t position = 0;
};
struct BindDbc {
    std::size_t position = 0;
    std::optional<std::uint8_t> channel;  // none: every channel
};
struct ReadAsJ1939 {
    std::size_t position = 0;
    bool on = false;
};
// The signals the user defined, written as a DBC file.
struct SaveDefinedSignals {
    std::filesystem::path path;
};
// Removes every store of decoded logs from the cache folder.
struct ClearCache {};
// The cache folder's size limit, taken while the user types it; TrimCache follows once the field
// is left, so that the first digit of "15" never removes stores down to 1 GB.
struct SetCacheLimit {
    std::uint64_t bytes = 0;
};
struct TrimCache {};
using FileRequest =
    std::variant<LoadDbc, AddAsc, SelectFile, RemoveFile, UseDefaultAttributes, RemoveDbc, BindDbc,
                 ReadAsJ1939, SaveDefinedSignals, ClearCache, SetCacheLimit, TrimCache>;

}  // namespace trovoplotter
