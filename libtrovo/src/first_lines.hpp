// The first lines of a log, cut once: the window in which every reader's recogniser decides
// whether a file is of its format.
#pragma once

#include "text_chunks.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace trovo {

struct FirstLines {
    // A bounded window: detection never reads a whole large file.
    static constexpr std::size_t max_lines = 4096;
    static constexpr std::size_t max_bytes = std::size_t{16} << 20;

    std::string_view text;                // the whole file
    std::vector<std::string_view> lines;  // without their line ends

    // The offset of line i in the text.
    std::size_t offset(std::size_t i) const {
        return static_cast<std::size_t>(lines[i].data() - text.data());
    }
};

inline FirstLines first_lines(std::string_view text) {
    FirstLines first;
    first.text = text;
    const std::string_view window = text.substr(0, FirstLines::max_bytes);
    std::size_t pos = 0;
    while (pos < window.size() && first.lines.size() < FirstLines::max_lines) {
        first.lines.push_back(next_line(window, pos));
    }
    return first;
}

}  // namespace trovo
